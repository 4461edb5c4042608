/*
 * Finds settings that a run cannot work with and shows the user lines to write instead, and makes
 * a new configuration for two given databases. WriteNewConfig leads the second job: it reads the
 * record counts of both folders, turns them into settings and then into lines with remarks, and
 * opens the file last, so a refusal before that leaves nothing behind. Both jobs draw on the same
 * default sizes, so the advice agrees with the file made.
 */
#include "runctl/new_config.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

#include "core/program_end.h"
#include "core/run.h"
#include "paf/records.h"
#include "platform/fs.h"
#include "platform/text.h"
#include "runctl/config.h"
#include "runctl/paths.h"
#include "runctl/traversal.h"
#include "ui/windows.h"

namespace kl {

namespace fs = std::filesystem;

namespace {

// The values the shipped configuration works with; also what a missing one should be.
constexpr int16_t kNameSize = 8000, kIndivSize = 8000, kMarrSize = 4000;
constexpr int16_t kNoteLines = 200, kHelpLines = 200, kMarriagesPerIndiv = 20, kChildrenWithMarriage = 30,
                  kNoteRecsPerIndiv = 40;

// Room for every record of both databases together (a merge may add all of Source #2),
// and never less than the shipped sizes.
int16_t tableSize(int a, int b, int16_t least) {
  // The sum is made in int, so it cannot wrap before the clamp. For names, 5000 and 4000 give
  // 9100; 300 and 200 give 600, raised to 8000; 20000 and 15000 are cut to 32767, the most an
  // int16_t holds.
  return static_cast<int16_t>(std::clamp(a + b + 100, static_cast<int>(least), 32767));
}

std::string withSeparator(std::string dir) {
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

// Each entry has the form of a configuration line, KEY = value, with words in place of the value
// where only the user can know it. An empty result means that no check failed.
std::vector<std::string> UnworkableSettings(const Settings& s) {
  std::vector<std::string> out;
  auto number = [&](const char* key, int16_t value, int16_t write) {
    if (value <= 0) out.push_back(std::string(key) + " = " + std::to_string(write));
  };
  auto text = [&](const char* key, const std::string& value, const char* write) {
    if (Trim(value).empty()) out.push_back(std::string(key) + " = " + write);
  };
  text("PATH1$", s.PATH1, "the folder of Source #1");
  text("PATH2$", s.PATH2, "the folder of Source #2");
  text("LOG FILE", s.LogFile, "COMPARE.LOG");
  text("SAVE FOR RESTART FILE NAME", s.RestartFile, "RESTART.VRK");
  number("SOURCE#1 FIRST RIN #", s.StartRin1, 1);
  number("SOURCE#2 FIRST RIN #", s.StartRin2, 1);
  const SearchLine line = LineOfSearch(s.Dirct);
  if (line == SearchLine::Unknown || line == SearchLine::Multiple)
    out.push_back("LINES TO COMPARE = Ancestors (or Descendants, or Back)");
  number("MAX NAME SIZE", s.MaxNameSize, kNameSize);
  number("MAX INDIVIDUAL SIZE", s.MaxIndivSize, kIndivSize);
  number("MAX MARRIAGE SIZE", s.MaxMarrSize, kMarrSize);
  number("NUMBER OF NOTE LINES", s.NoteLines, kNoteLines);
  number("NUMBER OF HELP LINES", s.HelpLines, kHelpLines);
  number("NUMBER OF MARRIAGES PER INDIVIDUAL", s.MarriagesPerIndiv, kMarriagesPerIndiv);
  number("NUMBER OF CHILDREN WITH MARRIAGE", s.ChildrenWithMarriage, kChildrenWithMarriage);
  number("NUMBER OF NOTE RECORDS PER INDIVIDUAL", s.NoteRecsPerIndiv, kNoteRecsPerIndiv);
  return out;
}

void ReportUnworkableSettings(Run& run) {
  const std::vector<std::string> missing = UnworkableSettings(run.settings);
  if (missing.empty()) return;
  // The folder is dropped and the name cut at 20 characters, so that a long path cannot stretch
  // the first line of the window.
  const std::string file = fs::path(HostPath(run.ctl.DefaultFile)).filename().string().substr(0, 20);
  std::vector<std::string> lines = {" These settings are missing from " + file + " (or 0 or empty), ",
                                    " and Kinloom cannot work without them.  Write: "};
  // From row 2 the window holds 19 lines of text above the key legends.
  const size_t room = 19 - lines.size() - 2;
  // Two lines above and two below leave 19 - 2 - 2 = 15 rows, and UnworkableSettings makes 15
  // checks, so its findings just fit. One more check there can bring in the "and more" line, which
  // takes a row of its own.
  for (size_t i = 0; i < missing.size() && i < room; ++i) lines.push_back("   " + missing[i] + " ");
  if (missing.size() > room) lines.push_back("   ... and " + std::to_string(missing.size() - room) + " more ");
  lines.push_back("");
  lines.push_back(" Menu E edits the file; kinloom --new-config DIR1 DIR2 writes one. ");
  DisplayWindow(run, 2, " Settings missing ", lines, " Press a key ", 1);
}

// On false, Why tells the reason and Counts may be filled only in part, so use the counts only
// after true.
bool ReadDatabaseCounts(const std::string& dir, DatabaseCounts& counts, std::string& why) {
  std::error_code ec;
  const std::string base = withSeparator(ResolvePath(dir));
  if (!fs::is_directory(base, ec)) {
    why = "the folder " + dir + " does not exist";
    return false;
  }
  auto count = [&](const char* name, int16_t& n) {
    std::ifstream in(ResolvePath(base + name), std::ios::binary);
    if (!in) return false;
    // Zeroed first, so that a file shorter than 21 bytes is decoded with zeros for the rest; only
    // a file that cannot be opened counts as missing.
    std::vector<uint8_t> rec0(21, 0);
    in.read(reinterpret_cast<char*>(rec0.data()), static_cast<std::streamsize>(rec0.size()));
    n = DecodeHeader(rec0).RecordCount;
    return true;
  };
  if (!count("indiv2.dat", counts.indivs) || !count("marr2.dat", counts.marrs) || !count("name2.dat", counts.names)) {
    why = "the folder " + dir +
          " holds no PAF 2.x data files (INDIV2.DAT, MARR2.DAT, NAME2.DAT); pafmake makes them "
          "from a GEDCOM file";
    return false;
  }
  // Only the individuals must be there: a database with no marriages or no names passes.
  if (counts.indivs <= 0) {
    why = "the database in " + dir + " holds no individuals";
    return false;
  }
  return true;
}

Settings NewConfigSettings(const std::string& dir1, const std::string& dir2, const DatabaseCounts& c1,
                           const DatabaseCounts& c2) {
  Settings s;
  s.PATH1 = withSeparator(dir1);
  s.PATH2 = withSeparator(dir2);
  s.LogFile = "COMPARE.LOG";
  s.RestartFile = "RESTART.VRK";
  s.StartRin1 = 1;
  s.StartRin2 = 1;
  s.Dirct = "Ancestors";
  // CrossRefNames ends the program when the names of Source #1 plus those added from Source #2
  // exceed this size. If none match, that is the full sum, which is why both counts go in.
  s.MaxNameSize = tableSize(c1.names, c2.names, kNameSize);
  s.MaxIndivSize = tableSize(c1.indivs, c2.indivs, kIndivSize);
  s.MaxMarrSize = tableSize(c1.marrs, c2.marrs, kMarrSize);
  s.NoteLines = kNoteLines;
  s.HelpLines = kHelpLines;
  s.MarriagesPerIndiv = kMarriagesPerIndiv;
  s.ChildrenWithMarriage = kChildrenWithMarriage;
  s.NoteRecsPerIndiv = kNoteRecsPerIndiv;
  s.CompareMode = 1;  // the first run only reports
  s.DocInNotes = 1;
  s.CompareNotes = 1;
  s.UseMouse = 1;
  s.PairIdentical = 1;  // as the shipped configuration: identical undated people are not asked about
  return s;
}

std::vector<std::string> NewConfigLines(const Settings& s) {
  // Remarks (lines without an equals sign) before the keys they explain.
  const std::map<std::string, std::vector<std::string>> remarks = {
      {"PATH1$",
       {"Kinloom configuration, made by kinloom --new-config.  Lines without an equals",
        "sign are remarks; keys may be written in any case, but the blanks inside count.", "",
        "Where the two databases are: Source #1 is kept and changed, Source #2 is read."}},
      {"LOG FILE", {"The log of the run: NUL, PRN or a file name."}},
      {"VETCK PATH", {"Folder of the data-check program vetck; empty: the one installed with Kinloom."}},
      {"SOURCE#1 FIRST RIN #", {"", "The person in each database where the comparison starts."}},
      {"MAX NAME SIZE", {"", "Table sizes: room for every record of both databases together."}},
      {"DOCDEBUG", {"", "Switches, Y for yes (only Y counts)."}},
      {"COMPARE / MERGE",
       {"Y: Compare mode, the run works on copies and only reports.  Run it first,",
        "read the log, then set N (Merge) to change Source #1."}},
      {"LINES TO COMPARE", {"The lines followed: Ancestors, Descendants or Back."}},
      {"PAIR IDENTICAL RECORDS",
       {"Y: the one candidate equal in names, sex, every date and place is paired", "without asking."}},
      {"BACKGROUND",
       {"", "Colours: black blue green cyan red magenta brown white grey yellow,",
        "light blue, light green, light cyan, light red, light magenta, bright white."}},
  };
  std::vector<std::string> out;
  for (const std::string& line : SettingsBlockLines(s, s.StartRin1, s.StartRin2, s.Dirct, s.VetckPath, s.RestartFile)) {
    // The key is the text before the first " =" and must equal a key of the map exactly, blanks
    // included; remarks whose key never comes up are left out.
    const std::string key = line.substr(0, line.find(" ="));
    // Remarks go in ahead of their setting. They must hold no equals sign, since that is what
    // tells a remark from a setting in this file.
    if (auto it = remarks.find(key); it != remarks.end()) out.insert(out.end(), it->second.begin(), it->second.end());
    out.push_back(line);
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

int WriteNewConfig(std::string_view dir1, std::string_view dir2, std::string_view file, std::string& message) {
  std::error_code ec;
  DatabaseCounts c1, c2;
  std::string why;
  if (!ReadDatabaseCounts(std::string(dir1), c1, why) || !ReadDatabaseCounts(std::string(dir2), c2, why)) {
    message = "kinloom: " + why;
    return kExitError;
  }
  const fs::path target = file.empty() ? fs::path("VARK.DEF") : fs::path(std::string(file));
  // Tested before the file is opened, since opening it with trunc would empty it.
  if (fs::exists(ResolvePath(target.string()), ec)) {
    message = "kinloom: " + target.string() +
              " exists already and is left as it is; name another file: "
              "kinloom --new-config DIR1 DIR2 FILE";
    return kExitError;
  }
  auto absolute = [](std::string_view d) {
    // A relative path would hold only for the folder the command was run in. From /data/run,
    // "../a" becomes "/data/a", and NewConfigSettings adds the final slash.
    return fs::absolute(fs::path(ResolvePath(std::string(d)))).lexically_normal().string();
  };
  const Settings s = NewConfigSettings(absolute(dir1), absolute(dir2), c1, c2);
  {
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    for (const std::string& line : NewConfigLines(s)) out << line << '\n';
    // Closing flushes what is still buffered, so a full disk shows in the state tested next; left
    // to the destructor, the failure would pass unseen.
    out.close();
    if (!out) {
      // A half-written file left here would make the next try stop at the test for an existing
      // file.
      fs::remove(target, ec);
      message = "kinloom: " + target.string() + " could not be written";
      return kExitError;
    }
  }
  // The command with a file name is given only when one was passed; the default VARK.DEF gets the
  // plain start.
  message = "Wrote " + target.string() + " for Source #1 " + s.PATH1 + " (" + std::to_string(c1.indivs) +
            " individuals) and Source #2 " + s.PATH2 + " (" + std::to_string(c2.indivs) +
            " individuals).\nIt starts in Compare mode; start kinloom in this folder" +
            (file.empty() ? "" : " with: kinloom " + target.string()) + ".";
  return kExitDone;
}

}  // namespace kl
