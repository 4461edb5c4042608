#pragma once
// Run-wide state: the log channel (file, printer or nothing) and the debug trace.
#include <cstdint>
#include <string>

namespace kl {

struct LogState {};

}  // namespace kl
