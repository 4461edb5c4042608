#pragma once
// The release number that `--version` of every program prints.
namespace kl {
inline constexpr const char* kVersionNumber = "2.03";
}  // namespace kl
