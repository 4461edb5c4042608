#pragma once
// What the stand-ins of the individual and marriage compare and the change notes
// were asked to do, in order.
#include <string>
#include <vector>

namespace kl::test {
extern std::vector<std::string> g_calls;
}
