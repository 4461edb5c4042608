#include "compare_family_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "match/match_tables.h"
#include "paf/files.h"
#include "paf/indiv.h"
#include "paf/names.h"
#include "platform/process.h"
#include "report/log.h"
#include "support/scripted_terminal.h"
#include "support/test_settings.h"

namespace kl::test {

namespace fs = std::filesystem;

namespace {

bool Holds(const std::vector<std::string>& rows, const std::string& text) {
  for (const std::string& r : rows)
    if (r.find(text) != std::string::npos) return true;
  return false;
}

// The start-up name cross-reference as the run control does it: every Source #2
// name found in the Source #1 name tree or added to it and linked in.
void CrossReferenceNames(Run& run) {
  PafState& p = run.paf;
  CreateNameTables(run);
  const size_t room = static_cast<size_t>(run.settings.MaxNameSize) + 1;
  std::vector<int16_t> less(room, 0), greater(room, 0);
  for (int16_t i = 1; i <= p.NumNames1; ++i) {
    std::string text;
    RdName(run, fileno::Name1, i, less[static_cast<size_t>(i)], text, greater[static_cast<size_t>(i)]);
    StoreNameText(run, i, text);
  }
  for (int16_t i = 1; i <= p.NumNames2; ++i) {
    int16_t l = 0, g = 0;
    std::string text;
    RdName(run, fileno::Name2, i, l, text, g);
    const NameSearch s = SearchNameTree(p.NameTable, less, greater, p.NumNames1, text);
    ASSERT_FALSE(s.damaged);
    if (s.found > 0) {
      p.NameCross[static_cast<size_t>(i)] = s.found;
      continue;
    }
    const int16_t n = ++p.NumNames1;
    ASSERT_LT(static_cast<size_t>(n), room);
    StoreNameText(run, n, text);
    WriteName(run, fileno::Name1, n, 0, text, 0);
    WriteFile(run, fileno::Name1, p.NumNames1, p.FirstDeleted[fileno::Name1]);
    p.NameCross[static_cast<size_t>(i)] = n;
    if (s.parent > 0) {
      int16_t pl = 0, pg = 0;
      std::string pt;
      RdName(run, fileno::Name1, s.parent, pl, pt, pg);
      (s.onLess ? pl : pg) = n;
      (s.onLess ? less : greater)[static_cast<size_t>(s.parent)] = n;
      WriteName(run, fileno::Name1, s.parent, pl, pt, pg);
    }
  }
}

}  // namespace

std::vector<std::string> AnsweringTerminal::shownRows() const { return pageText(last_); }

void AnsweringTerminal::present(const Page& page, int) {
  last_ = page;
  if (!watched_.empty() && Holds(pageText(page), watched_)) ++watchedShown_;
}

int16_t AnsweringTerminal::readKey(int timeoutMs) {
  if (timeoutMs == 0) return 0;  // step points: no key pressed during work
  if (!queue_.empty()) {
    const int16_t k = queue_.front();
    queue_.pop_front();
    ++answered_;
    idle_ = 0;
    return k;
  }
  if (policy_) {
    const int16_t k = policy_(pageText(last_));
    if (k != 0) {
      ++answered_;
      idle_ = 0;
      return k;
    }
  }
  if (++idle_ > 200) {
    std::string shown;
    for (const std::string& r : pageText(last_)) shown += r + "\n";
    throw ScriptExhausted("no answer for the screen:\n" + shown);
  }
  return 0;
}

int16_t AnswerEverything(const std::vector<std::string>& rows) {
  // Dialogs first: they lie on top of whatever asked.
  if (Holds(rows, " Press S/Q/[R] ")) return 'r';
  if (Holds(rows, " Press s/q/c ")) return 'c';
  if (Holds(rows, "Do you want to truncate this family line?")) return 'n';
  if (Holds(rows, "Do you want to see the list of Individuals again?")) return 'n';
  if (Holds(rows, "Press 'S' to skip viewing")) return 's';
  if (Holds(rows, " F2 - SAVE ")) return key::F2;
  if (Holds(rows, "d/r/[n]/<ESC>") || Holds(rows, "d/r/n/2/<ESC>")) return 'r';
  if (Holds(rows, " y/n ") || Holds(rows, " y/[n] ")) return 'y';
  return 0;
}

FamilySets::FamilySets(Terminal* terminal) : run(terminal) {
  std::random_device rd;
  root_ = fs::temp_directory_path() / ("kl_family_" + std::to_string(rd()) + std::to_string(rd()));
  fs::create_directories(root_ / "one");
  fs::create_directories(root_ / "two");
  Settings& s = run.settings;
  s.MaxNameSize = 1000;
  s.MaxIndivSize = 400;
  s.MaxMarrSize = 400;
  s.NoteLines = 100;
  s.NoteRecsPerIndiv = 20;
  s.ChildrenWithMarriage = 12;
  s.MarriagesPerIndiv = 4;
  s.UseIdNumber = 1;
  s.DocInNotes = 1;
  s.CompareNotes = 1;
  s.LogFile = (root_ / "test.log").string();
  test::UseTestColours(s);
  run.CurrentRoutine = "VRK Main";
  run.console.color(7, 1);
  run.console.cls();
}

FamilySets::~FamilySets() {
  Close();
  if (LogIsOpen(run)) CloseLog(run);
  std::error_code ec;
  fs::remove_all(root_, ec);
}

void FamilySets::Build(const std::string& ged, const fs::path& dir) {
  const fs::path file = root_ / (dir.filename().string() + ".ged");
  std::ofstream(file, std::ios::binary) << ged;
  int status = -1;
  const IoResult r = RunProgram({std::string(KINLOOM_BINARY_DIR) + "/pafmake", "--quiet", file.string(), dir.string()},
                                status);
  ASSERT_TRUE(r.ok()) << "pafmake could not be started";
  ASSERT_EQ(status, 0) << "pafmake refused the GEDCOM text:\n" << ged;
}

void FamilySets::Open(const std::string& ged1, const std::string& ged2) {
  Build(ged1, root_ / "one");
  Build(ged2, root_ / "two");
  OpenSets();
}

void FamilySets::OpenFiles(const fs::path& gedFile1, const fs::path& gedFile2) {
  auto read = [](const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  Open(read(gedFile1), read(gedFile2));
}

void FamilySets::OpenSets() {
  OpenLog(run, false);
  const std::string d1 = dir1(), d2 = dir2();
  OpenMarrFile(run, fileno::Marr1, d1);
  OpenMarrFile(run, fileno::Marr2, d2);
  OpenIndivFile(run, fileno::Indiv1, d1);
  OpenIndivFile(run, fileno::Indiv2, d2);
  OpenNotesFile(run, fileno::Notes1, d1);
  OpenNotesFile(run, fileno::Notes2, d2);
  OpenNameFile(run, fileno::Name1, d1);
  OpenNameFile(run, fileno::Name2, d2);
  int16_t extra = 0, baseRin = 0, baseMrin = 0;
  std::string l1, l2, l3, l4, l5;
  run.paf.Title1 = ReadReportTitle(run, d1, extra, baseRin, baseMrin);
  run.paf.Title2 = ReadReportTitle(run, d2, extra, baseRin, baseMrin);
  run.paf.Submitter1 = ReadSubmitter(run, d1, l1, l2, l3, l4, l5);
  run.paf.Submitter2 = ReadSubmitter(run, d2, l1, l2, l3, l4, l5);
  CrossReferenceNames(run);
  AllocateMatchTables(run);
}

void FamilySets::Close() { CloseDataFiles(run); }

FileSetImage FamilySets::Image1() const {
  FileSetImage img;
  std::string error;
  EXPECT_TRUE(LoadFileSetImage(dir1(), img, error)) << error;
  return img;
}

FileSetImage FamilySets::Image2() const {
  FileSetImage img;
  std::string error;
  EXPECT_TRUE(LoadFileSetImage(dir2(), img, error)) << error;
  return img;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> FamilySets::Bytes(const std::string& dir) const {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) {
    std::ifstream in(f, std::ios::binary);
    out.emplace_back(f.filename().string(),
                     std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
  return out;
}

std::vector<std::string> FamilySets::LinkProblems1() const {
  std::vector<std::string> out;
  for (const LinkProblem& p : CheckFileSetLinks(Image1())) out.push_back(LinkProblemText(p));
  return out;
}

std::string FamilySets::Log() {
  FlushLog(run);
  std::ifstream in(root_ / "test.log", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string out;
  for (char c : ss.str())
    if (c != '\r') out += c;
  return out;
}

int16_t FamilySets::RinOf(int16_t indivFile, const std::string& name) {
  const int16_t count = indivFile == fileno::Indiv1 ? run.paf.NumIndiv1 : run.paf.NumIndiv2;
  for (int16_t rin = 1; rin <= count; ++rin) {
    IndivRec r;
    ReadIndiv(run, indivFile, rin, r);
    if (indivFile == fileno::Indiv2) NameCrossIndiv(run, r);
    if (IndivName(run, r, 1) == name) return rin;
  }
  return 0;
}

std::string NameOn(const FileSetImage& image, int16_t rin) {
  const IndivRec r = image.indivRec(rin);
  std::string out;
  for (int16_t n : r.NameNo) {
    if (n <= 0) continue;
    if (!out.empty()) out += ' ';
    out += UpToNul(image.nameRec(n).NameText.substr(0, kNameTableLen));
  }
  return out;
}

std::vector<std::string> NotesOn(const FileSetImage& image, int16_t rin) {
  std::vector<NoteRec> chain;
  for (int16_t n = image.indivRec(rin).NotePtr; n > 0 && chain.size() < 100; n = chain.back().NoteLink)
    chain.push_back(image.noteRec(n));
  return UnpackNotes(chain, 1000).lines;
}

bool AnyHolds(const std::vector<std::string>& lines, const std::string& text) { return Holds(lines, text); }

std::string Flat(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') c = ' ';
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  return out;
}

}  // namespace kl::test
