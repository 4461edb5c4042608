/*
 * Takes GEDCOM text from a size-limited read through the conversion to six byte vectors, then
 * swaps those into a folder as one set. The caller has to check each step before the next: a
 * failed conversion can return an empty set, and WriteFileSet writes whatever it is given. The
 * swap keeps the replaced files in the staging folder until the last rename has succeeded, so a
 * failure can be undone from there.
 */
#include "convert.h"

#include <fstream>
#include <new>
#include <random>
#include <vector>

#include "platform/fs.h"

namespace fs = std::filesystem;

namespace kl::ged {

ReadStatus ReadGedcomFile(const std::string& path, std::string& text, std::string& error, std::uintmax_t limit) {
  text.clear();
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (!fs::exists(st)) {
    error = path + ": no such file";
    return ReadStatus::Missing;
  }
  if (fs::is_directory(st)) {
    error = path + ": a folder, not a GEDCOM file";
    return ReadStatus::Unreadable;
  }
  // The size of an ordinary file is known before anything is read; a device or a pipe
  // is read up to the limit.
  if (fs::is_regular_file(st)) {
    const std::uintmax_t size = fs::file_size(path, ec);
    if (!ec && size > limit) {
      error = path + ": " + std::to_string(size >> 20) + " MiB, larger than the " + std::to_string(limit >> 20) +
              " MiB a GEDCOM file for PAF 2.x data files can be; not read";
      return ReadStatus::TooLarge;
    }
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read";
    return ReadStatus::Unreadable;
  }
  std::vector<char> chunk(1 << 16);
  // The last read usually comes up short and sets the fail and end-of-file bits, but gcount still
  // tells how many bytes arrived, so they are appended before the loop ends.
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const auto got = static_cast<size_t>(in.gcount());
    if (text.size() + got > limit) {
      text.clear();
      text.shrink_to_fit();
      error = path + ": more than the " + std::to_string(limit >> 20) +
              " MiB a GEDCOM file for PAF 2.x data files can be; not read";
      return ReadStatus::TooLarge;
    }
    text.append(chunk.data(), got);
  }
  // Reaching the end of the file also sets the fail bit; bad() singles out a real read error.
  if (in.bad()) {
    error = path + ": cannot be read";
    return ReadStatus::Unreadable;
  }
  return ReadStatus::Ok;
}

FileSet ConvertGedcom(std::string_view text, Diagnostics& diag, bool keepRin) {
  try {
    Model model;
    ReadGedcom(text, model, diag, keepRin);
    // The reader resolves links before it returns, so the builder gets a model whose pointers name
    // existing records.
    if (diag.failed()) return {};
    return BuildFileSet(model, diag);
  } catch (const std::bad_alloc&) {
    diag.error(0, "not enough memory to convert the file");
    return {};
  }
}

namespace {

bool WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Buffered bytes may reach the disk only on closing, so the stream is tested afterwards; a full
  // disk can show up this late.
  out.close();
  return static_cast<bool>(out);
}

// A new folder for the staging, beside dir if the folder above lets us, else inside it.
bool MakeStagingFolder(const fs::path& dir, fs::path& stage) {
  std::random_device rd;
  const std::string tag = ".pafmake-" + std::to_string(rd() % 1000000);
  fs::path abs = fs::absolute(dir).lexically_normal();
  // A path such as a/b/ keeps an empty last part after normalising; without this step the
  // "sibling" would land inside b.
  if (abs.filename().empty()) abs = abs.parent_path();
  for (const fs::path& candidate : {abs.parent_path() / ("." + abs.filename().string() + tag), abs / tag}) {
    std::error_code ec;
    // For an existing folder create_directory returns false without an error, so a leftover of the
    // same name is not reused.
    if (fs::create_directory(candidate, ec) && !ec) {
      stage = candidate;
      return true;
    }
  }
  return false;
}

}  // namespace

bool WriteFileSet(const fs::path& dir, const FileSet& set, std::string& error, const RenameStep& rename) {
  const RenameStep move =
      rename ? rename : [](const fs::path& a, const fs::path& b, std::error_code& ec) { fs::rename(a, b, ec); };
  const std::vector<uint8_t>* files[6] = {&set.indiv, &set.marr, &set.names, &set.notes, &set.title, &set.submitter};
  fs::path stage;
  if (!MakeStagingFolder(dir, stage)) {
    error = "cannot make a folder for the new files beside or in " + dir.string();
    return false;
  }
  const fs::path old = stage / "old";
  std::error_code ec;
  auto dropStage = [&] {
    std::error_code ignored;
    fs::remove_all(stage, ignored);
  };
  fs::create_directory(old, ec);
  for (int i = 0; i < 6 && !ec; ++i)
    if (!WriteBytes(stage / kFileNames[i], *files[i])) ec = std::make_error_code(std::errc::io_error);
  if (ec) {
    error = "cannot write the new files in " + stage.string();
    dropStage();
    return false;
  }

  // Each old file is moved aside before its new one comes in, so that a failure
  // part-way can put every old one back.
  struct Placed {
    fs::path target;
    bool hadOld = false, newIn = false;
  };
  std::vector<Placed> done;
  for (int i = 0; i < 6; ++i) {
    // An existing file of the same name in other letter case is replaced, not doubled.
    Placed p{kl::ResolvePath((dir / kFileNames[i]).string())};
    std::error_code step;
    if (fs::exists(p.target, step)) {
      move(p.target, old / kFileNames[i], step);
      p.hadOld = !step;
    }
    if (!step) {
      move(stage / kFileNames[i], p.target, step);
      p.newIn = !step;
    }
    // Recorded before the result is looked at, so the undo also covers a file whose old version
    // was moved aside but whose new one did not arrive.
    done.push_back(p);
    if (!step) continue;

    error = "cannot replace " + p.target.string() + ": " + step.message();
    bool restored = true;
    // The new file has to leave the name before the old one can return to it.
    for (size_t k = done.size(); k-- > 0;) {
      std::error_code back;
      if (done[k].newIn) move(done[k].target, stage / kFileNames[k], back);
      if (!back && done[k].hadOld) move(old / kFileNames[k], done[k].target, back);
      if (back) restored = false;
    }
    // The staging folder stays here, since it holds the remaining copies of the old files.
    if (!restored) {
      error += "; the old files could not all be put back: they are in " + old.string();
      return false;
    }
    error += "; the old files are kept";
    dropStage();
    return false;
  }
  // This also deletes the replaced files under old.
  dropStage();
  return true;
}

}  // namespace kl::ged
