/*
 * Finds a file whatever the letter case of its name, and reads and writes byte ranges in it
 * through a C stream. open resolves the path first; readAt and writeAt then seek before each
 * transfer, so no call relies on the position an earlier one left. The handle owns its stream and
 * closes it on reopening, on being assigned to and on destruction.
 */
#include "paf/file_io.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace kl {

namespace fs = std::filesystem;

namespace {

// Folds A to Z only, independent of the locale; other bytes must match exactly.
std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

std::string ResolvePathCase(const std::string& given) {
  std::string p = given;
  std::replace(p.begin(), p.end(), '\\', '/');
  if (p.empty()) return p;
  const bool absolute = p.front() == '/';
  std::string out = absolute ? "/" : "";
  bool missing = false;
  size_t pos = absolute ? 1 : 0;
  // Empty components are kept as bare slashes, so a doubled or trailing slash survives.
  while (pos <= p.size()) {
    size_t next = p.find('/', pos);
    if (next == std::string::npos) next = p.size();
    std::string comp = p.substr(pos, next - pos);
    const bool last = next == p.size();
    if (!comp.empty()) {
      if (!missing && comp != "." && comp != "..") {
        std::error_code ec;
        const fs::path dir = out.empty() ? fs::path(".") : fs::path(out);
        // An exact name wins over one that differs in case; the directory is listed only when
        // there is none. If several names then match, the first one listed is taken.
        if (!fs::exists(dir / comp, ec)) {
          missing = true;
          const std::string want = lower(comp);
          for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (lower(name) == want) {
              comp = name;
              missing = false;
              break;
            }
          }
        }
      }
      out += comp;
    }
    if (!last) out += '/';
    pos = next + 1;
  }
  return out;
}

RecordIo::~RecordIo() { close(); }

RecordIo::RecordIo(RecordIo&& o) noexcept
    : file_(o.file_), readOnly_(o.readOnly_), path_(std::move(o.path_)), errno_(o.errno_) {
  // Leaves one owner, so the stream is not closed twice.
  o.file_ = nullptr;
}

RecordIo& RecordIo::operator=(RecordIo&& o) noexcept {
  if (this != &o) {
    close();
    file_ = o.file_;
    readOnly_ = o.readOnly_;
    path_ = std::move(o.path_);
    errno_ = o.errno_;
    o.file_ = nullptr;
  }
  return *this;
}

IoStatus RecordIo::open(const std::string& path, bool readOnly) {
  close();
  path_ = ResolvePathCase(path);
  readOnly_ = readOnly;
  errno_ = 0;
  errno = 0;
  // r+b neither creates nor truncates. w+b empties an existing file, so it is tried only after
  // ENOENT.
  file_ = std::fopen(path_.c_str(), readOnly ? "rb" : "r+b");
  if (!file_ && !readOnly && errno == ENOENT) {
    // Absent: create it empty, but only inside a directory that exists.
    std::error_code ec;
    const fs::path parent = fs::path(path_).parent_path();
    if (parent.empty() || fs::is_directory(parent, ec)) {
      errno = 0;
      file_ = std::fopen(path_.c_str(), "w+b");
    }
  }
  if (!file_) {
    // ENOENT stands in when the failure left no error number.
    errno_ = errno ? errno : ENOENT;
    return (errno_ == ENOENT || errno_ == ENOTDIR) ? IoStatus::NotFound : IoStatus::Error;
  }
  return IoStatus::Ok;
}

void RecordIo::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

IoStatus RecordIo::readAt(int64_t offset, std::span<uint8_t> out) {
  // Clearing first is what makes a short read at the end of the file come back as zeros with Ok.
  std::fill(out.begin(), out.end(), uint8_t{0});
  if (!file_) return IoStatus::NotOpen;
  if (offset < 0) return IoStatus::Error;
  if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) {
    errno_ = errno;
    return IoStatus::Error;
  }
  const size_t got = std::fread(out.data(), 1, out.size(), file_);
  if (got < out.size() && std::ferror(file_)) {
    errno_ = errno;
    std::clearerr(file_);
    return IoStatus::Error;
  }
  std::clearerr(file_);  // end of file: the rest stays zero
  return IoStatus::Ok;
}

IoStatus RecordIo::writeAt(int64_t offset, std::span<const uint8_t> in) {
  if (!file_) return IoStatus::NotOpen;
  if (readOnly_ || offset < 0) return IoStatus::Error;
  // Cleared because the test for a short write below treats 0 as no error given, and a stale
  // number would mislead it.
  errno = 0;
  if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) {
    errno_ = errno;
    return IoStatus::Error;
  }
  const size_t put = std::fwrite(in.data(), 1, in.size(), file_);
  // A full disk may show only when the buffer is flushed, so ENOSPC counts as ShortWrite even if
  // fwrite took every byte.
  const int flushed = std::fflush(file_);
  if (put < in.size() || flushed != 0) {
    errno_ = errno;
    std::clearerr(file_);
    return errno_ == ENOSPC || (put < in.size() && errno_ == 0) ? IoStatus::ShortWrite : IoStatus::Error;
  }
  return IoStatus::Ok;
}

int64_t RecordIo::size() {
  if (!file_) return -1;
  // Moves the position to the end, which does not disturb readAt or writeAt.
  if (std::fseek(file_, 0, SEEK_END) != 0) return -1;
  return static_cast<int64_t>(std::ftell(file_));
}

}  // namespace kl
