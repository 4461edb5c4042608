/*
 * Runs the family step on real data files with no one at the keyboard. FamilySets builds and opens
 * both sources, and its terminal takes keys from a queue first, then from a policy that reads the
 * last page shown. The tests look at the run while the files are open, then call Close and read
 * the records back from disk as images. The free functions turn those images and the folded log
 * into plain text that can be compared.
 */
#include "compare_family_fixture.h"

#include <gtest/gtest.h>

#include "match/match_tables.h"
#include "paf/files.h"
#include "paf/indiv.h"
#include "paf/names.h"
#include "report/log.h"
#include "support/files.h"
#include "support/programs.h"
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

}  // namespace

std::vector<std::string> AnsweringTerminal::shownRows() const { return pageText(last_); }

void AnsweringTerminal::present(const Page& page, int) {
  last_ = page;
  // An empty text would be found in every row, so watching starts with a text that is not empty. A
  // page counts once however many of its rows match.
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
    // The policy sees the page from the latest present call; 0 from it means no answer.
    const int16_t k = policy_(pageText(last_));
    if (k != 0) {
      ++answered_;
      idle_ = 0;
      return k;
    }
  }
  // Counts waits in a row without an answer, and a key given resets it. The 201st throws with the
  // screen's text, so an unexpected question ends the test instead of hanging it.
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
  // Kept last: a page with this hint that also holds a question listed above gets that question's
  // answer.
  if (Holds(rows, " y/n ") || Holds(rows, " y/[n] ")) return 'y';
  return 0;
}

FamilySets::FamilySets(Terminal* terminal) : run(terminal) {
  Settings& s = run.settings;
  UseTables(s, {.names = 1000,
                .indivs = 400,
                .marrs = 400,
                .noteLines = 100,
                .marriagesPerIndiv = 4,
                .childrenWithMarriage = 12,
                .noteRecsPerIndiv = 20});
  s.UseIdNumber = 1;
  s.DocInNotes = 1;
  s.CompareNotes = 1;
  s.LogFile = root_ / "test.log";
  UseTestColours(s);
  run.CurrentRoutine = "VRK Main";
  ClearScreen(run);
}

// Runs before root_ and run are destroyed, so files and log are closed while both still exist.
FamilySets::~FamilySets() {
  Close();
  if (LogIsOpen(run)) CloseLog(run);
}

void FamilySets::Open(const std::string& ged1, const std::string& ged2) {
  MakeFileSet(ged1, dir1());
  MakeFileSet(ged2, dir2());
  OpenLog(run, false);
  OpenSources(run, dir1(), dir2());
}

void FamilySets::OpenFiles(const fs::path& gedFile1, const fs::path& gedFile2) {
  Open(ReadText(gedFile1), ReadText(gedFile2));
}

void FamilySets::Close() { CloseDataFiles(run); }

FileSetImage FamilySets::Image1() const { return ImageOf(dir1()); }
FileSetImage FamilySets::Image2() const { return ImageOf(dir2()); }

int16_t FamilySets::RinOf(int16_t indivFile, const std::string& name) {
  const int16_t count = indivFile == kIndiv1 ? run.paf.NumIndiv1 : run.paf.NumIndiv2;
  for (int16_t rin = 1; rin <= count; ++rin) {
    IndivRec r;
    ReadIndiv(run, indivFile, rin, r);
    // Source #2 name numbers are cross-referenced before IndivName turns them into text.
    if (indivFile == kIndiv2) NameCrossIndiv(run, r);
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
  // A link of 0 ends the chain; the limit of 100 records stops one that loops.
  for (int16_t n = image.indivRec(rin).NotePtr; n > 0 && chain.size() < 100; n = chain.back().NoteLink)
    chain.push_back(image.noteRec(n));
  return UnpackNotes(chain, 1000).lines;
}

bool AnyHolds(const std::vector<std::string>& lines, const std::string& text) { return Holds(lines, text); }

std::string Flat(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') c = ' ';
    // Drops leading blanks and repeats, but one trailing blank can stay: "  a\n  b \n" gives "a b
    // ".
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  return out;
}

}  // namespace kl::test
