#pragma once
// Error and warning dialogs, the help-file switch, and the one-value editors.
#include <cstdint>
#include <string>
#include <string_view>

namespace kl {

struct Run;

// What an error or warning box stands for: trouble the run met, or the question of the
// user's own quit keys and menu entry. Ending the program there is a failure in the
// first case and the user's quit (exit status 0) in the second.
enum class BoxFor { Trouble, UserQuit };

void DisplayError(Run& run, int16_t row, std::string_view msg, BoxFor why = BoxFor::Trouble);
void DisplayErrorG(Run& run, int16_t row, std::string_view msg);
void DisplayWarning(Run& run, int16_t row, std::string_view msg, BoxFor why = BoxFor::Trouble);
void SwapHelpFile(Run& run, std::string_view name);

// While it lives, the help key shows the help file Name (a question's own help);
// then the one shown before, also when the program ends from inside the question.
class HelpFileFor {
 public:
  HelpFileFor(Run& run, std::string_view name) : run_(run) { SwapHelpFile(run, name); }
  ~HelpFileFor() { SwapHelpFile(run_, ""); }
  HelpFileFor(const HelpFileFor&) = delete;
  HelpFileFor& operator=(const HelpFileFor&) = delete;

 private:
  Run& run_;
};

// The help files of the questions of a run.
inline constexpr std::string_view kMergeHelp = "MERGE.HLP";  // the merge menus
inline constexpr std::string_view kMatchHelp = "MATCH.HLP";  // "Are these two individuals the same?"
inline constexpr std::string_view kAddHelp = "ADD.HLP";      // adding people and families
void EditLine(Run& run, std::string& text, int16_t& key, int16_t maxLen);
void ChangeValue(Run& run, int16_t row, std::string_view prompt, std::string& value);
void ChangeInteger(Run& run, int16_t row, std::string_view prompt, int16_t& value);

}  // namespace kl
