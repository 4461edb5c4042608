#include "platform/memory.h"

#include <gtest/gtest.h>

namespace kl {
namespace {

TEST(Memory, HostReportsPlausibleFigures) {
  MemoryFigures f = ReadMemoryFigures();
  EXPECT_GT(f.availableBytes, 0);
  // A stack without a limit has no figure; otherwise some of it is left.
  if (f.stackFreeBytes != -1) {
    EXPECT_GT(f.stackFreeBytes, 0);
  }
}

}  // namespace
}  // namespace kl
