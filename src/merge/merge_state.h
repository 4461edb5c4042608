#pragma once
// Run-wide state: state of the compare and merge step.
#include <cstdint>
#include <string>

namespace kl {

struct MergeState {};

}  // namespace kl
