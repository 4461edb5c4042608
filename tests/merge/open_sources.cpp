/*
 * Prepares two PAF file sets for the merge tests and reads a set back from disk so that its
 * records and links can be checked. The data files are opened first, because the name
 * cross-reference reads through them; the match tables come last. Opening can change the first
 * set: Source #2 names it lacks are written into its name file and tree.
 */
#include "open_sources.h"

#include <gtest/gtest.h>

#include "match/match_tables.h"
#include "paf/files.h"
#include "paf/names.h"
#include "support/file_sets.h"

namespace kl::test {

namespace {

// The start-up name cross-reference as the run control does it: every Source #2
// name found in the Source #1 name tree or added to it and linked in.
void CrossReferenceNames(Run& run) {
  PafState& p = run.paf;
  CreateNameTables(run);
  const size_t room = static_cast<size_t>(run.settings.MaxNameSize) + 1;
  // Copies of the tree's links by name number, which must follow every link written to the file,
  // since later searches use them.
  std::vector<int16_t> less(room, 0), greater(room, 0);
  for (int16_t i = 1; i <= p.NumNames1; ++i) {
    std::string text;
    RdName(run, kNames1, i, less[static_cast<size_t>(i)], text, greater[static_cast<size_t>(i)]);
    StoreNameText(run, i, text);
  }
  // Names added here are searched too, so a repeated text reuses the number.
  for (int16_t i = 1; i <= p.NumNames2; ++i) {
    int16_t l = 0, g = 0;
    std::string text;
    RdName(run, kNames2, i, l, text, g);
    const NameSearch s = SearchNameTree(p.NameTable, less, greater, p.NumNames1, text);
    ASSERT_FALSE(s.damaged);
    if (s.found > 0) {
      p.NameCross[static_cast<size_t>(i)] = s.found;
      continue;
    }
    const int16_t n = ++p.NumNames1;
    ASSERT_LT(static_cast<size_t>(n), room);
    StoreNameText(run, n, text);
    WriteName(run, kNames1, n, 0, text, 0);
    WriteFile(run, kNames1, p.NumNames1, p.FirstDeleted[kNames1]);
    p.NameCross[static_cast<size_t>(i)] = n;
    // Without a parent the new name is the root and nothing links to it. Otherwise the parent is
    // read again, so that its text and other link survive the rewrite.
    if (s.parent > 0) {
      int16_t pl = 0, pg = 0;
      std::string pt;
      RdName(run, kNames1, s.parent, pl, pt, pg);
      (s.onLess ? pl : pg) = n;
      (s.onLess ? less : greater)[static_cast<size_t>(s.parent)] = n;
      WriteName(run, kNames1, s.parent, pl, pt, pg);
    }
  }
}

}  // namespace

void OpenSources(Run& run, const std::string& dir1, const std::string& dir2) {
  OpenDataFileSets(run, dir1, dir2);
  int16_t extra = 0, baseRin = 0, baseMrin = 0;
  std::string l1, l2, l3, l4, l5;
  run.paf.Title1 = ReadReportTitle(run, dir1, extra, baseRin, baseMrin);
  run.paf.Title2 = ReadReportTitle(run, dir2, extra, baseRin, baseMrin);
  run.paf.Submitter1 = ReadSubmitter(run, dir1, l1, l2, l3, l4, l5);
  run.paf.Submitter2 = ReadSubmitter(run, dir2, l1, l2, l3, l4, l5);
  CrossReferenceNames(run);
  AllocateMatchTables(run);
}

FileSetImage ImageOf(const std::string& dir) {
  FileSetImage img;
  std::string error;
  EXPECT_TRUE(LoadFileSetImage(dir, img, error)) << error;
  return img;
}

std::vector<std::string> LinkProblems(const std::string& dir) {
  FileSetImage image;
  std::string error;
  // A failed load becomes an entry, so it cannot pass for a consistent set.
  if (!LoadFileSetImage(dir, image, error)) return {"cannot load: " + error};
  std::vector<std::string> out;
  for (const LinkProblem& p : CheckFileSetLinks(image)) out.push_back(LinkProblemText(p));
  return out;
}

}  // namespace kl::test
