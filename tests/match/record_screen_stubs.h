#pragma once
// RINs shown by DisplayIndiv1 / DisplayIndiv2 since the last clear.
#include <cstdint>
#include <vector>

namespace kl::test {
extern std::vector<int16_t> shownIndiv1;
extern std::vector<int16_t> shownIndiv2;
}  // namespace kl::test
