#pragma once
// Test names for the cases of parameterised tests, from the `what` text each case
// carries, so that a name says which case it is.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace kl::test {

// The case's `what` with every character but letters and digits made '_'.
struct NameByWhat {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    std::string name;
    for (char ch : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
  }
};

}  // namespace kl::test
