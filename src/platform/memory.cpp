#include "platform/memory.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace kl {

namespace {

// "MemAvailable:  123456 kB" of /proc/meminfo, in bytes.
int64_t systemAvailable() {
  std::ifstream in("/proc/meminfo");
  std::string name;
  int64_t kb = 0;
  std::string unit;
  while (in >> name >> kb) {
    std::getline(in, unit);
    if (name == "MemAvailable:") return kb * 1024;
  }
  return -1;
}

int64_t readNumber(const char* path) {
  std::ifstream in(path);
  int64_t n = -1;
  if (!(in >> n)) return -1;  // also "max": no limit
  return n;
}

// What a memory limit of the control group (a container) still allows.
int64_t groupAvailable() {
  int64_t limit = readNumber("/sys/fs/cgroup/memory.max");
  int64_t used = readNumber("/sys/fs/cgroup/memory.current");
  if (limit < 0 || used < 0) return -1;
  return std::max<int64_t>(limit - used, 0);
}

// Field 28 of /proc/self/stat: the address of the bottom of the main stack.
uintptr_t stackStart() {
  std::ifstream in("/proc/self/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t close = all.rfind(')');  // the command name may hold blanks
  if (close == std::string::npos) return 0;
  std::istringstream fields(all.substr(close + 1));
  std::string field;
  for (int i = 3; i <= 28; ++i)
    if (!(fields >> field)) return 0;
  try {
    return static_cast<uintptr_t>(std::stoull(field));
  } catch (...) {
    return 0;
  }
}

int64_t stackFree() {
  rlimit lim{};
  if (getrlimit(RLIMIT_STACK, &lim) != 0 || lim.rlim_cur == RLIM_INFINITY) return -1;
  const int64_t limit = static_cast<int64_t>(lim.rlim_cur);
  const uintptr_t start = stackStart();
  const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  // Another thread's stack (or an unknown start) says nothing about the main one.
  if (start == 0 || here > start || start - here > static_cast<uintptr_t>(limit)) return limit;
  return limit - static_cast<int64_t>(start - here);
}

}  // namespace

MemoryFigures ReadMemoryFigures() {
  MemoryFigures f;
  int64_t sys = systemAvailable(), group = groupAvailable();
  if (sys >= 0 && group >= 0) f.availableBytes = std::min(sys, group);
  else f.availableBytes = std::max(sys, group);
  f.stackFreeBytes = stackFree();
  return f;
}

}  // namespace kl
