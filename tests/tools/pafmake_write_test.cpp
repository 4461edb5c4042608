// pafmake's bounded read of the GEDCOM file and its all-or-nothing write of the six
// files into a folder that may hold an older set.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "pafmake/convert.h"
#include "support/files.h"
#include "support/programs.h"
#include "support/temp_dir.h"

namespace kl::test {
namespace {

namespace fs = std::filesystem;

TEST(ReadGedcomFile, RefusesMoreThanTheLimitAndReadsUpToIt) {
  TempDir d;
  WriteText(d / "at.ged", std::string(1000, 'x'));
  WriteText(d / "over.ged", std::string(1001, 'x'));
  fs::create_directory(d / "folder.ged");
  const struct {
    std::string path;
    ged::ReadStatus want;
  } cases[] = {
      {d / "at.ged", ged::ReadStatus::Ok},           {d / "over.ged", ged::ReadStatus::TooLarge},
      {"/dev/zero", ged::ReadStatus::TooLarge},  // no size to look at: read up to the limit
      {d / "missing.ged", ged::ReadStatus::Missing}, {d / "folder.ged", ged::ReadStatus::Unreadable},
  };
  for (const auto& c : cases) {
    std::string text, error;
    EXPECT_EQ(ged::ReadGedcomFile(c.path, text, error, 1000), c.want) << c.path;
    if (c.want == ged::ReadStatus::Ok) {
      EXPECT_EQ(text.size(), 1000u);
    } else {
      EXPECT_TRUE(text.empty()) << c.path;
      EXPECT_NE(error.find(c.path), std::string::npos) << error;
    }
  }
}

TEST(Pafmake, AnEndlessInputIsRefusedWithItsLimitNotAnAbort) {
  TempDir d;
  const test::ToolRun r = RunTool("pafmake", {"/dev/zero", d.path().string()});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("/dev/zero: more than the 64 MiB"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("nothing written"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::is_empty(d.path()));
}

// A folder with an old set (one file in other letter case, one file of the user's),
// and the new set to write over it.
class WriteFileSet : public ::testing::Test {
 protected:
  WriteFileSet() {
    dir_ = scratch_.path() / "tree";
    fs::create_directory(dir_);
    for (int i = 0; i < 6; ++i) {
      std::string name = ged::kFileNames[i];
      if (i == 0) name = "indiv2.dat";
      WriteText((dir_ / name).string(), "old " + name);
      oldNames_.push_back(name);
    }
    WriteText((dir_ / "notes.txt").string(), "mine");
    set_.indiv = bytes("new indiv");
    set_.marr = bytes("new marr");
    set_.names = bytes("new names");
    set_.notes = bytes("new notes");
    set_.title = bytes("new title");
    set_.submitter = bytes("new submitter");
  }
  static std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }
  // Every entry of the scratch folder (the tree and anything beside it), with contents.
  std::map<std::string, std::string> everything() const {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(scratch_.path()))
      out[fs::relative(e.path(), scratch_.path()).string()] = e.is_regular_file() ? ReadText(e.path().string()) : "";
    return out;
  }
  // A rename step that fails at call number failAt (from 0), and also at failToo.
  ged::RenameStep failing(int failAt, int failToo = -1) {
    return [this, failAt, failToo](const fs::path& a, const fs::path& b, std::error_code& ec) {
      const int n = calls_++;
      if (n == failAt || n == failToo) ec = std::make_error_code(std::errc::permission_denied);
      else fs::rename(a, b, ec);
    };
  }

  TempDir scratch_;
  fs::path dir_;
  std::vector<std::string> oldNames_;
  ged::FileSet set_;
  int calls_ = 0;
};

TEST_F(WriteFileSet, ReplacesTheOldSetWholeAndLeavesNothingElse) {
  std::string error;
  ASSERT_TRUE(ged::WriteFileSet(dir_, set_, error)) << error;
  std::map<std::string, std::string> want = {{"tree", ""}, {"tree/notes.txt", "mine"}};
  // The lower-case old file is replaced under its own name, not doubled.
  const char* contents[] = {"new indiv", "new marr", "new names", "new notes", "new title", "new submitter"};
  for (int i = 0; i < 6; ++i) want["tree/" + oldNames_[i]] = contents[i];
  EXPECT_EQ(everything(), want);
}

// Twelve renames: each old file aside, then its new one in. Whichever fails, the
// folder holds the old set exactly and no staging folder is left.
TEST_F(WriteFileSet, ARenameFailingPartWayPutsTheOldSetBack) {
  const auto before = everything();
  for (int failAt = 0; failAt < 12; ++failAt) {
    calls_ = 0;
    std::string error;
    EXPECT_FALSE(ged::WriteFileSet(dir_, set_, error, failing(failAt))) << failAt;
    EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
    EXPECT_EQ(everything(), before) << "rename " << failAt << " failed";
  }
}

TEST_F(WriteFileSet, OldFilesThatCannotBePutBackAreKeptAndNamed) {
  std::string error;
  // The new INDIV2 is in (renames 0, 1), MARR2's old file aside (2), its new one fails
  // (3); putting MARR2's old file back fails too (4).
  EXPECT_FALSE(ged::WriteFileSet(dir_, set_, error, failing(3, 4)));
  EXPECT_NE(error.find("could not all be put back"), std::string::npos) << error;
  bool kept = false;
  for (const auto& [path, text] : everything())
    if (path.find("/old/MARR2.DAT") != std::string::npos) kept = text == "old MARR2.DAT";
  EXPECT_TRUE(kept) << error;
}

TEST_F(WriteFileSet, AnEmptyFolderGetsTheSet) {
  fs::remove_all(dir_);
  fs::create_directory(dir_);
  std::string error;
  ASSERT_TRUE(ged::WriteFileSet(dir_, set_, error)) << error;
  EXPECT_EQ(ReadText((dir_ / "NOTES2.DAT").string()), "new notes");
  EXPECT_EQ(everything().size(), 7u);  // the folder and its six files
}

}  // namespace
}  // namespace kl::test
