#pragma once
// The decisions file: every pairing answer a user gives (the same person or not, a
// person or family not to be added, an already married parent linked or not) is
// appended to a text file kept per pair of databases, so that a later run of the same
// pair (the Merge run after a Compare run, a restarted run, the merge of an updated
// Source #2) takes the answer instead of asking again.
//
// The file: a head naming both databases (titles, and the record counts as at the
// start of its first run), then one line per answer, each with a check sum. A later
// line for the same question replaces an earlier one.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace kl {

struct Run;
struct IndivRec;

// What was asked. The letters are those of the file.
enum class DecisionKind : char {
  Match = 'M',       // A = Source #2 RIN, B = Source #1 RIN: are these two the same person?
  AddPerson = 'A',   // A = Source #2 RIN, B = Source #1 MRIN: add the person to that family?
  AddFamily = 'F',   // A = Source #2 MRIN: add the family?
  LinkParent = 'L',  // A = Source #2 MRIN, B = Source #1 RIN: link the married parent into it?
};

struct Decision {
  DecisionKind kind = DecisionKind::Match;
  int32_t a = 0;
  int32_t b = 0;
  bool yes = false;
  // Prints of the records the question was about (names and sex, see PersonPrint):
  // an answer is only taken again while they are the same.
  uint32_t printA = 0;
  uint32_t printB = 0;
  std::string note;  // for the reader of the file: whom it was about; not read back

  std::tuple<char, int32_t, int32_t> key() const { return {static_cast<char>(kind), a, b}; }
};

struct DecisionsHead {
  std::string Title1, Title2;
  int32_t NumIndiv1 = 0, NumMarr1 = 0, NumIndiv2 = 0, NumMarr2 = 0;
};

// One answer as its line (no line end): kind, answer, A, B, the two prints, "; " and
// the note, then " #" and the check sum of all before it.
std::string DecisionLine(const Decision& d);
// False for a line that is not whole: damaged, cut short, or edited by hand.
bool ParseDecisionLine(std::string_view line, Decision& d);

std::vector<std::string> DecisionsHeadLines(const DecisionsHead& h);

enum class HeadFit {
  Same,     // the pair as it was at the first run
  Grown,    // the same pair, one of them with records added since (a merge, an update)
  Foreign,  // another pair: a title differs, or a database has fewer records
};
HeadFit FitOfHead(const DecisionsHead& file, const DecisionsHead& now);

// What a decisions file holds. Line numbers count from 1.
struct DecisionsText {
  bool hasHead = false;
  DecisionsHead head;
  std::vector<std::pair<int32_t, Decision>> decisions;  // line number, answer; in file order
  std::vector<int32_t> damagedLines;
  int32_t lines = 0;      // lines in the file
  bool endsWhole = true;  // the last line has its line end
};
DecisionsText ReadDecisionsText(std::string_view text);

// Sex and every name of the record, as texts: a record whose names or sex have changed
// has another print.
uint32_t PersonPrint(Run& run, const IndivRec& rec);

// The file a run uses: DECISIONS FILE when set ("NUL": none), else the log's name with
// ".DEC" (none when the log goes to a device). Host path; empty for none.
std::string DecisionsPath(const Run& run);

// Once per run, after the log is open: reads the file of the pair (or begins it) and,
// on a fresh run holding answers, asks once whether to use them. A restarted run takes
// the choice its first part made, with the answers that part took.
void OpenDecisions(Run& run, bool restarted);

struct Answer {
  bool yes = false;
  bool remembered = false;  // taken from the file, not asked
};

// The one call at each question: a remembered answer that still fits (logged
// "= Remembered" with What), otherwise Ask() and the answer is appended to the file.
// A remembered "yes" to adding a person or family is never taken (the person may be
// in Source #1 by now): only a "no" is. With Memory false the question is asked.
Answer Decide(Run& run, const Decision& question, const std::function<bool()>& ask, std::string_view what,
              bool memory = true);

// The question "Are these two individuals the same?" about Indiv2 and Candidate.
Decision MatchQuestion(Run& run, const IndivRec& indiv2, const IndivRec& candidate);

// A person a Merge run added: Source #1 now holds Added as the copy of Rec2. Kept as a
// pairing, so that the merge of an updated Source #2 does not ask whether the two
// are the same. Not kept in Compare mode: the copy lives in the working files only.
void KeepAddedPair(Run& run, const IndivRec& rec2, const IndivRec& added);

// Run-wide state of the decisions file.
struct DecisionsState {
  std::string path;         // empty: no file this run (none set, refused, or failed)
  int16_t Use = 0;          // 1 = remembered answers are taken (kept in the restart file)
  int16_t From = 0;         // lines of the file when the run began (kept in the restart file)
  int32_t startIndiv1 = 0;  // Source #1 individuals when the run began
  std::map<std::tuple<char, int32_t, int32_t>, Decision> remembered;
};

}  // namespace kl
