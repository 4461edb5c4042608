/*
 * Decides whether a Merge run may start. CheckBeforeMerge tests in turn for two separate
 * databases, for fitting header counts and for sound links in each source. Findings of the last
 * two tests go into GuardLog first and then to the user through Offer; the order matters, because
 * Quit in Offer writes GuardLog to the log and throws. On the way the damaged records of Source #2
 * are collected in the merge state.
 */
#include "runctl/merge_guard.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/program_end.h"
#include "core/run.h"
#include "paf/check.h"
#include "platform/fs.h"
#include "report/format.h"
#include "report/log.h"
#include "runctl/paths.h"
#include "ui/dialogs.h"
#include "ui/windows.h"

namespace kl {

namespace fs = std::filesystem;

namespace {

// Problem lines shown in the window; the log gets them all.
constexpr size_t kShownProblems = 6;
constexpr size_t kWidest = 70;

// A text of 70 characters passes whole; one of 71 keeps its first 67 and gets three dots, which
// makes 70 again.
std::string Fit(const std::string& s) { return s.size() <= kWidest ? s : s.substr(0, kWidest - 3) + "..."; }

// The window of findings and the choice under it. Damage allows merging anyway after
// a second question; misfit counts (AllowMerge false) do not.
GuardChoice Offer(Run& run, const std::string& title, const std::vector<std::string>& found, bool allowMerge,
                  const std::vector<std::string>& heads = {}) {
  std::vector<std::string> lines;
  for (const std::string& h : heads) lines.push_back(" " + Fit(h) + " ");
  // NumText is given an int16_t, so the count is capped at 32767 first; substr(1) drops its
  // leading blank, since the line already starts with one.
  lines.push_back(" " + NumText(static_cast<int16_t>(std::min<size_t>(found.size(), 32767))).substr(1) +
                  (found.size() == 1 ? " problem" : " problems") + " found" +
                  (found.size() > kShownProblems ? "; the first ones:" : ":") + " ");
  for (size_t i = 0; i < found.size() && i < kShownProblems; ++i) lines.push_back(" " + Fit(found[i]) + " ");
  lines.push_back(" All of them are written to the log. ");
  std::vector<std::string> choices = {"Q - Quit", "C - Run in Compare mode instead (copies; Source #1 unchanged)"};
  if (allowMerge) choices.push_back("M - Merge anyway");
  // Goes round again only when the second question is not answered with yes; every other answer
  // returns or throws.
  for (;;) {
    DisplayWindow(run, 2, title, lines, "", 0);
    const int16_t r = DisplayWindow(run, 15, " What now? ", choices, " <Character> ", 2);
    RestoreScreen(run);
    RestoreScreen(run);
    if (r == 1) {
      // The findings go to the log even though the run does not start.
      OpenLog(run, true);
      LogGuardNotes(run);
      CloseLog(run);
      MouseHide(run);
      // The titles passed in carry a blank at each end, which substr cuts off: " Source #1 is
      // damaged " becomes "Source #1 is damaged".
      throw ProgramEnd{kExitDone,
                       title.substr(1, title.size() - 2) + ": the run was not started; nothing was written."};
    }
    if (r == 2) return GuardChoice::Compare;
    if (r == 3 && allowMerge) {
      const int16_t k =
          GetResponse(run, 15, " Merge into these damaged files anyway? It may make the damage worse. ", " y/[n] ");
      if (IsYes(k)) return GuardChoice::Go;
      continue;
    }
    return GuardChoice::BackToMenu;
  }
}

// What a name tree out of order means for the run, before the findings: the walk down
// such a tree misses names, so the cross-reference matches Source #1 names by text.
std::vector<std::string> NameOrderHeads(const std::vector<LinkProblem>& problems, bool source1) {
  std::vector<int32_t> names;
  for (const LinkProblem& p : problems)
    if (p.nameOrder) names.push_back(p.record);
  if (names.empty()) return {};
  constexpr size_t kNamed = 5;
  std::string line = "The name tree is out of order at" +
                     NumText(static_cast<int16_t>(std::min<size_t>(names.size(), 32767))) +
                     (names.size() == 1 ? " name:" : " names:");
  for (size_t i = 0; i < names.size() && i < kNamed; ++i) line += (i ? ", " : " ") + std::to_string(names[i]);
  if (names.size() > kNamed) line += ", ...";
  std::vector<std::string> out{line};
  // CrossRefNames searches the tree of Source #1 but reads the names of Source #2 by number from 1
  // upwards, hence the two different consequences.
  out.push_back(source1 ? "Its names are matched by their text, so none is added a second time."
                        : "Its names are read by number, so the order does no harm to Source #1.");
  return out;
}

// Keeps the findings at full length, while Offer cuts them to fit the window; the two blanks set
// them off under their heading in the log.
void Remember(Run& run, const std::string& heading, const std::vector<std::string>& found,
              const std::vector<std::string>& heads = {}) {
  run.ctl.GuardLog.push_back(heading);
  for (const std::string& h : heads) run.ctl.GuardLog.push_back("  " + h);
  for (const std::string& f : found) run.ctl.GuardLog.push_back("  " + f);
}

}  // namespace

bool SameDatabase(const std::string& path1, const std::string& path2) {
  std::error_code ec;
  const fs::path a = ResolveDosPath(path1), b = ResolveDosPath(path2);
  // An error while comparing the folders counts as no match, and the data files are compared next.
  if (fs::equivalent(a, b, ec) && !ec) return true;
  // The same data files under two folders (hard links) are one database too.
  for (const char* name : {"INDIV2.DAT", "MARR2.DAT", "NAME2.DAT", "NOTES2.DAT"}) {
    const std::string fa = ResolvePath((a / name).string()), fb = ResolvePath((b / name).string());
    std::error_code e2;
    // One shared file of the four is enough. A file missing on either side is no match, so the
    // next name is tried.
    if (fs::exists(fa, e2) && fs::equivalent(fa, fb, e2) && !e2) return true;
  }
  return false;
}

std::vector<LinkProblem> LinkCheckProblems(const std::string& dir, std::string& error) {
  std::vector<LinkProblem> out;
  FileSetImage image;
  error.clear();
  // With a non-empty Error the empty list means "not read", not "sound", so a caller must look at
  // both.
  if (!LoadFileSetImage(dir, image, error)) return out;
  for (LinkProblem& p : CheckFileSetLinks(image)) {
    // The title and submitter files are only read, and their base numbers are
    // reported at opening already: a merge cannot make them worse.
    if (p.area == LinkProblem::Area::FileSet &&
        (p.text.rfind("REPTITL2.DAT", 0) == 0 || p.text.rfind("NAMADD2.DAT", 0) == 0))
      continue;
    out.push_back(std::move(p));
  }
  return out;
}

std::vector<std::string> LinkCheckLines(const std::string& dir, std::string& error) {
  std::vector<std::string> out;
  for (const LinkProblem& p : LinkCheckProblems(dir, error)) out.push_back(LinkProblemText(p));
  return out;
}

GuardChoice CheckBeforeMerge(Run& run) {
  const Settings& s = run.settings;
  RunCtlState& ctl = run.ctl;
  // Returns before the clear below, so findings left in GuardLog by an earlier Merge attempt
  // survive when the user goes on in Compare mode.
  if (s.CompareMode) return GuardChoice::Go;
  // Each new attempt starts with an empty list; otherwise the findings of the last one would be
  // logged again with it.
  ctl.GuardLog.clear();
  if (SameDatabase(s.PATH1, s.PATH2)) {
    DisplayError(run, 15, " Source #1 and Source #2 are the same files: a Merge needs two databases. ");
    return GuardChoice::BackToMenu;
  }
  if (!run.paf.HeaderMisfits.empty()) {
    Remember(run, "Header counts that do not fit their files:", run.paf.HeaderMisfits);
    // Without the merge choice Offer cannot return Go, so any misfit ends the attempt here.
    const GuardChoice c = Offer(run, " Header counts do not fit the files ", run.paf.HeaderMisfits, false);
    if (c != GuardChoice::Go) return c;
  }
  struct Side {
    const std::string* dir;
    const char* name;
  } sides[] = {{&s.PATH1, "Source #1"}, {&s.PATH2, "Source #2"}};
  MergeState& merge = run.merge;
  merge.DamagedIndiv2.clear();
  merge.DamagedMarr2.clear();
  // Source #1 comes first, and a refusal there returns before Source #2 is checked, leaving both
  // damaged sets empty.
  for (const Side& side : sides) {
    std::string error;
    const std::vector<LinkProblem> problems = LinkCheckProblems(ResolveDosPath(*side.dir).string(), error);
    std::vector<std::string> found;
    for (const LinkProblem& p : problems) {
      found.push_back(LinkProblemText(p));
      // What Source #2 would hand over damaged is kept back from the merge.
      if (side.dir == &s.PATH2 && p.record > 0 && p.record <= 32767) {
        if (p.area == LinkProblem::Area::Indiv) merge.DamagedIndiv2.insert(static_cast<int16_t>(p.record));
        if (p.area == LinkProblem::Area::Marr) merge.DamagedMarr2.insert(static_cast<int16_t>(p.record));
      }
    }
    // A file set that cannot be read gives an error but no problems; adding the error as a finding
    // keeps such a set from passing as sound.
    if (!error.empty()) found.push_back(error);
    if (found.empty()) continue;
    const std::vector<std::string> heads = NameOrderHeads(problems, side.dir == &s.PATH1);
    Remember(run,
             std::string("The link check found") +
                 NumText(static_cast<int16_t>(std::min<size_t>(found.size(), 32767))) + " problems in " + side.name +
                 " (" + *side.dir + "):",
             found, heads);
    const GuardChoice c = Offer(run, std::string(" ") + side.name + " is damaged ", found, true, heads);
    if (c != GuardChoice::Go) return c;
    ctl.GuardLog.push_back(std::string("The user chose to merge with the damaged ") + side.name + "." +
                           (side.dir == &s.PATH2 ? " Its damaged individuals and families are not copied." : ""));
  }
  return GuardChoice::Go;
}

// Needs an open log. It empties GuardLog, so a second call writes nothing; the blank line follows
// only if there were notes.
void LogGuardNotes(Run& run) {
  for (const std::string& l : run.ctl.GuardLog) LogLine(run, l);
  if (!run.ctl.GuardLog.empty()) LogLine(run);
  run.ctl.GuardLog.clear();
}

}  // namespace kl
