#pragma once
// The release number, written once: the texts below are built from it when compiled.
#include <string_view>

#define KINLOOM_VERSION "2.03"

namespace kl {
// What `--version` of every companion program prints after its name.
inline constexpr const char* kVersionNumber = KINLOOM_VERSION;
// What `kinloom --version` prints.
inline constexpr const char* kVersionLine = "Kinloom " KINLOOM_VERSION;
// The title of the start and progress screens; restart files hold it too.
inline constexpr std::string_view kVersionTitle = "Kinloom, Ver " KINLOOM_VERSION;
}  // namespace kl
