// Kinloom: compares two PAF 2.x family-tree databases and merges the second into the first.
#include <cstdio>

#include "core/program_end.h"

int main(int, char**) {
  std::puts("kinloom: nothing to show yet");
  return 0;
}
