#pragma once
// Run-wide state: window, mouse and help state shared by the toolkit.
#include <cstdint>
#include <string>

namespace kl {

struct UiState {};

}  // namespace kl
