#pragma once
// The configuration file (default VARK.DEF): line syntax, the table of keys, value
// conversion, the settings block the program writes (it also opens every restart
// file), and the built-in editor for the file.
//
// The line-level work is pure (SplitDefLine, ReadDefNumber, ApplyDefLine, the block
// writer); ReadDefFile and ColorNumber add the messages.
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.h"

namespace kl {

struct Run;

// Colour names, index = PC colour number.
extern const std::array<std::string_view, 16> ColorNames;

// Lines longer than this are cut when read; no setting comes near it, and it keeps a
// garbage file from filling memory one line at a time.
constexpr size_t kMaxDefLine = 4096;

// The key of the line that closes the settings.
constexpr std::string_view kEndDefFile = "END DEF FILE";

// One line of a configuration or restart file, without its line end (LF or CR LF).
// False at the end of the file. The rest of an overlong line is read and dropped, so
// the stream always stands at the start of the next line.
bool ReadDefLine(std::istream& in, std::string& line);

// Trims Line of blanks; Key = text before the first "=" without trailing blanks,
// Value = text after it without leading blanks. A line without "=" gives the key
// "Blank Line" and the value "0".
void SplitDefLine(std::string& line, std::string& key, std::string& value);

// A number value: leading sign, digits and decimal point as a numeric conversion of
// text reads them ("12abc" is 12, "abc" is 0), rounded to the nearest integer with
// halves to the even neighbour, then clamped to 16 bits.
struct DefNumber {
  int16_t value = 0;
  bool clamped = false;  // the text named a number outside -32768..32767
};
DefNumber ReadDefNumber(std::string_view text);

// Flag value: 1 only for "Y" or "y".
int16_t DefFlag(std::string_view value);
// "Y" for a non-zero flag, "N" for zero.
std::string YesNo(int16_t flag);

// Colour number of a name (trimmed, any case), or -1 for an unknown name.
int ColorIndex(std::string_view name);
// The same, but an unknown name is reported in an error box and gives 14 (yellow).
int16_t ColorNumber(Run& run, std::string_view name);
// The text of that report.
std::string BadColourMessage(std::string_view name);

// Where the values of one reading go: Settings, and the five values the caller keeps.
struct DefTargets {
  Settings& settings;
  int16_t& StartRin1;
  int16_t& StartRin2;
  std::string& Dirct;
  std::string& VetckPath;
  std::string& RestartFile;
};

// What one line did.
enum class DefLineKind {
  Stored,      // a known key; its value is stored
  Blank,       // "BLANK LINE" (also every line without "=")
  End,         // "END DEF FILE": reading stops here
  UnknownKey,  // reported; the line is skipped
  BadColour,   // reported; the colour became 14
  OutOfRange,  // reported; the number was clamped
};
struct DefLineResult {
  DefLineKind kind = DefLineKind::Stored;
  std::string message;  // the report for UnknownKey, BadColour and OutOfRange
};

// Stores one split line by the key table (keys compared upper-cased, inner blanks count).
DefLineResult ApplyDefLine(const DefTargets& to, std::string_view key, std::string_view value);

// Opens a configuration or restart file for reading, the name resolved like every
// path the program opens. 0 when it is open; otherwise the error number of the
// failure: file not found, path not found, or a path/file access error for a
// directory or a file that cannot be read.
int OpenDefFile(std::string_view name, std::ifstream& file);

// Reads lines until "END DEF FILE" or the end of the file, storing the values; each
// unknown key, bad colour or out-of-range number is shown in an error box (the user
// may end the program there), an unknown key also brings up the DEFAULT.HLP help.
// The stream is left after the "END DEF FILE" line.
void ReadDefFile(Run& run, std::istream& file, int16_t& StartRin1, int16_t& StartRin2, std::string& Dirct,
                 std::string& VetckPath, std::string& RestartFile);

// The line end a text file uses ("\r\n" or "\n", by its first line); "\n" for a file
// without any.
std::string LineEndOf(std::string_view bytes);

// A file in one of the folders of the installed shown files (the shipped VARK.DEF):
// Kinloom reads it but never writes it.
bool IsInstalledFile(const Run& run, const std::filesystem::path& file);
// The configuration in use is the installed one: says so and offers to make the
// configuration file in the current folder from it. True when made; the run then
// reads and edits that one.
bool OfferLocalConfig(Run& run);
// The configuration file that menu E and the capacity checks edit: the user's own,
// or for the installed one the copy OfferLocalConfig makes. Empty when declined.
std::string EditableConfigFile(Run& run);

// The built-in editor for the configuration file (at most 50 lines, at least 2),
// between rows 2 and 24 with F2 to save and F4 to leave. Saving takes out the empty
// first line that the editor puts in front, but only that line: a first line with
// text (the editor found no room for its own) is a setting and is kept.
void EditDefaults(Run& run, std::string_view fileName);

// The settings block: one "KEY =value" line per setting, then "END DEF FILE = True"
// and an empty line. The flag written for USE MOUSE IF PRESENT is Settings::UseMouse,
// which the start-up has made the effective one.
std::vector<std::string> SettingsBlockLines(const Settings& s, int16_t StartRin1, int16_t StartRin2,
                                            std::string_view Dirct, std::string_view VetckPath,
                                            std::string_view RestartFile);

}  // namespace kl
