#pragma once
// Random-access files of fixed-length records, opened by a name matched without
// regard to letter case. Failures come back as a status, never as an exception.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace kl {

enum class IoStatus {
  Ok,
  NotFound,      // the file or a directory of its path does not exist
  NotOpen,       // no file is open under this handle
  ShortWrite,    // fewer bytes written than asked (full disk)
  Error,         // any other failure of the host
};

// A path whose components are matched without regard to letter case, one at a time:
// each existing component is replaced by the name it has on disk; from the first one
// that does not exist the rest is kept as given. "\" is read as "/".
std::string ResolvePathCase(const std::string& path);

class RecordIo {
 public:
  RecordIo() = default;
  ~RecordIo();
  RecordIo(const RecordIo&) = delete;
  RecordIo& operator=(const RecordIo&) = delete;
  RecordIo(RecordIo&& other) noexcept;
  RecordIo& operator=(RecordIo&& other) noexcept;

  // Opens Path (resolved by ResolvePathCase). ReadOnly never creates or changes the
  // file; otherwise an absent file is created empty.
  IoStatus open(const std::string& path, bool readOnly);
  void close();
  bool isOpen() const { return file_ != nullptr; }
  bool readOnly() const { return readOnly_; }
  const std::string& path() const { return path_; }
  // System error number of the last failure (0 when none).
  int lastErrno() const { return errno_; }

  // Reads Out.size() bytes at Offset; what lies beyond the end of the file reads as
  // zero bytes.
  IoStatus readAt(int64_t offset, std::span<uint8_t> out);
  // Writes In at Offset as one write, and hands it to the system before returning.
  IoStatus writeAt(int64_t offset, std::span<const uint8_t> in);
  // Size of the file in bytes, -1 on failure.
  int64_t size();

 private:
  std::FILE* file_ = nullptr;
  bool readOnly_ = false;
  std::string path_;
  int errno_ = 0;
};

}  // namespace kl
