#pragma once
// Whole text files as lists of lines: help files, the licence text, the configuration
// file for its editor. Lines are PC bytes exactly as the file holds them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs.h"

namespace kl {

struct Run;

// Reads the file's lines into lines[0], lines[1], ... (lines[0] is line 1); the
// capacity is lines.size(), entries after the last line read are emptied. count is
// the number of lines read, or -1 when the file goes on after the list is full (the
// list then holds its first lines). CR LF, LF and CR all end a line; a final Ctrl+Z
// (the old end-of-file mark) is not a line.
// Stores fileName in run.CurrentFile first. A file that cannot be opened goes to
// run.hooks.commonErrorTrap with its error number and the read is skipped (count 0,
// false returned); without a trap a missing file is shown in an error box and any
// other failure ends the program.
bool ReadTextFile(Run& run, std::string_view fileName, int16_t& count, std::vector<std::string>& lines);

// Writes lines 1..count (lines[0..count-1]), each followed by lineEnd, replacing the
// file. Failures are handled like those of ReadTextFile; false when nothing or not
// everything was written.
bool WriteTextFile(Run& run, std::string_view fileName, int16_t count, const std::vector<std::string>& lines,
                   std::string_view lineEnd = "\r\n");

// The pure core of ReadTextFile: splits file bytes into the list (capacity
// lines.size()) and returns the count as ReadTextFile does.
int16_t SplitTextLines(std::string_view bytes, std::vector<std::string>& lines);

}  // namespace kl
