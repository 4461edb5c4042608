#pragma once
// Error and warning dialogs, the help-file switch, and the one-value editors.
#include <cstdint>
#include <string>
#include <string_view>

namespace kl {

struct Run;

void DisplayError(Run& run, int16_t row, std::string_view msg);
void DisplayErrorG(Run& run, int16_t row, std::string_view msg);
void DisplayWarning(Run& run, int16_t row, std::string_view msg);
void SwapHelpFile(Run& run, std::string_view name);
void EditLine(Run& run, std::string& text, int16_t& key, int16_t maxLen);
void ChangeValue(Run& run, int16_t row, std::string_view prompt, std::string& value);
void ChangeInteger(Run& run, int16_t row, std::string_view prompt, int16_t& value);

}  // namespace kl
