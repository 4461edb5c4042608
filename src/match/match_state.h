#pragma once
// Run-wide state: cross-reference tables and the family-line stack.
#include <cstdint>
#include <string>

namespace kl {

struct MatchState {};

}  // namespace kl
