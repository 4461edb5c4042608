#include "runctl/ged_source.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>
#include <vector>

#include "core/program_end.h"
#include "core/run.h"
#include "paf/files.h"
#include "pafmake/convert.h"
#include "platform/cp437.h"
#include "platform/fs.h"
#include "platform/text.h"
#include "runctl/paths.h"
#include "ui/windows.h"

namespace fs = std::filesystem;

namespace kl {

namespace {

// Messages a window shows before it says how many more there are.
constexpr size_t kShownMessages = 12;
// Messages of each kind written to the log, and printed when the program ends.
constexpr size_t kLoggedMessages = 50;

std::string_view WithoutSeparator(std::string_view p) {
  while (!p.empty() && IsPathSeparator(p.back())) p.remove_suffix(1);
  return p;
}

bool SamePath2(const std::string& a, const std::string& b) {
  return UpperAscii(HostPath(WithoutSeparator(a))) == UpperAscii(HostPath(WithoutSeparator(b)));
}

// The converter's messages carry the file's own words in UTF-8; screen and log take PC bytes.
std::vector<std::string> PcLines(const std::vector<std::string>& msgs, size_t most) {
  std::vector<std::string> out;
  for (size_t i = 0; i < msgs.size() && i < most; ++i) out.push_back(utf8ToCp437(msgs[i]));
  return out;
}

std::vector<std::string> WindowLines(std::string heading, const std::vector<std::string>& msgs, std::string more) {
  std::vector<std::string> lines{" " + std::move(heading) + " ", ""};
  for (const std::string& m : PcLines(msgs, kShownMessages)) lines.push_back(" " + m + " ");
  if (msgs.size() > kShownMessages)
    lines.push_back(" ... and " + std::to_string(msgs.size() - kShownMessages) + " more " + more + " ");
  return lines;
}

bool IsConvertedFolder(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / kGedSourceMarker, ec);
}

void RemoveConvertedFolder(const std::string& dir) noexcept {
  std::error_code ec;
  // Only a folder this program made, known by its marker: never a folder the user typed.
  if (IsConvertedFolder(dir)) fs::remove_all(dir, ec);
}

// A new private folder under the system's temporary folder.
bool MakeConversionFolder(fs::path& dir, std::string& why) {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) {
    why = "no temporary folder: " + ec.message();
    return false;
  }
  std::random_device rd;
  std::mt19937_64 gen((static_cast<uint64_t>(rd()) << 32) ^ rd());
  for (int attempt = 0; attempt < 50; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "kinloom-ged-%08llx", static_cast<unsigned long long>(gen() & 0xffffffffu));
    const fs::path d = base / name;
    if (fs::create_directory(d, ec)) {
      fs::permissions(d, fs::perms::owner_all, fs::perm_options::replace, ec);
      dir = d;
      return true;
    }
    if (ec) break;
  }
  why = "cannot make a folder in " + base.string() + (ec ? ": " + ec.message() : std::string());
  return false;
}

// Errors in the file, or a set that cannot be written: shown, then the end of the
// program; nothing of the run has been written yet.
[[noreturn]] void RefuseGedcom(Run& run, const std::string& file, const std::vector<std::string>& msgs,
                               const std::string& heading) {
  std::vector<std::string> lines = WindowLines(heading, msgs, "(all printed when Kinloom ends)");
  lines.insert(lines.end(), {"", " Nothing was written. Kinloom ends; correct the file and start it again. "});
  DisplayWindow(run, 4, " GEDCOM file not used ", lines, " Press a key ", 1);
  std::string reason = heading;
  for (size_t i = 0; i < msgs.size() && i < kLoggedMessages; ++i) reason += "\n" + msgs[i];
  if (msgs.size() > kLoggedMessages) reason += "\n" + std::to_string(msgs.size() - kLoggedMessages) + " more errors";
  reason += "\nNothing was written. Correct " + file + " and start Kinloom again.";
  throw ProgramEnd{kExitError, reason};
}

void ConvertGedcomSource2(Run& run) {
  Settings& s = run.settings;
  RunCtlState& ctl = run.ctl;
  std::error_code ec;
  // Named in full in the log and in the folder's marker, which a restart may read elsewhere.
  const fs::path gedPath = fs::absolute(ResolveDosPath(WithoutSeparator(s.PATH2)), ec);
  const std::string shortName = gedPath.filename().string();

  DisplayWindow(run, 10, " Please Wait ", {" Converting the GEDCOM file " + shortName + " "}, "", 0);
  run.console.present();  // seen while the file is read
  std::string text, readError;
  const ged::ReadStatus read = ged::ReadGedcomFile(gedPath.string(), text, readError);
  ged::Diagnostics diag(shortName);
  ged::FileSet set;
  if (read == ged::ReadStatus::Ok) set = ged::ConvertGedcom(text, diag);
  RestoreScreen(run);
  if (read != ged::ReadStatus::Ok) RefuseGedcom(run, gedPath.string(), {readError}, "The GEDCOM file cannot be used:");
  if (diag.failed())
    RefuseGedcom(run, gedPath.string(), diag.errors(),
                 "The GEDCOM file " + shortName + " has " + std::to_string(diag.errors().size()) +
                     (diag.errors().size() == 1 ? " error:" : " errors:"));

  fs::path dir;
  std::string why;
  if (!MakeConversionFolder(dir, why) || !ged::WriteFileSet(dir, set, why)) {
    if (!dir.empty()) fs::remove_all(dir, ec);
    RefuseGedcom(run, gedPath.string(), {why}, "The converted files cannot be written:");
  }
  {
    std::ofstream marker(dir / kGedSourceMarker, std::ios::binary);
    marker << gedPath.string() << "\r\n";
  }
  // Source #2 is only read: its converted files say so too.
  for (const auto& entry : fs::directory_iterator(dir, ec))
    fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::replace, ec);

  ctl.GedSourceDirs.push_back(dir.string());
  ctl.GedSourceFile = s.PATH2;
  s.PATH2 = NormaliseMenuPath(dir.string() + "/");
  ctl.GedSourcePath = s.PATH2;

  std::vector<std::string> warnings = diag.warnings(10);
  ctl.GedSourceLog = {"Source #2 is the GEDCOM file " + gedPath.string() + ", converted to " + dir.string() +
                      (warnings.empty() ? "." : "; the conversion's warnings:")};
  for (const std::string& w : PcLines(warnings, warnings.size())) ctl.GedSourceLog.push_back("  " + w);
  if (!warnings.empty()) {
    const size_t n = diag.warningCount();
    DisplayWindow(run, 4, " GEDCOM file converted ",
                  WindowLines(std::to_string(n) + (n == 1 ? " warning" : " warnings") + " in " + shortName +
                                  " (also in the log):",
                              warnings, "(also in the log)"),
                  " Press a key ", 1);
  }
}

}  // namespace

bool NamesGedcomFile(std::string_view path2) {
  const std::string_view p = WithoutSeparator(path2);
  if (p.size() < 4 || !SameIgnoringCase(p.substr(p.size() - 4), ".GED")) return false;
  std::error_code ec;
  return fs::is_regular_file(ResolveDosPath(p), ec);
}

void UseGedcomSource2(Run& run) {
  Settings& s = run.settings;
  RunCtlState& ctl = run.ctl;
  if (!ctl.GedSourcePath.empty()) {
    if (s.PATH2 == ctl.GedSourcePath) return;
    // PATH2 put back to the file just converted: the same folder serves.
    if (SamePath2(s.PATH2, ctl.GedSourceFile)) {
      s.PATH2 = ctl.GedSourcePath;
      return;
    }
  }
  if (ctl.RestartRequested) {
    const fs::path dir = ResolveDosPath(WithoutSeparator(s.PATH2));
    if (IsConvertedFolder(dir)) {
      // The folder a stopped run kept for this restart: it goes once this run completes.
      if (std::find(ctl.GedSourceDirs.begin(), ctl.GedSourceDirs.end(), dir.string()) == ctl.GedSourceDirs.end())
        ctl.GedSourceDirs.push_back(dir.string());
      std::ifstream marker(dir / kGedSourceMarker, std::ios::binary);
      std::string from;
      std::getline(marker, from);
      while (!from.empty() && from.back() == '\r') from.pop_back();
      ctl.GedSourceFile = from;
      ctl.GedSourcePath = s.PATH2;
      ctl.GedSourceLog = {"Source #2 is the GEDCOM file " + from + ", converted before the stop to " + dir.string() +
                          "."};
      return;
    }
  }
  if (NamesGedcomFile(s.PATH2)) ConvertGedcomSource2(run);
}

void NoteGedcomSource2ForLog(Run& run) {
  RunCtlState& ctl = run.ctl;
  ctl.GuardLog.insert(ctl.GuardLog.begin(), ctl.GedSourceLog.begin(), ctl.GedSourceLog.end());
  ctl.GedSourceLog.clear();
}

void RemoveUnneededGedcomSets(Run& run) noexcept {
  RunCtlState& ctl = run.ctl;
  if (ctl.GedSourceDirs.empty()) return;
  try {
    CloseDataFiles(run);  // they may be open on the converted set
    const std::string keep =
        ctl.RestartWritten ? ResolveDosPath(WithoutSeparator(run.settings.PATH2)).string() : std::string();
    for (const std::string& dir : ctl.GedSourceDirs)
      if (dir != keep) RemoveConvertedFolder(dir);
    ctl.GedSourceDirs.clear();
  } catch (...) {
    // Called while the program ends: a folder left behind must not replace the reason.
  }
}

}  // namespace kl
