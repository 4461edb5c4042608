#pragma once
// Two databases of about 3,000 persons derived from royal92.ged, for benchmarks of a
// whole Compare run: Source #2 is the file as it is, Source #1 a poorer copy (some
// birth dates and some youngest children missing), so that the run finds differences
// and adds people. And the answer a user gives to each question of such a run.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/program_end.h"
#include "core/run.h"
#include "match/match_tables.h"
#include "paf/files.h"
#include "paf/names.h"
#include "report/log.h"
#include "runctl/open_files.h"
#include "runctl/run_end.h"
#include "runctl/traversal.h"

namespace royal {

namespace fs = std::filesystem;
using namespace kl;

// Beside the clone, or where KINLOOM_ROYAL92 says (a worktree elsewhere).
inline fs::path RoyalPath() {
  if (const char* p = std::getenv("KINLOOM_ROYAL92"); p && *p) return p;
  return fs::path(KINLOOM_SOURCE_DIR) / ".." / "shared" / "data" / "royal92.ged";
}
inline const fs::path kRoyal = RoyalPath();

inline std::vector<std::string> Lines(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  return lines;
}

// The poorer copy: every seventh person without a birth date, and every ninth family
// with two or more children without its youngest child when that child has no
// family of its own (the person is not in the copy at all).
inline std::string PoorerCopy(const std::vector<std::string>& lines) {
  // Who has a family of their own.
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
    if (++families % 9 == 4 && children >= 2 && !spouses.count(lines[lastChild].substr(7))) {
      dropLine.insert(lastChild);
      dropped.insert(lines[lastChild].substr(7));
    }
  }
  std::ostringstream out;
  int persons = 0;
  bool inBirth = false, dropBirthDate = false, skipping = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& l = lines[i];
    if (dropLine.count(i)) continue;
    if (l.rfind("0 ", 0) == 0) {
      skipping = false;
      if (l.find(" INDI") != std::string::npos) {
        skipping = dropped.count(l.substr(2, l.find(' ', 2) - 2)) > 0;
        dropBirthDate = ++persons % 7 == 3;
      }
    }
    if (skipping) continue;
    if (l.rfind("1 ", 0) == 0) inBirth = l == "1 BIRT";
    if (inBirth && dropBirthDate && l.rfind("2 DATE ", 0) == 0) continue;
    out << l << "\n";
  }
  return out.str();
}

inline bool MakeSet(const fs::path& ged, const fs::path& dir) {
  fs::create_directories(dir);
  const std::string cmd = std::string("'") + KINLOOM_BINARY_DIR + "/pafmake' --quiet '" + ged.string() + "' '" +
                          dir.string() + "' >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

struct Sets {
  fs::path root, one, two;
  bool ok = false;
};

inline const Sets& Prepared() {
  static Sets s = [] {
    Sets r;
    r.root = fs::temp_directory_path() / "kinloom_bench_compare_run";
    fs::remove_all(r.root);
    r.one = r.root / "one";
    r.two = r.root / "two";
    const fs::path poorer = r.root / "poorer.ged";
    fs::create_directories(r.root);
    std::ofstream(poorer, std::ios::binary) << PoorerCopy(Lines(kRoyal));
    r.ok = MakeSet(poorer, r.one) && MakeSet(kRoyal, r.two);
    return r;
  }();
  return s;
}

// The answer to the question on the screen (its 2,000 characters as text).
inline int16_t Answer(const std::string& text) {
  auto Shows = [&](const char* s) { return text.find(s) != std::string::npos; };
  if (Shows("Are these two individuals the same?")) return 'y';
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

// A Compare run over a fresh working copy of Source #1, files open, ready to traverse.
inline std::unique_ptr<Run> CompareRun(const Sets& sets, Terminal* term) {
  const fs::path work = sets.root / "one" / "TEMPVARK";
  fs::remove_all(work);
  fs::create_directories(work);
  for (const auto& e : fs::directory_iterator(sets.one))
    if (e.is_regular_file()) fs::copy_file(e.path(), work / e.path().filename());
  auto run = std::make_unique<Run>(term);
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
  s.PATH1 = work.string() + "/";
  s.PATH2 = sets.two.string() + "/";
  s.LogFile = (sets.root / "COMPARE.LOG").string();
  s.RestartFile = (sets.root / "RESTART.VRK").string();
  s.StartRin1 = 1;
  s.StartRin2 = 1;
  s.Dirct = "DESCENDANTS";
  run->ctl.StartDir = sets.root;
  run->hooks.closeAllFiles = [r = run.get()] { CloseAllFiles(*r); };
  OpenDataFiles(*run);
  CreateNameTables(*run);
  AllocateMatchTables(*run);
  return run;
}

}  // namespace royal
