#include "runctl/config.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/run.h"
#include "platform/text.h"
#include "report/format.h"
#include "runctl/paths.h"
#include "runctl/work_copies.h"
#include "ui/dialogs.h"
#include "ui/help.h"
#include "ui/note_editor.h"
#include "ui/text_file.h"
#include "ui/windows.h"

namespace kl {

const std::array<std::string_view, 16> ColorNames = {
    "black", "blue",       "green",       "cyan",       "red",       "magenta",       "brown",  "white",
    "grey",  "light blue", "light green", "light cyan", "light red", "light magenta", "yellow", "bright white"};

namespace {

// The blanks of a configuration line: tabs count as well.
constexpr std::string_view kBlanks = " \t";

enum class Type { Number, Flag, Text, UpperText, Colour, Blank, End };

struct Key {
  std::string_view name;
  Type type;
  int16_t Settings::*number;      // Number, Flag, Colour
  std::string Settings::*text;    // Text, UpperText
  int callerSlot;                 // 1..5: one of the caller's five values, 0: Settings
};

constexpr Key key(std::string_view n, Type t, int16_t Settings::*f) { return {n, t, f, nullptr, 0}; }
constexpr Key keyText(std::string_view n, Type t, std::string Settings::*f) { return {n, t, nullptr, f, 0}; }
constexpr Key keyCaller(std::string_view n, Type t, int slot) { return {n, t, nullptr, nullptr, slot}; }

// In the order of the documented table.
const Key kKeys[] = {
    key("MAX NAME SIZE", Type::Number, &Settings::MaxNameSize),
    key("MAX INDIVIDUAL SIZE", Type::Number, &Settings::MaxIndivSize),
    key("MAX MARRIAGE SIZE", Type::Number, &Settings::MaxMarrSize),
    key("NUMBER OF NOTE LINES", Type::Number, &Settings::NoteLines),
    key("NUMBER OF HELP LINES", Type::Number, &Settings::HelpLines),
    key("NUMBER OF MARRIAGES PER INDIVIDUAL", Type::Number, &Settings::MarriagesPerIndiv),
    key("NUMBER OF CHILDREN WITH MARRIAGE", Type::Number, &Settings::ChildrenWithMarriage),
    key("NUMBER OF NOTE RECORDS PER INDIVIDUAL", Type::Number, &Settings::NoteRecsPerIndiv),
    key("DOCDEBUG", Type::Flag, &Settings::DebugFlag),
    keyText("PATH1$", Type::UpperText, &Settings::PATH1),
    keyText("PATH2$", Type::UpperText, &Settings::PATH2),
    key("USE ID NUMBER", Type::Flag, &Settings::UseIdNumber),
    key("USE MOUSE IF PRESENT", Type::Flag, &Settings::UseMouse),
    keyText("LOG FILE", Type::UpperText, &Settings::LogFile),
    keyCaller("VETCK PATH", Type::UpperText, 4),
    keyCaller("SAVE FOR RESTART FILE NAME", Type::UpperText, 5),
    key("PRINT FAMILY TO DOC", Type::Flag, &Settings::PrintFamily),
    key("LIST RINS TO CHANGE", Type::Flag, &Settings::ListRinsToChange),
    key("DOCUMENT IN NOTES", Type::Flag, &Settings::DocInNotes),
    key("COMPARE THE NOTES", Type::Flag, &Settings::CompareNotes),
    key("DISPLAY FREE MEMORY", Type::Flag, &Settings::DisplayFreeMemory),
    key("COMPARE / MERGE", Type::Flag, &Settings::CompareMode),
    key("KEEP BACKUPS", Type::Number, &Settings::KeepBackups),
    keyText("EXPORT GEDCOM AFTER MERGE", Type::Text, &Settings::ExportGedcom),
    key("PAIR IDENTICAL RECORDS", Type::Flag, &Settings::PairIdentical),
    keyCaller("LINES TO COMPARE", Type::Text, 3),
    keyCaller("SOURCE#1 FIRST RIN #", Type::Number, 1),
    keyCaller("SOURCE#2 FIRST RIN #", Type::Number, 2),
    key("BACKGROUND", Type::Colour, &Settings::ColBackground),
    key("BORDER", Type::Colour, &Settings::ColBorder),
    key("TEXT", Type::Colour, &Settings::ColText),
    key("TITLES", Type::Colour, &Settings::ColTitles),
    key("HELP", Type::Colour, &Settings::ColHelp),
    key("ERROR", Type::Colour, &Settings::ColError),
    key("WARNING", Type::Colour, &Settings::ColWarning),
    key("CHOICE", Type::Colour, &Settings::ColChoice),
    {"BLANK LINE", Type::Blank, nullptr, nullptr, 0},
    {"END DEF FILE", Type::End, nullptr, nullptr, 0},
};

// Keys and names shown in a message are cut so that the box stays on the screen.
constexpr size_t kShownKey = 35;

std::string quoted(std::string_view s) { return std::string("\"").append(s.substr(0, kShownKey)).append("\""); }

}  // namespace

bool ReadDefLine(std::istream& in, std::string& line) {
  line.clear();
  if (!in.good()) return false;
  std::streambuf* sb = in.rdbuf();
  bool any = false;
  for (;;) {
    int c = sb->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      break;
    }
    any = true;
    if (c == '\n') break;
    if (line.size() < kMaxDefLine) line.push_back(static_cast<char>(c));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

void SplitDefLine(std::string& line, std::string& key, std::string& value) {
  line = std::string(Trim(line, kBlanks));
  const std::string_view text(line);
  const size_t eq = text.find('=');
  const bool blank = eq == std::string_view::npos;
  // Both built whole and moved in: gcc -O3 takes a literal assigned to one of the
  // three references for an overlapping copy (-Wrestrict).
  key = blank ? std::string("Blank Line") : std::string(TrimRight(text.substr(0, eq), kBlanks));
  value = blank ? std::string("0") : std::string(TrimLeft(text.substr(eq + 1), kBlanks));
}

DefNumber ReadDefNumber(std::string_view text) {
  text = TrimLeft(text, kBlanks);
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Whole part, saturated well above the 16-bit range so that a long run of digits
  // still reads as "too large" without overflowing.
  constexpr int64_t kBig = 1'000'000;
  int64_t whole = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    whole = std::min<int64_t>(whole * 10 + (text[i] - '0'), kBig);
  // Fraction: only how it compares with one half matters.
  int half = -1;  // -1 below one half, 0 exactly one half, 1 above
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      char first = text[i++];
      bool restNonZero = false;
      for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (text[i] != '0') restNonZero = true;
      if (first > '5' || (first == '5' && restNonZero)) half = 1;
      else if (first == '5') half = 0;
    }
  }
  if (half == 1 || (half == 0 && whole % 2 == 1)) ++whole;
  int64_t v = negative ? -whole : whole;
  DefNumber r;
  if (v > INT16_MAX) {
    r.value = INT16_MAX;
    r.clamped = true;
  } else if (v < INT16_MIN) {
    r.value = INT16_MIN;
    r.clamped = true;
  } else {
    r.value = static_cast<int16_t>(v);
  }
  return r;
}

int16_t DefFlag(std::string_view value) { return UpperAscii(value) == "Y" ? 1 : 0; }

std::string YesNo(int16_t flag) { return flag != 0 ? "Y" : "N"; }

int ColorIndex(std::string_view name) {
  std::string n = LowerAscii(Trim(name, kBlanks));
  for (size_t i = 0; i < ColorNames.size(); ++i)
    if (n == ColorNames[i]) return static_cast<int>(i);
  return -1;
}

std::string BadColourMessage(std::string_view name) {
  return quoted(Trim(name, kBlanks)) + " is NOT a valid color              ";
}

int16_t ColorNumber(Run& run, std::string_view name) {
  int c = ColorIndex(name);
  if (c >= 0) return static_cast<int16_t>(c);
  DisplayError(run, 12, BadColourMessage(name));
  return 14;
}

DefLineResult ApplyDefLine(const DefTargets& to, std::string_view key, std::string_view value) {
  std::string k = UpperAscii(key);
  const Key* found = nullptr;
  for (const Key& candidate : kKeys)
    if (k == candidate.name) {
      found = &candidate;
      break;
    }
  DefLineResult r;
  if (!found) {
    r.kind = DefLineKind::UnknownKey;
    r.message = quoted(key) + " Variable NOT valid in 'VRK.def' file ";
    return r;
  }
  int16_t* number = nullptr;
  std::string* text = nullptr;
  switch (found->callerSlot) {
    case 1: number = &to.StartRin1; break;
    case 2: number = &to.StartRin2; break;
    case 3: text = &to.Dirct; break;
    case 4: text = &to.VetckPath; break;
    case 5: text = &to.RestartFile; break;
    default:
      if (found->number) number = &(to.settings.*(found->number));
      if (found->text) text = &(to.settings.*(found->text));
  }
  switch (found->type) {
    case Type::Number: {
      DefNumber n = ReadDefNumber(value);
      *number = n.value;
      if (n.clamped) {
        r.kind = DefLineKind::OutOfRange;
        r.message = quoted(found->name) + " value out of range, set to " + std::to_string(n.value) + " ";
      }
      break;
    }
    case Type::Flag: *number = DefFlag(value); break;
    case Type::Text: *text = std::string(value); break;
    case Type::UpperText: *text = UpperAscii(value); break;
    case Type::Colour: {
      int c = ColorIndex(value);
      *number = static_cast<int16_t>(c >= 0 ? c : 14);
      if (c < 0) {
        r.kind = DefLineKind::BadColour;
        r.message = BadColourMessage(value);
      }
      break;
    }
    case Type::Blank: r.kind = DefLineKind::Blank; break;
    case Type::End: r.kind = DefLineKind::End; break;
  }
  return r;
}

int OpenDefFile(std::string_view name, std::ifstream& file) {
  namespace fs = std::filesystem;
  file.close();
  fs::path p = ResolveDosPath(name);
  std::error_code ec;
  fs::file_status st = fs::status(p, ec);
  if (!fs::exists(st)) {
    fs::path dir = p.parent_path();
    return dir.empty() || fs::is_directory(dir, ec) ? err::FileNotFound : err::PathNotFound;
  }
  if (fs::is_directory(st)) return err::PathFileAccess;
  file.open(p, std::ios::binary);
  return file.is_open() ? 0 : err::PathFileAccess;
}

void ReadDefFile(Run& run, std::istream& file, int16_t& StartRin1, int16_t& StartRin2, std::string& Dirct,
                 std::string& VetckPath, std::string& RestartFile) {
  DefTargets to{run.settings, StartRin1, StartRin2, Dirct, VetckPath, RestartFile};
  std::string line, key, value;
  while (ReadDefLine(file, line)) {
    SplitDefLine(line, key, value);
    DefLineResult r = ApplyDefLine(to, key, value);
    switch (r.kind) {
      case DefLineKind::End: return;
      case DefLineKind::UnknownKey:
        DisplayError(run, 12, r.message);
        ShowHelp(run, 2, 2, 72, 20, FindShownFile(run, "DEFAULT.HLP").string());
        break;
      case DefLineKind::BadColour:
      case DefLineKind::OutOfRange: DisplayError(run, 12, r.message); break;
      case DefLineKind::Stored:
      case DefLineKind::Blank: break;
    }
  }
}

std::string LineEndOf(std::string_view bytes) {
  const size_t nl = bytes.find('\n');
  if (nl == std::string_view::npos) return "\n";  // no line end yet: the platform's
  return nl > 0 && bytes[nl - 1] == '\r' ? "\r\n" : "\n";
}

bool IsInstalledFile(const Run& run, const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path dir = fs::absolute(file, ec).parent_path();
  for (const fs::path& share : run.ctl.ShareDirs)
    if (fs::equivalent(dir, share, ec)) return true;
  return false;
}

bool OfferLocalConfig(Run& run) {
  namespace fs = std::filesystem;
  RunCtlState& ctl = run.ctl;
  const std::string installed = ctl.ConfigFileToEdit();
  std::string shown = installed;
  if (shown.size() > 66) shown = "..." + shown.substr(shown.size() - 63);
  const int16_t k = DisplayWindow(run, 8, " No VARK.DEF here ",
                                  {" There is no " + ctl.DefaultFile + " in this folder.  The installed one is ",
                                   "   " + shown + " ",
                                   " and Kinloom never changes it.  Make " + ctl.DefaultFile + " here ",
                                   " from it, to use and to edit with menu E? "},
                                  " y/[n] ", 1);
  if (!IsYes(k)) return false;
  const fs::path here = (ctl.StartDir.empty() ? fs::current_path() : ctl.StartDir) / ctl.DefaultFile;
  std::error_code ec;
  fs::copy_file(installed, here, fs::copy_options::none, ec);
  if (ec) {
    DisplayError(run, 12, " " + ctl.DefaultFile + " could not be made here: " + ec.message() + " ");
    return false;
  }
  ctl.DefaultFilePath = here.string();
  GetResponse(run, 12, " Made " + here.string().substr(0, 60) + " ", " Press a key ");
  return true;
}

std::string EditableConfigFile(Run& run) {
  if (!IsInstalledFile(run, ResolveDosPath(run.ctl.ConfigFileToEdit()))) return run.ctl.ConfigFileToEdit();
  if (OfferLocalConfig(run)) return run.ctl.ConfigFileToEdit();
  GetResponse(run, 12, " The installed " + run.ctl.DefaultFile + " is left as it is: nothing to edit. ", " Press a key ");
  return "";
}

void EditDefaults(Run& run, std::string_view fileName) {
  constexpr size_t kMaxLines = 50;
  std::string file = HostPath(fileName);
  std::vector<std::string> lines(kMaxLines);
  int16_t count = 0;
  ReadTextFile(run, file, count, lines);

  const Settings& s = run.settings;
  int16_t row = 0, col = 0;
  NewScreen(run, row, col);
  run.console.color(s.ColText, s.ColBackground);
  run.console.cls();
  FunKey(run, 1, 1);
  run.console.color(s.ColBackground, s.ColTitles);
  run.console.locate(25, 15);
  run.console.print(" F2 - SAVE ");
  run.console.locate(25, 30);
  run.console.print(" F4 - DON'T SAVE ");

  if (count > 1) {
    int16_t saved = 0;
    NoteEditor(run, "Editing Default file: " + std::string(fileName), 2, 24, count, lines, saved);
    if (saved == 1) {
      if (count > 0 && lines.front().empty()) {
        lines.erase(lines.begin());
        --count;
      }
      // The file keeps its own line ends.
      std::string bytes;
      if (std::ifstream in(ResolveDosPath(file), std::ios::binary); in)
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      WriteTextFile(run, file, count, lines, LineEndOf(bytes));
    }
  } else {
    DisplayErrorG(run, 15, "Error in EditDefaults, LineCount = " + NumText(count));
  }
  RestoreScreen(run);
}

std::vector<std::string> SettingsBlockLines(const Settings& s, int16_t StartRin1, int16_t StartRin2,
                                            std::string_view Dirct, std::string_view VetckPath,
                                            std::string_view RestartFile) {
  std::vector<std::string> out;
  auto text = [&](std::string_view k, std::string_view v) { out.push_back(std::string(k) + " =" + std::string(v)); };
  auto number = [&](std::string_view k, int16_t v) { out.push_back(std::string(k) + " =" + LogNum(v)); };
  auto flag = [&](std::string_view k, int16_t v) { text(k, YesNo(v)); };
  auto colour = [&](std::string_view k, int16_t v) { text(k, ColorNames[v >= 0 && v < 16 ? v : 14]); };

  text("PATH1$", s.PATH1);
  text("PATH2$", s.PATH2);
  text("LOG FILE", s.LogFile);
  text("VETCK PATH", VetckPath);
  text("SAVE FOR RESTART FILE NAME", RestartFile);
  number("SOURCE#1 FIRST RIN #", StartRin1);
  number("SOURCE#2 FIRST RIN #", StartRin2);
  number("MAX NAME SIZE", s.MaxNameSize);
  number("MAX INDIVIDUAL SIZE", s.MaxIndivSize);
  number("MAX MARRIAGE SIZE", s.MaxMarrSize);
  number("NUMBER OF NOTE LINES", s.NoteLines);
  number("NUMBER OF HELP LINES", s.HelpLines);
  number("NUMBER OF MARRIAGES PER INDIVIDUAL", s.MarriagesPerIndiv);
  number("NUMBER OF CHILDREN WITH MARRIAGE", s.ChildrenWithMarriage);
  number("NUMBER OF NOTE RECORDS PER INDIVIDUAL", s.NoteRecsPerIndiv);
  flag("DOCDEBUG", s.DebugFlag);
  flag("DOCUMENT IN NOTES", s.DocInNotes);
  flag("COMPARE THE NOTES", s.CompareNotes);
  flag("USE ID NUMBER", s.UseIdNumber);
  flag("PRINT FAMILY TO DOC", s.PrintFamily);
  flag("LIST RINS TO CHANGE", s.ListRinsToChange);
  flag("DISPLAY FREE MEMORY", s.DisplayFreeMemory);
  flag("COMPARE / MERGE", s.CompareMode);
  if (!s.ExportGedcom.empty()) text("EXPORT GEDCOM AFTER MERGE", s.ExportGedcom);
  text("LINES TO COMPARE", Dirct);
  flag("USE MOUSE IF PRESENT", s.UseMouse);
  flag("PAIR IDENTICAL RECORDS", s.PairIdentical);
  colour("BACKGROUND", s.ColBackground);
  colour("BORDER", s.ColBorder);
  colour("TEXT", s.ColText);
  colour("TITLES", s.ColTitles);
  colour("HELP", s.ColHelp);
  colour("ERROR", s.ColError);
  colour("WARNING", s.ColWarning);
  colour("CHOICE", s.ColChoice);
  out.push_back("END DEF FILE = True");
  out.push_back("");
  return out;
}

void WriteSettingsBlock(std::ostream& out, const Settings& s, int16_t StartRin1, int16_t StartRin2,
                        std::string_view Dirct, std::string_view VetckPath, std::string_view RestartFile) {
  for (const std::string& line : SettingsBlockLines(s, StartRin1, StartRin2, Dirct, VetckPath, RestartFile))
    out << line << "\r\n";
}

}  // namespace kl
