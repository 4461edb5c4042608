#pragma once
// Run-wide state: start-up, traversal and run-end state.
#include <cstdint>
#include <string>

namespace kl {

struct RunCtlState {};

}  // namespace kl
