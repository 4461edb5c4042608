#pragma once
// Value formats shared by every writer of the log and of screen texts built the same way.
// Pure functions over values and PC-byte strings.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kl {

// Log number: sign position (blank or "-"), digits, one trailing blank: 0 -> " 0 ".
std::string LogNum(int32_t n);
// Number text: the same without the trailing blank: 5 -> " 5", -5 -> "-5".
std::string NumText(int32_t n);
// A record number or count as the format field "#####" shows it: right-aligned in five
// places, "%" before a number that does not fit.
std::string RecordNumberField(int32_t n);
// Two items in print zones: the second starts at the first column 14k + 1 (k >= 1)
// after the end of the first.
std::string PrintZones(std::string_view first, std::string_view second);

// A format string ("##### Name Entries", "###.#", "\   \", "_#") filled with values in order.
using FormatArg = std::variant<double, std::string>;
std::string FormatUsing(std::string_view format, const std::vector<FormatArg>& args);

// Cut Line for display in Width columns; what does not fit goes to Rest.
void FoldLine(std::string& line, std::string& rest, int width);

}  // namespace kl
