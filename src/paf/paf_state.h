#pragma once
// Run-wide state: the two open file sets, their counts, first-deleted numbers, titles and the name tables.
#include <cstdint>
#include <string>

namespace kl {

struct PafState {};

}  // namespace kl
