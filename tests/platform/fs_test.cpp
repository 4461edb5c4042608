/*
 * Checks path lookup that ignores letter case, and the file helpers and RecordFile that rely on
 * it, on real files in a temporary directory. The fixture's write and read use exact names and the
 * standard library, so they set up and inspect files without the code under test. A typical test
 * writes a file in one spelling, asks for it in another, and compares the result or the bytes on
 * disk. Some tests change the working directory of the whole process and put it back at the end,
 * so they must not share a process with tests running at the same time.
 */
#include "platform/fs.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace kl {
namespace {

namespace stdfs = std::filesystem;

class FsTest : public testing::Test {
 protected:
  // root_ ends in a slash because the tests append relative names to it directly.
  void SetUp() override { root_ = dir_.string() + "/"; }
  // Creates missing parent folders and replaces earlier contents. The stream is a temporary that
  // closes at the end of its statement, so the bytes are in the file when write returns.
  void write(const std::string& rel, const std::string& bytes) {
    stdfs::create_directories(stdfs::path(root_ + rel).parent_path());
    std::ofstream(root_ + rel, std::ios::binary) << bytes;
  }
  // A missing file reads as an empty string, so a comparison with "" does not prove that the file
  // exists.
  std::string read(const std::string& rel) {
    std::ifstream f(root_ + rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  // Must stay declared before dir_, which is initialised from it; members are initialised in order
  // of declaration.
  kl::test::TempDir tmp_{"kl_fs"};
  const stdfs::path dir_ = tmp_.path();
  std::string root_;
};

// Parts are matched one by one from the left. At the first part that does not exist the search
// ends, and the rest is returned as asked, so the result can also name a file still to be created.
TEST_F(FsTest, ResolvePathMatchesEachExistingComponentIgnoringCase) {
  write("PAF/DATA/INDIV2.DAT", "x");
  struct Case {
    std::string asked, found;
  };
  const Case cases[] = {
      {"paf/data/indiv2.dat", "PAF/DATA/INDIV2.DAT"},
      {"Paf\\Data\\Indiv2.Dat", "PAF/DATA/INDIV2.DAT"},        // backslashes read as slashes
      {"paf/data/", "PAF/DATA/"},                              // a directory prefix keeps its separator
      {"paf/data/new2.dat", "PAF/DATA/new2.dat"},              // new file: the name as given
      {"paf/tempvark/indiv2.dat", "PAF/tempvark/indiv2.dat"},  // nothing after a missing part is changed
      {"paf//data/./indiv2.dat", "PAF/DATA/./INDIV2.DAT"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolvePath(root_ + c.asked), root_ + c.found) << c.asked;
}

// Needs a file system that tells case apart, as three names differ only in case. An exact match
// wins; otherwise capitals sort before small letters, so NAME2.DAT comes before Name2.dat and
// name2.DAT, whatever order the directory lists them in.
TEST_F(FsTest, ResolvePathPrefersTheExactNameAndIsStableAmongCaseTwins) {
  write("d/Name2.dat", "a");
  write("d/NAME2.DAT", "b");
  write("d/name2.DAT", "c");
  EXPECT_EQ(ResolvePath(root_ + "d/name2.DAT"), root_ + "d/name2.DAT");
  EXPECT_EQ(ResolvePath(root_ + "d/name2.dat"), root_ + "d/NAME2.DAT");  // first in byte order
}

// The spellings found are kept for the run; files that come, go or change case while
// it runs are still found as they are now.
TEST_F(FsTest, ResolvePathFollowsFilesThatComeGoAndChangeCase) {
  stdfs::create_directories(root_ + "Data");
  auto rename = [&](const std::string& from, const std::string& to) { stdfs::rename(root_ + from, root_ + to); };
  struct Step {
    std::function<void()> change;
    std::string asked, found;
  };
  // The steps build on each other and must run in this order: each starts from the files the one
  // before left. The answer is checked after every change, so a spelling remembered from an
  // earlier step would be caught.
  const Step steps[] = {
      {[] {}, "data/indiv2.dat", "Data/indiv2.dat"},                                   // not there yet
      {[&] { write("Data/INDIV2.DAT", "x"); }, "data/indiv2.dat", "Data/INDIV2.DAT"},  // has come
      {[&] { rename("Data/INDIV2.DAT", "Data/Indiv2.Dat"); }, "data/indiv2.dat", "Data/Indiv2.Dat"},
      {[&] { rename("Data", "DATA"); }, "data/indiv2.dat", "DATA/Indiv2.Dat"},                    // a folder on the way
      {[&] { write("DATA/notes2.dat", "n"); }, "data/NOTES2.DAT", "DATA/notes2.dat"},             // beside a known one
      {[&] { stdfs::remove(root_ + "DATA/Indiv2.Dat"); }, "data/indiv2.dat", "DATA/indiv2.dat"},  // gone
      {[&] { stdfs::remove_all(root_ + "DATA"); }, "data/notes2.dat", "data/notes2.dat"},
  };
  for (const Step& st : steps) {
    st.change();
    EXPECT_EQ(ResolvePath(root_ + st.asked), root_ + st.found) << st.asked;
  }
}

// The result stays relative. The same request gives Sub/A.DAT in one folder and SUB/a.dat in the
// other, so a remembered spelling may only be used for the directory it was found in.
TEST_F(FsTest, ResolvePathOfARelativePathFollowsTheCurrentDirectory) {
  write("one/Sub/A.DAT", "1");
  write("two/SUB/a.dat", "2");
  const stdfs::path was = stdfs::current_path();
  stdfs::current_path(root_ + "one");
  EXPECT_EQ(ResolvePath("sub/a.dat"), "Sub/A.DAT");
  stdfs::current_path(root_ + "two");  // changed behind the program's back
  EXPECT_EQ(ResolvePath("sub/a.dat"), "SUB/a.dat");
  EXPECT_EQ(ResolvePath("./sub/"), "./SUB/");
  // Put back before the fixture removes the temporary directory, so that the process is not left
  // in a folder that no longer exists.
  stdfs::current_path(was);
}

// The pattern must cover the whole name: NOTES2.DAT.BAK does not match *.DAT. A question mark
// stands for exactly one character, and *.* also takes names without a dot, such as README.
TEST(MatchesPattern, DosWildcardsIgnoringCase) {
  struct Case {
    const char *name, *pattern;
    bool match;
  };
  const Case cases[] = {
      {"INDIV2.DAT", "*.DAT", true}, {"indiv2.dat", "*.DAT", true},   {"NOTES2.DAT.BAK", "*.DAT", false},
      {"README", "*.*", true},       {"A.DAT", "?.dat", true},        {"AB.DAT", "?.dat", false},
      {"MARR2.DAT", "m*2.*", true},  {"RESTART.VRK", "*.DAT", false}, {"X", "*", true},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.match) << c.name << " " << c.pattern;
}

TEST_F(FsTest, HelpersWorkThroughCaseInsensitiveNames) {
  write("SRC/INDIV2.DAT", std::string(92 * 3, 'i'));
  write("SRC/marr2.dat", "mm");
  write("SRC/VARK.DEF", "cfg");
  stdfs::create_directories(root_ + "SRC/SUB.DAT");  // a directory is not a file

  EXPECT_TRUE(FileExists(root_ + "src/indiv2.dat"));
  EXPECT_FALSE(FileExists(root_ + "src/sub.dat"));
  EXPECT_TRUE(DirectoryExists(root_ + "src/sub.dat"));
  int64_t size = 0;
  ASSERT_TRUE(FileSize(root_ + "Src/Indiv2.Dat", size));
  EXPECT_EQ(size, 92 * 3);

  std::vector<std::string> names;
  // SUB.DAT fits the pattern but is left out as a directory. The names come back as spelled on
  // disk, not as asked.
  ASSERT_TRUE(ListFiles(root_ + "src", "*.dat", names));
  EXPECT_EQ(names, (std::vector<std::string>{"INDIV2.DAT", "marr2.dat"}));

  // The trailing backslash is taken as a separator and does not become part of the name. Making
  // the folder again in another case fails, where a comparison by exact name would have made a
  // second one.
  ASSERT_TRUE(MakeDirectory(root_ + "src/TEMPVARK\\"));
  IoResult again = MakeDirectory(root_ + "src/tempvark");
  EXPECT_EQ(again.status, IoStatus::Error);
  EXPECT_EQ(again.errnum, EEXIST);

  ASSERT_TRUE(CopyFile(root_ + "src/indiv2.dat", root_ + "src/tempvark/indiv2.dat"));
  EXPECT_EQ(read("SRC/TEMPVARK/indiv2.dat"), std::string(92 * 3, 'i'));
  // The old copy is 14 bytes and the new one 2, so the copy must shorten the file. It must also go
  // into the existing marr2.dat and not make a MARR2.DAT beside it.
  write("SRC/TEMPVARK/marr2.dat", "old and longer");
  ASSERT_TRUE(CopyFile(root_ + "SRC/MARR2.DAT", root_ + "src/tempvark/MARR2.DAT"));  // over the old copy
  EXPECT_EQ(read("SRC/TEMPVARK/marr2.dat"), "mm");

  // Tried while both copies are still inside: the folder must survive with its contents, and can
  // go only after they are removed.
  EXPECT_EQ(RemoveEmptyDirectory(root_ + "src/tempvark").status, IoStatus::Error);  // not empty yet
  ASSERT_TRUE(RemoveFile(root_ + "src/tempvark/INDIV2.DAT"));
  ASSERT_TRUE(RemoveFile(root_ + "src/tempvark/marr2.DAT"));
  ASSERT_TRUE(RemoveEmptyDirectory(root_ + "src/tempvark/"));
  EXPECT_FALSE(DirectoryExists(root_ + "src/tempvark"));

  // Starts at -1 so that a call that succeeds without setting the value fails the check below.
  int64_t free = -1;
  ASSERT_TRUE(FreeDiskSpace(root_ + "src/", free));
  EXPECT_GT(free, 0);
}

// The last folder on the way decides: if it exists and only the file is missing, the status is
// NotFound with number 53, otherwise PathNotFound with 76. A file in the place of a folder counts
// as a missing path.
TEST_F(FsTest, MissingFileAndMissingPathAreToldApart) {
  write("DB/NAME2.DAT", "");
  int64_t size;
  struct Case {
    std::string path;
    IoStatus status;
    int number;
  };
  const Case cases[] = {
      {"db/notes2.dat", IoStatus::NotFound, 53},
      {"nodir/notes2.dat", IoStatus::PathNotFound, 76},
      {"db/name2.dat/x", IoStatus::PathNotFound, 76},  // a file used as a directory
  };
  for (const Case& c : cases) {
    IoResult r = FileSize(root_ + c.path, size);
    EXPECT_EQ(r.status, c.status) << c.path;
    EXPECT_EQ(ErrorNumber(r), c.number) << c.path;
    EXPECT_NE(r.message.find(c.path.substr(c.path.rfind('/') + 1)), std::string::npos) << r.message;
  }
  // A failed copy must not leave an empty target behind.
  EXPECT_EQ(CopyFile(root_ + "db/marr2.dat", root_ + "db/copy.dat").status, IoStatus::NotFound);
  EXPECT_FALSE(FileExists(root_ + "db/copy.dat"));
  // The list is emptied even when the call fails, so a caller never sees names from an earlier
  // listing.
  std::vector<std::string> names{"stale"};
  EXPECT_EQ(ListFiles(root_ + "nodir", "*.*", names).status, IoStatus::PathNotFound);
  EXPECT_TRUE(names.empty());
  EXPECT_EQ(RemoveFile(root_ + "db/none.dat").status, IoStatus::NotFound);
}

TEST_F(FsTest, ARelativeLowerCaseRequestFindsItsFileInTheWorkingDirectory) {
  write("Work/X.TXT", "");
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(root_ + "Work");
  EXPECT_TRUE(FileExists("x.txt"));
  std::filesystem::current_path(before);
}

// Reading past the end succeeds. From offset 4 of a 6-byte file, 2 bytes are read and the other 6
// of the buffer are set to zero; only the count tells them from stored zeros.
TEST_F(FsTest, RecordFileReadsBeyondTheEndAsZeroBytes) {
  write("INDIV2.DAT", "ABCDEF");
  RecordFile f;
  ASSERT_TRUE(f.open(root_ + "indiv2.dat", RecordFile::Mode::ReadOnly));
  EXPECT_EQ(f.path(), root_ + "INDIV2.DAT");
  char buf[8];
  size_t got = 99;
  ASSERT_TRUE(f.readAt(4, buf, sizeof buf, &got));
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(std::string(buf, 8), std::string("EF\0\0\0\0\0\0", 8));
  ASSERT_TRUE(f.readAt(1000, buf, sizeof buf, &got));
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(std::string(buf, 8), std::string(8, '\0'));
}

TEST_F(FsTest, RecordFileWritesInPlaceAndRefusesWhatItMayNot) {
  write("MARR2.DAT", "0123456789");
  RecordFile rw;
  ASSERT_TRUE(rw.open(root_ + "marr2.dat", RecordFile::Mode::ReadWrite));
  ASSERT_TRUE(rw.writeAt(2, "xy", 2));
  // Bytes 10 and 11 were never written; END fills 12 to 14, which makes the size 15.
  ASSERT_TRUE(rw.writeAt(12, "END", 3));  // past the end: the gap reads as zeros
  int64_t size = 0;
  ASSERT_TRUE(rw.size(size));
  EXPECT_EQ(size, 15);
  ASSERT_TRUE(rw.close());
  EXPECT_EQ(read("MARR2.DAT"), std::string("01xy456789\0\0END", 15));

  // The database that is only compared can never be written.
  RecordFile ro;
  ASSERT_TRUE(ro.open(root_ + "MARR2.DAT", RecordFile::Mode::ReadOnly));
  IoResult w = ro.writeAt(0, "!", 1);
  EXPECT_EQ(w.status, IoStatus::Error);
  EXPECT_NE(w.errnum, 0);
  EXPECT_EQ(read("MARR2.DAT")[0], '0');

  // Missing files: ReadOnly and ReadWrite refuse, CreateIfMissing makes it under the name asked.
  RecordFile f;
  EXPECT_EQ(f.open(root_ + "notes2.dat", RecordFile::Mode::ReadOnly).status, IoStatus::NotFound);
  EXPECT_EQ(f.open(root_ + "notes2.dat", RecordFile::Mode::ReadWrite).status, IoStatus::NotFound);
  EXPECT_FALSE(stdfs::exists(root_ + "notes2.dat"));
  // CreateIfMissing makes the file only, not a missing folder above it.
  EXPECT_EQ(f.open(root_ + "gone/notes2.dat", RecordFile::Mode::CreateIfMissing).status, IoStatus::PathNotFound);
  ASSERT_TRUE(f.open(root_ + "notes2.dat", RecordFile::Mode::CreateIfMissing));
  EXPECT_TRUE(stdfs::exists(root_ + "notes2.dat"));
  // A negative offset is refused even when no bytes are asked for.
  EXPECT_FALSE(f.readAt(-1, nullptr, 0).ok());
  ASSERT_TRUE(f.close());
  EXPECT_FALSE(f.writeAt(0, "x", 1).ok());  // closed
  EXPECT_TRUE(f.close());                   // closing twice is harmless
}

// Every write to this device fails for lack of space. The error has to come from writeAt itself
// and not first from close, or a caller would take the record as stored.
TEST_F(FsTest, RecordFileReportsAFullDiskAsAnError) {
  if (!stdfs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  RecordFile f;
  ASSERT_TRUE(f.open("/dev/full", RecordFile::Mode::ReadWrite));
  IoResult r = f.writeAt(0, "record", 6);
  EXPECT_EQ(r.status, IoStatus::Error);
  EXPECT_EQ(ErrorNumber(r), 61);
}

}  // namespace
}  // namespace kl
