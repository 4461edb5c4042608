// How many "Are these two individuals the same?" questions PAIR IDENTICAL RECORDS
// takes off a Compare run. Two databases are derived from royal92.ged (beside the
// clone, or where KINLOOM_ROYAL92 says) as two researchers would keep the same
// families: each has left out or not yet found other things. The whole run is made
// twice, with the setting off and on, every question answered yes; the counts of
// both runs are printed. Not a timing benchmark: the figure is the questions.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/program_end.h"
#include "core/run.h"
#include "match/match_tables.h"
#include "paf/names.h"
#include "platform/terminal.h"
#include "report/log.h"
#include "runctl/open_files.h"
#include "runctl/run_end.h"
#include "runctl/traversal.h"

namespace {

namespace fs = std::filesystem;
using namespace kl;

fs::path RoyalPath() {
  if (const char* p = std::getenv("KINLOOM_ROYAL92"); p && *p) return p;
  return fs::path(KINLOOM_SOURCE_DIR) / ".." / "shared" / "data" / "royal92.ged";
}

// Answers every question so that the walk goes on, counting the manual pairings.
class CountingTerminal : public Terminal {
 public:
  void present(const Page& page, int) override {
    text_.clear();
    for (const Cell& cell : page.cells) text_ += static_cast<char>(cell.ch);
  }
  int16_t readKey(int timeoutMs) override {
    if (timeoutMs == 0) return 0;
    if (++answers > 200000) throw ProgramEnd{1, "the run keeps asking: " + text_.substr(0, 160)};
    if (Shows("Are these two individuals the same?")) {
      ++sameQuestions;
      return 'y';
    }
    if (Shows("Do you want to see the list of Individuals again?")) return 'n';
    if (Shows("Do you want to truncate this family line?")) return 'n';
    if (Shows("Press S/Q/[R]")) return 'r';
    if (Shows("Press s/q/c")) return 'c';
    if (Shows("Press 'S' to skip viewing")) return 's';
    if (Shows("(ESC) to end")) return key::Esc;
    if (Shows("F2 - SAVE")) return key::F2;
    if (Shows(" y/n ")) return 'y';
    return key::Enter;
  }
  bool mousePresent() override { return false; }
  MouseState mouse() override { return {}; }
  void moveMouse(int, int) override {}
  void showMouse(bool) override {}
  void beep() override {}

  int64_t answers = 0, sameQuestions = 0;

 private:
  bool Shows(const char* s) const { return text_.find(s) != std::string::npos; }
  std::string text_;
};

std::vector<std::string> Lines(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  return lines;
}

// What one researcher's copy lacks or adds: every Nth person without the birth date
// (or the death), every Nth family with two or more children without its youngest
// child when that child has no family of its own, and every Nth person with a note
// of the researcher's own. 0 turns a difference off.
struct Researcher {
  int noBirthDate, noDeath, dropYoungest, ownNote;
};

std::string CopyOf(const std::vector<std::string>& lines, const Researcher& r) {
  std::set<std::string> spouses;
  std::string id;
  for (const std::string& l : lines) {
    if (l.rfind("0 @", 0) == 0) id = l.substr(2, l.find(' ', 2) - 2);
    if (l.rfind("1 FAMS ", 0) == 0) spouses.insert(id);
  }
  std::set<std::string> dropped;
  std::set<size_t> dropLine;
  int families = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("0 @F", 0) != 0) continue;
    size_t lastChild = 0, children = 0;
    for (size_t j = i + 1; j < lines.size() && lines[j][0] != '0'; ++j)
      if (lines[j].rfind("1 CHIL ", 0) == 0) lastChild = j, ++children;
    if (r.dropYoungest && ++families % r.dropYoungest == 4 && children >= 2 &&
        !spouses.count(lines[lastChild].substr(7))) {
      dropLine.insert(lastChild);
      dropped.insert(lines[lastChild].substr(7));
    }
  }
  std::ostringstream out;
  int persons = 0;
  std::string event;
  bool noBirthDate = false, noDeath = false, skipping = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (dropLine.count(i)) continue;
    if (l.rfind("0 ", 0) == 0) {
      skipping = false;
      noBirthDate = noDeath = false;
      event.clear();
      if (l.find(" INDI") != std::string::npos) {
        skipping = dropped.count(l.substr(2, l.find(' ', 2) - 2)) > 0;
        ++persons;
        noBirthDate = r.noBirthDate && persons % r.noBirthDate == 3;
        noDeath = r.noDeath && persons % r.noDeath == 5;
        if (!skipping && r.ownNote && persons % r.ownNote == 1) {
          out << l << "\n1 NOTE Seen in the parish register.\n";
          continue;
        }
      }
    }
    if (skipping) continue;
    if (l.rfind("1 ", 0) == 0) event = l.substr(2);
    if (event == "BIRT" && noBirthDate && l.rfind("2 DATE ", 0) == 0) continue;
    if (noDeath && event == "DEAT") continue;
    out << l << "\n";
  }
  return out.str();
}

bool MakeSet(const std::string& ged, const fs::path& root, const std::string& name, fs::path& dir) {
  const fs::path file = root / (name + ".ged");
  std::ofstream(file, std::ios::binary) << ged;
  dir = root / name;
  fs::create_directories(dir);
  const std::string cmd = std::string("'") + KINLOOM_BINARY_DIR + "/pafmake' --quiet '" + file.string() + "' '" +
                          dir.string() + "' >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

struct Outcome {
  int64_t questions = 0, identical = 0, compared = 0, added = 0;
};

bool CompareRun(const fs::path& root, const fs::path& one, const fs::path& two, int16_t pairIdentical,
                Outcome& o) {
  const fs::path work = one / "TEMPVARK";
  fs::remove_all(work);
  fs::create_directories(work);
  for (const auto& e : fs::directory_iterator(one))
    if (e.is_regular_file()) fs::copy_file(e.path(), work / e.path().filename());
  CountingTerminal term;
  auto run = std::make_unique<Run>(&term);
  Settings& s = run->settings;
  s.MaxNameSize = 8000;
  s.MaxIndivSize = 8000;
  s.MaxMarrSize = 4000;
  s.NoteLines = 200;
  s.HelpLines = 200;
  s.MarriagesPerIndiv = 20;
  s.ChildrenWithMarriage = 30;
  s.NoteRecsPerIndiv = 40;
  s.CompareMode = 1;
  s.DocInNotes = 1;
  s.CompareNotes = 1;
  s.PairIdentical = pairIdentical;
  s.PATH1 = work.string() + "/";
  s.PATH2 = two.string() + "/";
  s.LogFile = (root / (pairIdentical ? "ON.LOG" : "OFF.LOG")).string();
  s.RestartFile = (root / "RESTART.VRK").string();
  s.StartRin1 = 1;
  s.StartRin2 = 1;
  s.Dirct = "DESCENDANTS";
  run->ctl.StartDir = root;
  run->hooks.closeAllFiles = [r = run.get()] { CloseAllFiles(*r); };
  try {
    OpenDataFiles(*run);
    CreateNameTables(*run);
    AllocateMatchTables(*run);
    Traverse(*run);
    RunEnd(*run);
  } catch (const ProgramEnd& e) {
    std::fprintf(stderr, "the run ended: %s\n", e.reason.c_str());
    return false;
  }
  o.questions = term.sameQuestions;
  o.identical = run->counters.IdenticalPairedCtr;
  o.compared = run->counters.NumIndivCompared2;
  o.added = run->counters.RINAddedCtr;
  return true;
}

}  // namespace

int main() {
  const fs::path royal = RoyalPath();
  if (!fs::exists(royal)) {
    std::fprintf(stderr, "royal92.ged is not beside the clone (set KINLOOM_ROYAL92)\n");
    return 0;
  }
  const fs::path root = fs::temp_directory_path() / "kinloom_bench_pair_identical";
  fs::remove_all(root);
  fs::create_directories(root);
  const std::vector<std::string> lines = Lines(royal);
  fs::path one, two;
  if (!MakeSet(CopyOf(lines, Researcher{7, 0, 9, 0}), root, "one", one) ||
      !MakeSet(CopyOf(lines, Researcher{0, 11, 0, 13}), root, "two", two)) {
    std::fprintf(stderr, "pafmake could not build the two databases\n");
    return 1;
  }
  Outcome off, on;
  if (!CompareRun(root, one, two, 0, off) || !CompareRun(root, one, two, 1, on)) return 1;
  std::printf("PAIR IDENTICAL RECORDS   questions  paired unasked  compared  added\n");
  std::printf("off                      %9lld  %14lld  %8lld  %5lld\n", static_cast<long long>(off.questions),
              static_cast<long long>(off.identical), static_cast<long long>(off.compared),
              static_cast<long long>(off.added));
  std::printf("on                       %9lld  %14lld  %8lld  %5lld\n", static_cast<long long>(on.questions),
              static_cast<long long>(on.identical), static_cast<long long>(on.compared),
              static_cast<long long>(on.added));
  fs::remove_all(root);
  return 0;
}
