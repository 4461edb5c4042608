#pragma once
// Two data-file sets made with pafmake from GEDCOM texts in a temporary directory,
// opened as Source #1 and Source #2 with the names of Source #2 cross-referenced into
// Source #1, the match tables allocated and the log open; and readers for the
// records and the link check of what is left on disk.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/run.h"
#include "open_sources.h"
#include "paf/check.h"
#include "paf/records.h"
#include "platform/terminal.h"
#include "support/files.h"
#include "support/log_text.h"
#include "support/temp_dir.h"

namespace kl::test {

// A terminal that answers from a queue of keys first and then, when a policy is
// set, by looking at the page shown when the key is asked for. Without either it
// throws, like the scripted terminal. Only the last page shown is kept.
class AnsweringTerminal : public Terminal {
 public:
  using Policy = std::function<int16_t(const std::vector<std::string>& rows)>;
  void keys(std::initializer_list<int16_t> ks) { queue_.insert(queue_.end(), ks); }
  void setPolicy(Policy p) { policy_ = std::move(p); }
  size_t pending() const { return queue_.size(); }
  int answered() const { return answered_; }
  // The rows of the last page shown, as text.
  std::vector<std::string> shownRows() const;
  // Every page shown that held Text somewhere (kept only while watching).
  void watch(std::string text) { watched_ = std::move(text); }
  int watchedShown() const { return watchedShown_; }

  void present(const Page& page, int border) override;
  int16_t readKey(int timeoutMs) override;
  bool mousePresent() override { return false; }
  MouseState mouse() override { return {}; }
  void moveMouse(int, int) override {}
  void showMouse(bool) override {}
  void beep() override {}

 private:
  std::deque<int16_t> queue_;
  Policy policy_;
  Page last_{};
  int answered_ = 0;
  int idle_ = 0;
  std::string watched_;
  int watchedShown_ = 0;
};

// The policy of the demo walk: every question answered so that the walk goes on
// and adds or replaces what it can.
int16_t AnswerEverything(const std::vector<std::string>& rows);

class FamilySets {
 public:
  explicit FamilySets(Terminal* terminal);
  ~FamilySets();
  FamilySets(const FamilySets&) = delete;
  FamilySets& operator=(const FamilySets&) = delete;

  // Builds both file sets with pafmake (a GEDCOM text each, or a file to copy),
  // opens them, cross-references the names and allocates the tables.
  void Open(const std::string& ged1, const std::string& ged2);
  void OpenFiles(const std::filesystem::path& gedFile1, const std::filesystem::path& gedFile2);
  // Closes the data files (before the checks read the files whole).
  void Close();

  std::string dir1() const { return dirs_[0]; }
  std::string dir2() const { return dirs_[1]; }
  // Records as they are on disk now (the files are read whole).
  FileSetImage Image1() const;
  FileSetImage Image2() const;
  // Texts of the link problems of Source #1.
  std::vector<std::string> LinkProblems1() const { return LinkProblems(dir1()); }
  // The log so far, CR removed.
  std::string Log() { return LogFileText(run); }
  // RIN of the first individual of a source whose name (IndivName, surname in
  // capitals) is Name; 0 when none.
  int16_t RinOf(int16_t indivFile, const std::string& name);

  Run run;

 private:
  TempDir root_{"kl_family"};
  std::string dirs_[2] = {root_.subdir("one"), root_.subdir("two")};
};

// The name parts of a RIN as the records on disk hold them, joined by blanks.
std::string NameOn(const FileSetImage& image, int16_t rin);
// The note lines of a RIN as its chain on disk holds them.
std::vector<std::string> NotesOn(const FileSetImage& image, int16_t rin);
// Whether a line of Lines holds Text.
bool AnyHolds(const std::vector<std::string>& lines, const std::string& text);
// Blank runs and line ends as one blank: the documentation lines come back folded.
std::string Flat(const std::string& text);

}  // namespace kl::test
