#pragma once
// How much memory the process has left, as the host reports it.
#include <cstdint>

namespace kl {

struct MemoryFigures {
  int64_t availableBytes = -1;  // memory the process can still take; -1 when unknown
  int64_t stackFreeBytes = -1;  // room left on the stack of the calling thread; -1 when unknown
};

MemoryFigures ReadMemoryFigures();

}  // namespace kl
