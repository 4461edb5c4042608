/*
 * Turns the text of a configuration file into settings and writes settings back as text. One key
 * table, kKeys, serves both directions: each row names a key, its type and where its value lives,
 * and SlotOf turns that into a pointer. Reading runs through ReadDefLine, SplitDefLine and
 * ApplyDefLine for each line, while ReadDefFile drives the loop and shows the problems that
 * ApplyDefLine returns. SettingsBlockLines walks the same table to produce lines the reader
 * accepts. The rest finds a configuration file the user may change and edits it as plain text,
 * without passing it through the table.
 */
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

// The position is the stored colour number, so the order must not change. The names are lower case
// because ColorIndex lower-cases its input before comparing.
const std::array<std::string_view, 16> ColorNames = {
    "black", "blue",       "green",       "cyan",       "red",       "magenta",       "brown",  "white",
    "grey",  "light blue", "light green", "light cyan", "light red", "light magenta", "yellow", "bright white"};

namespace {

// The blanks of a configuration line: tabs count as well.
constexpr std::string_view kBlanks = " \t";

// The type selects the conversion in ApplyDefLine and its reverse in SettingsBlockLines, so a new
// type needs a case in both.
enum class Type { Number, Flag, Text, UpperText, Colour, Blank, End };

// Whether the settings block holds the key.
enum class Written { Always, WhenSet, Never };

// A row with a value has exactly one home: number, text or a non-zero callerSlot. The Blank and
// End rows have none.
struct Key {
  std::string_view name;
  Type type;
  // Must be set for these three types unless callerSlot is used, since the conversions write
  // through it unchecked.
  int16_t Settings::*number;    // Number, Flag, Colour
  std::string Settings::*text;  // Text, UpperText
  int callerSlot;               // 1..5: one of the caller's five values, 0: Settings
  // Never still lets the reader accept the key: KEEP BACKUPS is read from a file but left out of
  // the written block. WhenSet suits text keys alone, because the writer tests the text for being
  // empty.
  Written written = Written::Always;
};

constexpr Key key(std::string_view n, Type t, int16_t Settings::*f, Written w = Written::Always) {
  return {n, t, f, nullptr, 0, w};
}
constexpr Key keyText(std::string_view n, Type t, std::string Settings::*f, Written w = Written::Always) {
  return {n, t, nullptr, f, 0, w};
}
// The slot number must match a case in SlotOf whose kind of value fits the type: 1 and 2 are
// numbers, 3 to 5 are texts.
constexpr Key keyCaller(std::string_view n, Type t, int slot) { return {n, t, nullptr, nullptr, slot}; }

// In the order of the settings block; the reader takes the keys in any order.
const Key kKeys[] = {
    keyText("PATH1$", Type::UpperText, &Settings::PATH1),
    keyText("PATH2$", Type::UpperText, &Settings::PATH2),
    keyText("LOG FILE", Type::UpperText, &Settings::LogFile),
    keyCaller("VETCK PATH", Type::UpperText, 4),
    keyCaller("SAVE FOR RESTART FILE NAME", Type::UpperText, 5),
    keyCaller("SOURCE#1 FIRST RIN #", Type::Number, 1),
    keyCaller("SOURCE#2 FIRST RIN #", Type::Number, 2),
    key("MAX NAME SIZE", Type::Number, &Settings::MaxNameSize),
    key("MAX INDIVIDUAL SIZE", Type::Number, &Settings::MaxIndivSize),
    key("MAX MARRIAGE SIZE", Type::Number, &Settings::MaxMarrSize),
    key("NUMBER OF NOTE LINES", Type::Number, &Settings::NoteLines),
    key("NUMBER OF HELP LINES", Type::Number, &Settings::HelpLines),
    key("NUMBER OF MARRIAGES PER INDIVIDUAL", Type::Number, &Settings::MarriagesPerIndiv),
    key("NUMBER OF CHILDREN WITH MARRIAGE", Type::Number, &Settings::ChildrenWithMarriage),
    key("NUMBER OF NOTE RECORDS PER INDIVIDUAL", Type::Number, &Settings::NoteRecsPerIndiv),
    key("DOCDEBUG", Type::Flag, &Settings::DebugFlag),
    key("DOCUMENT IN NOTES", Type::Flag, &Settings::DocInNotes),
    key("COMPARE THE NOTES", Type::Flag, &Settings::CompareNotes),
    key("USE ID NUMBER", Type::Flag, &Settings::UseIdNumber),
    key("PRINT FAMILY TO DOC", Type::Flag, &Settings::PrintFamily),
    key("LIST RINS TO CHANGE", Type::Flag, &Settings::ListRinsToChange),
    key("DISPLAY FREE MEMORY", Type::Flag, &Settings::DisplayFreeMemory),
    key("COMPARE / MERGE", Type::Flag, &Settings::CompareMode),
    keyText("EXPORT GEDCOM AFTER MERGE", Type::Text, &Settings::ExportGedcom, Written::WhenSet),
    keyCaller("LINES TO COMPARE", Type::Text, 3),
    key("USE MOUSE IF PRESENT", Type::Flag, &Settings::UseMouse),
    key("PAIR IDENTICAL RECORDS", Type::Flag, &Settings::PairIdentical),
    keyText("DECISIONS FILE", Type::UpperText, &Settings::DecisionsFile, Written::WhenSet),
    key("BACKGROUND", Type::Colour, &Settings::ColBackground),
    key("BORDER", Type::Colour, &Settings::ColBorder),
    key("TEXT", Type::Colour, &Settings::ColText),
    key("TITLES", Type::Colour, &Settings::ColTitles),
    key("HELP", Type::Colour, &Settings::ColHelp),
    key("ERROR", Type::Colour, &Settings::ColError),
    key("WARNING", Type::Colour, &Settings::ColWarning),
    key("CHOICE", Type::Colour, &Settings::ColChoice),
    key("KEEP BACKUPS", Type::Number, &Settings::KeepBackups, Written::Never),
    {"BLANK LINE", Type::Blank, nullptr, nullptr, 0, Written::Never},
    {kEndDefFile, Type::End, nullptr, nullptr, 0, Written::Never},
};

// Where the value of a key is kept: a number or a text of Settings or of the caller.
struct Slot {
  // One of the two pointers is set for a key with a value; both stay null for the Blank and End
  // rows.
  int16_t* number = nullptr;
  std::string* text = nullptr;
};

// The pointers lead into the caller's own variables. DefTargets holds references, so they can be
// written through even though it is passed as const.
Slot SlotOf(const DefTargets& to, const Key& k) {
  switch (k.callerSlot) {
    case 1: return {&to.StartRin1, nullptr};
    case 2: return {&to.StartRin2, nullptr};
    case 3: return {nullptr, &to.Dirct};
    case 4: return {nullptr, &to.VetckPath};
    case 5: return {nullptr, &to.RestartFile};
    default: return {k.number ? &(to.settings.*(k.number)) : nullptr, k.text ? &(to.settings.*(k.text)) : nullptr};
  }
}

// Keys and names shown in a message are cut so that the box stays on the screen.
constexpr size_t kShownKey = 35;

std::string quoted(std::string_view s) { return std::string("\"").append(s.substr(0, kShownKey)).append("\""); }

}  // namespace

bool ReadDefLine(std::istream& in, std::string& line) {
  line.clear();
  if (!in.good()) return false;
  // Taking bytes straight from the buffer sets no stream state, so eofbit is set by hand below.
  // The next call then stops at the good() test.
  std::streambuf* sb = in.rdbuf();
  bool any = false;
  for (;;) {
    int c = sb->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      // A last line without a line end still counts: any is true by then and the line is returned.
      // With nothing read before the end, the result is false.
      in.setstate(std::ios::eofbit);
      break;
    }
    any = true;
    if (c == '\n') break;
    // The loop goes on after the limit without storing, so the tail of a long line is not taken
    // for a new line.
    if (line.size() < kMaxDefLine) line.push_back(static_cast<char>(c));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

// Key and value must be different strings from line, because both are cut from a view into it.
void SplitDefLine(std::string& line, std::string& key, std::string& value) {
  line = std::string(Trim(line, kBlanks));
  const std::string_view text(line);
  // The first "=" splits, so "LOG FILE = A=B" gives "LOG FILE" and "A=B". A line "=5" gives an
  // empty key, which ApplyDefLine reports as unknown.
  const size_t eq = text.find('=');
  const bool blank = eq == std::string_view::npos;
  // Both built whole and moved in: gcc -O3 takes a literal assigned to one of the
  // three references for an overlapping copy (-Wrestrict).
  key = blank ? std::string("Blank Line") : std::string(TrimRight(text.substr(0, eq), kBlanks));
  value = blank ? std::string("0") : std::string(TrimLeft(text.substr(eq + 1), kBlanks));
}

// Works on integers throughout, so no floating-point rounding enters: the whole part is collected,
// the fraction is reduced to its relation to one half, and the sign is applied last.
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
  // Digits after the first can only lift an exact half above it: "2.50" stays a half, "2.501" is
  // above, and "2.49" is below whatever follows the 4.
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
  // An exact half moves up only from an odd whole part: "2.5" gives 2, "3.5" gives 4 and "-2.5"
  // gives -2.
  if (half == 1 || (half == 0 && whole % 2 == 1)) ++whole;
  int64_t v = negative ? -whole : whole;
  DefNumber r;
  // The range is tested after rounding: "32767.5" rounds to 32768 and is clamped, while "-32768.5"
  // rounds to -32768 and is not.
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

// The value is compared whole, so "YES" gives 0. Blanks are not trimmed here; SplitDefLine has
// already removed them.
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

// Shows nothing itself; a problem comes back as a kind and a message for the caller to display. A
// repeated key simply overwrites the earlier value.
DefLineResult ApplyDefLine(const DefTargets& to, std::string_view key, std::string_view value) {
  std::string k = UpperAscii(key);
  const Key* found = nullptr;
  for (const Key& candidate : kKeys)
    if (k == candidate.name) {
      found = &candidate;
      break;
    }
  DefLineResult r;
  // Nothing is stored for an unknown key, so the setting keeps its former value.
  if (!found) {
    r.kind = DefLineKind::UnknownKey;
    r.message = quoted(key) + " Variable NOT valid in 'VRK.def' file ";
    return r;
  }
  // Both pointers are null for Blank and End, and their cases below do not touch them.
  const auto [number, text] = SlotOf(to, *found);
  switch (found->type) {
    case Type::Number: {
      DefNumber n = ReadDefNumber(value);
      *number = n.value;
      // The clamped value is already stored when the problem is reported: "40000" leaves 32767 in
      // the setting.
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
      // The -1 of an unknown name must not reach the settings, where the colour is used as a
      // screen colour number; 14 is stored instead.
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
  // Closing a stream that is not open sets its failbit, but a successful open clears the state
  // again, so a reused stream starts good.
  file.close();
  fs::path p = ResolveDosPath(name);
  std::error_code ec;
  fs::file_status st = fs::status(p, ec);
  if (!fs::exists(st)) {
    fs::path dir = p.parent_path();
    // An empty parent means a bare name in the current folder, so only the file can be missing.
    // Otherwise the folder's own existence decides between the two errors.
    return dir.empty() || fs::is_directory(dir, ec) ? err::FileNotFound : err::PathNotFound;
  }
  // Tested before opening, because some platforms let a directory be opened as a file and fail
  // only at the first read.
  if (fs::is_directory(st)) return err::PathFileAccess;
  file.open(p, std::ios::binary);
  return file.is_open() ? 0 : err::PathFileAccess;
}

void ReadDefFile(Run& run, std::istream& file, int16_t& StartRin1, int16_t& StartRin2, std::string& Dirct,
                 std::string& VetckPath, std::string& RestartFile) {
  // Holds references, so each value takes effect as its line is read. Values stored before an
  // error box stay stored.
  DefTargets to{run.settings, StartRin1, StartRin2, Dirct, VetckPath, RestartFile};
  std::string line, key, value;
  while (ReadDefLine(file, line)) {
    SplitDefLine(line, key, value);
    DefLineResult r = ApplyDefLine(to, key, value);
    switch (r.kind) {
      // Returning at once leaves the rest of the stream unread for the caller, which matters for a
      // restart file that opens with this block.
      case DefLineKind::End: return;
      case DefLineKind::UnknownKey:
        DisplayError(run, 12, r.message);
        ShowHelpFile(run, "DEFAULT.HLP");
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
  // The test of nl guards the look at the byte before it when the text starts with a line end.
  return nl > 0 && bytes[nl - 1] == '\r' ? "\r\n" : "\n";
}

bool IsInstalledFile(const Run& run, const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The name is made absolute first, since a bare file name has an empty parent that could not be
  // compared.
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
  // Keeps the end of the path, which holds the file name: 80 characters become "..." plus the last
  // 63, 66 in all.
  if (shown.size() > 66) shown = "..." + shown.substr(shown.size() - 63);
  const int16_t k =
      DisplayWindow(run, 8, " No VARK.DEF here ",
                    {" There is no " + ctl.DefaultFile + " in this folder.  The installed one is ", "   " + shown + " ",
                     " and Kinloom never changes it.  Make " + ctl.DefaultFile + " here ",
                     " from it, to use and to edit with menu E? "},
                    " y/[n] ", 1);
  if (!IsYes(k)) return false;
  const fs::path here = (ctl.StartDir.empty() ? fs::current_path() : ctl.StartDir) / ctl.DefaultFile;
  std::error_code ec;
  // With copy_options::none an existing file is not overwritten; it comes back as an error and is
  // reported below.
  fs::copy_file(installed, here, fs::copy_options::none, ec);
  if (ec) {
    DisplayError(run, 12, " " + ctl.DefaultFile + " could not be made here: " + ec.message() + " ");
    return false;
  }
  // Set only after the copy succeeded, so a failed or declined offer leaves the run on its former
  // configuration.
  ctl.DefaultFilePath = here.string();
  GetResponse(run, 12, " Made " + here.string().substr(0, 60) + " ", " Press a key ");
  return true;
}

std::string EditableConfigFile(Run& run) {
  if (!IsInstalledFile(run, ResolveDosPath(run.ctl.ConfigFileToEdit()))) return run.ctl.ConfigFileToEdit();
  // The path is asked for again because accepting the offer has changed it to the new copy.
  if (OfferLocalConfig(run)) return run.ctl.ConfigFileToEdit();
  GetResponse(run, 12, " The installed " + run.ctl.DefaultFile + " is left as it is: nothing to edit. ",
              " Press a key ");
  return "";
}

void EditDefaults(Run& run, std::string_view fileName) {
  constexpr size_t kMaxLines = 50;
  std::string file = HostPath(fileName);
  // Sized in full beforehand, as the fixed set of line slots for reading and editing; count tells
  // how many are in use.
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
      // The count must drop together with the erased line, since the writer is given both.
      if (count > 0 && lines.front().empty()) {
        lines.erase(lines.begin());
        --count;
      }
      // The file keeps its own line ends.
      std::string bytes;
      // The old bytes must be read before WriteTextFile replaces them. If the file cannot be read,
      // bytes stays empty and LineEndOf gives "\n".
      if (std::ifstream in(ResolveDosPath(file), std::ios::binary); in)
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      WriteTextFile(run, file, count, lines, LineEndOf(bytes));
    }
  } else {
    DisplayErrorG(run, 15, "Error in EditDefaults, LineCount = " + NumText(count));
  }
  // Pairs with NewScreen above, and runs after saving, leaving without saving, and the error case
  // alike.
  RestoreScreen(run);
}

std::vector<std::string> SettingsBlockLines(const Settings& s, int16_t StartRin1, int16_t StartRin2,
                                            std::string_view Dirct, std::string_view VetckPath,
                                            std::string_view RestartFile) {
  // Copies, so that the block is written through the same slots the reader fills.
  Settings settings = s;
  // DefTargets needs variables it can refer to, and the text arguments are views, so they are
  // copied here. The two numbers are already copies as value parameters.
  std::string dirct(Dirct), vetckPath(VetckPath), restartFile(RestartFile);
  const DefTargets from{settings, StartRin1, StartRin2, dirct, vetckPath, restartFile};
  std::vector<std::string> out;
  for (const Key& k : kKeys) {
    const auto [number, text] = SlotOf(from, k);
    // The text pointer is looked at for WhenSet rows only, which are all text keys; for number
    // keys it is null.
    if (k.written == Written::Never || (k.written == Written::WhenSet && text->empty())) continue;
    std::string value;
    switch (k.type) {
      case Type::Number: value = LogNum(*number); break;
      case Type::Flag: value = YesNo(*number); break;
      case Type::Text:
      case Type::UpperText: value = *text; break;
      // A number outside 0..15 is written as "yellow", which keeps the index inside the table and
      // gives a name the reader accepts.
      case Type::Colour: value = ColorNames[*number >= 0 && *number < 16 ? *number : 14]; break;
      case Type::Blank:
      case Type::End: continue;
    }
    // The blank before "=" is harmless on reading, because SplitDefLine trims it from the key.
    out.push_back(std::string(k.name) + " =" + value);
  }
  // Added by hand because the table's End row is never written. The reader stops on the key and
  // ignores the value "True".
  out.push_back(std::string(kEndDefFile) + " = True");
  out.push_back("");
  return out;
}

}  // namespace kl
