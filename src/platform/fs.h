#pragma once
// The host file system: case-insensitive paths, small helpers and positioned record
// files. Every failure comes back as a status; nothing here throws.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kl {

enum class IoStatus {
  Ok,
  NotFound,      // the file is missing, its directory exists
  PathNotFound,  // a directory on the way is missing
  Error,         // anything else: access, disk full, short write, I/O error
};

struct IoResult {
  IoStatus status = IoStatus::Ok;
  int errnum = 0;       // the system's error number, 0 when none
  std::string message;  // the path and the system's words for the error

  bool ok() const { return status == IoStatus::Ok; }
  explicit operator bool() const { return ok(); }
};

// Paths are written with "\" or "/" alike.
inline bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// Error numbers of failed file operations in the PC numbering, as the error trap and
// the "Fatal Error #" line show them.
namespace err {
constexpr int16_t FileNotFound = 53;
constexpr int16_t DeviceIO = 57;
constexpr int16_t DiskFull = 61;
constexpr int16_t PathFileAccess = 75;
constexpr int16_t PathNotFound = 76;
}  // namespace err

// The error number of a result: FileNotFound, PathNotFound, DiskFull, PathFileAccess,
// DeviceIO for the rest; 0 for Ok.
int ErrorNumber(const IoResult& r);

// The path with every existing component spelt as it is on disk, matched without regard
// to letter case one component at a time; '\' is read as '/'. From the first component
// that does not exist on, the names stay as given (so new files get the name as given).
// A trailing separator is kept.
std::string ResolvePath(std::string path);

// DOS-style wildcard match without regard to case: '*' any run, '?' one character;
// "*.*" matches every name.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// All of these resolve their paths with ResolvePath first.
bool FileExists(const std::string& path);  // an ordinary file (symbolic links followed)
bool DirectoryExists(const std::string& path);
IoResult FileSize(const std::string& path, int64_t& size);
IoResult FreeDiskSpace(const std::string& path, int64_t& bytes);  // space free for this user
IoResult MakeDirectory(const std::string& path);                  // an existing one is an Error (EEXIST)
// Names (not paths) of the ordinary files in dir matching pattern, sorted.
IoResult ListFiles(const std::string& dir, std::string_view pattern, std::vector<std::string>& names);
// Copies a file over any old one and checks that the copy has the source's size.
IoResult CopyFile(const std::string& from, const std::string& to);
IoResult RemoveFile(const std::string& path);
IoResult RemoveEmptyDirectory(const std::string& path);
// Makes the entries of a directory (files made, renamed or removed in it) durable.
IoResult SyncDirectory(const std::string& dir);

// A file of fixed-length records read and written whole at their offsets.
class RecordFile {
 public:
  enum class Mode {
    ReadOnly,         // never written; missing -> NotFound
    ReadWrite,        // missing -> NotFound
    CreateIfMissing,  // read-write, made empty when missing
  };

  RecordFile() = default;
  ~RecordFile();
  RecordFile(RecordFile&& other) noexcept;
  RecordFile& operator=(RecordFile&& other) noexcept;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  IoResult open(const std::string& path, Mode mode);
  bool isOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }  // as resolved on disk

  // Reads len bytes at offset; what lies beyond the end of the file reads as zero bytes.
  // got (optional) receives the count of bytes actually present in the file.
  IoResult readAt(int64_t offset, void* buf, size_t len, size_t* got = nullptr) const;
  // Writes len bytes at offset in one write; a short write is an Error.
  IoResult writeAt(int64_t offset, const void* data, size_t len);
  IoResult size(int64_t& bytes) const;
  // Pushes written data to the disk.
  IoResult flush();
  // Pushes the file's data (not its times) to the disk, written to or not.
  IoResult syncData();
  // Cuts the file (or lengthens it with zero bytes) to bytes.
  IoResult truncate(int64_t bytes);
  // Flushes when written to, then closes; closing a closed file is Ok.
  IoResult close();

 private:
  int fd_ = -1;
  bool written_ = false;
  std::string path_;
};

// A test hook in the writes of RecordFile (writeAt and truncate), so that tests can
// walk a run write by write. Writes are counted from 1 while the hook is armed.
// crashAfter >= 0: the writes after that many are dropped as a killed program would
// never make them (they report success), and onCrash is called at the first dropped
// one; failAt > 0: that write fails with failErrno, as a full disk or a bad sector
// would make it. Not for use outside tests.
struct WriteFaults {
  bool armed = false;
  int64_t writes = 0;
  int64_t crashAfter = -1;
  int64_t failAt = -1;
  int failErrno = 28;  // ENOSPC
  bool crashed = false;
  std::function<void()> onCrash;
};
WriteFaults& TestWriteFaults();

}  // namespace kl
