#pragma once
// What the benchmarks over royal92.ged share: where the file is, its lines, a data
// file set made of a GEDCOM text, the working copy and the settings of a whole
// Compare run, the run made ready on a terminal, and the answers a run gets to its
// questions.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/run.h"
#include "match/decisions.h"
#include "match/match_tables.h"
#include "paf/names.h"
#include "platform/terminal.h"
#include "runctl/open_files.h"
#include "support/test_settings.h"
#include "ui/console.h"

namespace kl::bench {

// Beside the clone, or where KINLOOM_ROYAL92 says (a worktree elsewhere).
inline std::filesystem::path RoyalPath() {
  if (const char* p = std::getenv("KINLOOM_ROYAL92"); p && *p) return p;
  return std::filesystem::path(KINLOOM_SOURCE_DIR) / ".." / "shared" / "data" / "royal92.ged";
}

inline std::vector<std::string> Lines(const std::filesystem::path& p) {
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

inline std::string ResearcherCopy(const std::vector<std::string>& lines, const Researcher& r) {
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

// A PAF file set in Dir made by pafmake of the GEDCOM file Ged.
inline bool MakeSet(const std::filesystem::path& ged, const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  const std::string cmd = std::string("'") + KINLOOM_BINARY_DIR + "/pafmake' --quiet '" + ged.string() + "' '" +
                          dir.string() + "' >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// The files of Source #1 copied afresh into its TEMPVARK folder; returns the folder.
inline std::filesystem::path WorkingCopy(const std::filesystem::path& one) {
  namespace fs = std::filesystem;
  const fs::path work = one / "TEMPVARK";
  fs::remove_all(work);
  fs::create_directories(work);
  for (const auto& e : fs::directory_iterator(one))
    if (e.is_regular_file()) fs::copy_file(e.path(), work / e.path().filename());
  return work;
}

// The settings of a Compare run of Work (the copy of Source #1) against Two down
// every line from the first persons, with its log and restart file in Root.
inline void CompareRunSettings(Settings& s, const std::filesystem::path& work, const std::filesystem::path& two,
                               const std::filesystem::path& root, const std::string& logName) {
  test::UseWholeRunTables(s);
  s.CompareMode = 1;
  s.DocInNotes = 1;
  s.CompareNotes = 1;
  s.PATH1 = work.string() + "/";
  s.PATH2 = two.string() + "/";
  s.LogFile = (root / logName).string();
  s.RestartFile = (root / "RESTART.VRK").string();
  s.StartRin1 = 1;
  s.StartRin2 = 1;
  s.Dirct = "DESCENDANTS";
}

// Source #2 royal92.ged as it is and Source #1 a poorer copy of it (every seventh person
// without a birth date, every ninth family with two or more children without its
// youngest child), made in Root.
struct RoyalSets {
  std::filesystem::path root, one, two;
  bool ok = false;
};

inline RoyalSets PoorerAndRoyal(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  RoyalSets r;
  r.root = root;
  fs::remove_all(r.root);
  r.one = r.root / "one";
  r.two = r.root / "two";
  fs::create_directories(r.root);
  const fs::path poorer = r.root / "poorer.ged";
  const fs::path royal = RoyalPath();
  std::ofstream(poorer, std::ios::binary) << ResearcherCopy(Lines(royal), Researcher{7, 0, 9, 0});
  r.ok = MakeSet(poorer, r.one) && MakeSet(royal, r.two);
  return r;
}

// A Compare run of a fresh working copy of One against Two on Term, its log LogName in
// Root, the settings as Tweak leaves them; files open and tables made. The decisions an
// earlier run kept are removed, so that every run asks every question.
inline std::unique_ptr<Run> CompareRunOn(const std::filesystem::path& one, const std::filesystem::path& two,
                                         const std::filesystem::path& root, const std::string& logName, Terminal* term,
                                         const std::function<void(Settings&)>& tweak = {}) {
  const std::filesystem::path work = WorkingCopy(one);
  auto run = std::make_unique<Run>(term);
  CompareRunSettings(run->settings, work, two, root, logName);
  if (tweak) tweak(run->settings);
  if (const std::string kept = DecisionsPath(*run); !kept.empty()) std::filesystem::remove(kept);
  run->ctl.StartDir = root;
  run->hooks.closeAllFiles = [r = run.get()] { CloseAllFiles(*r); };
  OpenDataFiles(*run);
  CreateNameTables(*run);
  AllocateMatchTables(*run);
  return run;
}

// The answer to the question on the screen (its characters, row after row): every
// person offered is taken, every addition and change made.
inline int16_t AnswerFor(const std::string& screen) {
  auto shows = [&](const char* s) { return screen.find(s) != std::string::npos; };
  if (shows("Are these two individuals the same?")) return 'y';
  if (shows("Do you want to see the list of Individuals again?")) return 'n';
  if (shows("Do you want to truncate this family line?")) return 'n';
  if (shows("Press S/Q/[R]")) return 'r';
  if (shows("Press s/q/c")) return 'c';
  if (shows("Press 'S' to skip viewing")) return 's';
  if (shows("(ESC) to end")) return key::Esc;
  if (shows("F2 - SAVE")) return key::F2;
  if (shows(" y/n ")) return 'y';
  return key::Enter;
}

}  // namespace kl::bench
