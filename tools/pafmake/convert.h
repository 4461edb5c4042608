#pragma once
// The whole way from a GEDCOM file to a data-file set on disk, shared by pafmake and
// by Kinloom (a .ged file named as Source #2): a bounded read, the conversion, and a
// write that leaves the folder with one complete set whatever fails.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

#include "build.h"
#include "gedcom.h"

namespace kl::ged {

// Far more than the GEDCOM text of the largest set the files can hold (32,767
// individuals and as many marriages, 32,767 note records of 256 bytes): a larger
// file, or a device that never ends, is refused before it fills the memory.
constexpr std::uintmax_t kMaxGedcomBytes = std::uintmax_t{64} << 20;

enum class ReadStatus { Ok, Missing, Unreadable, TooLarge };

// Reads the whole file into `text`, at most `limit` bytes; on anything but Ok,
// `error` says why in a sentence that names the file.
ReadStatus ReadGedcomFile(const std::string& path, std::string& text, std::string& error,
                          std::uintmax_t limit = kMaxGedcomBytes);

// ReadGedcom and BuildFileSet. Running out of memory on the way is an error in
// `diag`, not an exception.
FileSet ConvertGedcom(std::string_view text, Diagnostics& diag, bool keepRin = false);

// One rename of WriteFileSet; tests put in one that fails part-way.
using RenameStep =
    std::function<void(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec)>;

// Writes the six files into the existing folder `dir`. The new set is written in
// full into a fresh folder beside `dir` first (inside it when the folder above cannot
// be written), then each old file is moved aside and the new one moved in; when one
// of those moves fails the old files are put back. Either way the folder ends with one
// complete set, and the staging folder is removed, unless the old files could not be
// put back: then `error` names the folder that keeps them.
bool WriteFileSet(const std::filesystem::path& dir, const FileSet& set, std::string& error,
                  const RenameStep& rename = {});

}  // namespace kl::ged
