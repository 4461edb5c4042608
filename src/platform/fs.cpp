#include "platform/fs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/text.h"

namespace kl {

namespace {

std::string parentOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool isDir(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

IoResult failure(int err, const std::string& path) {
  IoResult r;
  r.errnum = err;
  r.message = path + ": " + std::strerror(err);
  if (err == ENOENT) {
    // Which of the two not-found conditions: the file itself, or a directory on the way.
    std::string dir = parentOf(path);
    r.status = isDir(dir) ? IoStatus::NotFound : IoStatus::PathNotFound;
  } else if (err == ENOTDIR) {
    r.status = IoStatus::PathNotFound;
  } else {
    r.status = IoStatus::Error;
  }
  return r;
}

IoResult failureText(int err, const std::string& path, const std::string& what) {
  IoResult r = failure(err, path);
  r.message = path + ": " + what;
  return r;
}

bool exists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

// The entry of a listing whose name equals name without regard to case, the exact
// spelling first; else the first in byte order, so the choice does not depend on the
// directory's order. Empty when there is none. The listing is sorted.
std::string pickName(const std::vector<std::string>& names, const std::string& name) {
  if (std::binary_search(names.begin(), names.end(), name)) return name;
  for (const std::string& n : names)
    if (SameIgnoringCase(n, name)) return n;
  return {};
}

// Directory listings kept for the whole run, so that the spelling of a path on disk is
// not looked up by listing every directory on the way each time. A listing is read
// again when a name is not in it, or when a path made from it is not there any more.
class ListingCache {
 public:
  // The name as on disk in dir (an absolute path); empty when it is not there.
  std::string find(const std::string& dir, const std::string& name, bool fresh) {
    std::lock_guard<std::mutex> lock(m_);
    auto it = lists_.find(dir);
    bool read = false;
    if (it == lists_.end() || fresh) {
      it = reread(dir);
      read = true;
    }
    if (it == lists_.end()) return exists(dir + "/" + name) ? name : std::string();  // cannot be listed
    std::string found = pickName(it->second, name);
    if (found.empty() && !read) {
      it = reread(dir);  // it may have come since
      if (it != lists_.end()) found = pickName(it->second, name);
    }
    return found;
  }

 private:
  using Lists = std::unordered_map<std::string, std::vector<std::string>>;
  Lists::iterator reread(const std::string& dir) {
    lists_.erase(dir);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return lists_.end();
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) {
      std::string_view n = e->d_name;
      if (n != "." && n != "..") names.emplace_back(n);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    if (lists_.size() > 4096) lists_.clear();  // a run touches a few dozen folders
    return lists_.emplace(dir, std::move(names)).first;
  }
  std::mutex m_;
  Lists lists_;
};

ListingCache& listings() {
  static ListingCache cache;
  return cache;
}

// What the test hook makes of the next write: 0 go on, 1 drop it (after a crash),
// otherwise the error number to fail it with.
int nextWriteFault() {
  WriteFaults& f = TestWriteFaults();
  if (!f.armed) return 0;
  if (f.crashed) return 1;
  ++f.writes;
  if (f.crashAfter >= 0 && f.writes > f.crashAfter) {
    f.crashed = true;
    if (f.onCrash) f.onCrash();
    return 1;
  }
  if (f.failAt > 0 && f.writes == f.failAt) return f.failErrno;
  return 0;
}

}  // namespace

WriteFaults& TestWriteFaults() {
  static WriteFaults faults;
  return faults;
}

int ErrorNumber(const IoResult& r) {
  switch (r.status) {
    case IoStatus::Ok: return 0;
    case IoStatus::NotFound: return err::FileNotFound;
    case IoStatus::PathNotFound: return err::PathNotFound;
    case IoStatus::Error: break;
  }
  switch (r.errnum) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return err::DiskFull;
    case EACCES:
    case EPERM:
    case EEXIST:
    case EROFS:
    case EISDIR:
    case EBUSY:
    case ENOTEMPTY: return err::PathFileAccess;
    default: return err::DeviceIO;
  }
}

std::string ResolvePath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty()) return path;
  const bool absolute = path.front() == '/';
  const bool trailing = path.back() == '/';

  // A relative path is looked up under the current directory, which is spelt as on
  // disk already; only the part given is resolved and returned.
  std::string base = "/";
  if (!absolute) {
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd) == nullptr) return path;
    base = cwd;
    if (base.back() != '/') base += '/';
  }

  std::vector<std::string> parts;
  for (size_t i = 0; i < path.size();) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    if (j > i) parts.push_back(path.substr(i, j - i));
    i = j + 1;
  }

  auto resolve = [&](bool fresh, std::string& existing) {
    std::string out;       // below base
    bool missing = false;  // from here on nothing exists, so names stay as given
    for (size_t k = 0; k < parts.size(); ++k) {
      std::string comp = parts[k];
      if (!missing && comp != "." && comp != "..") {
        std::string dir = base + out;
        if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        std::string found = listings().find(dir, comp, fresh);
        if (found.empty()) missing = true;
        else comp = found;
      }
      out += comp;
      if (!missing) existing = out;
      if (k + 1 < parts.size() || trailing) out += '/';
    }
    return out;
  };
  std::string existing;
  std::string out = resolve(false, existing);
  // What the kept listings said is there must still be there (a file may have gone, or
  // come back spelt otherwise); if not, look again.
  if (!existing.empty() && !exists(base + existing)) {
    existing.clear();
    out = resolve(true, existing);
  }
  return absolute ? "/" + out : out;
}

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  if (pattern == "*.*") return true;
  // Iterative wildcard match with one back-track point for the last '*'.
  size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(ResolvePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) { return isDir(ResolvePath(path)); }

IoResult FileSize(const std::string& path, int64_t& size) {
  std::string p = ResolvePath(path);
  struct stat st;
  if (::stat(p.c_str(), &st) != 0) return failure(errno, p);
  if (!S_ISREG(st.st_mode)) return failure(EISDIR, p);
  size = st.st_size;
  return {};
}

IoResult FreeDiskSpace(const std::string& path, int64_t& bytes) {
  std::string p = ResolvePath(path.empty() ? "." : path);
  struct statvfs vs;
  if (::statvfs(p.c_str(), &vs) != 0) return failure(errno, p);
  bytes = static_cast<int64_t>(vs.f_bavail) * static_cast<int64_t>(vs.f_frsize);
  return {};
}

IoResult MakeDirectory(const std::string& path) {
  std::string p = ResolvePath(path);
  if (!p.empty() && p.back() == '/' && p.size() > 1) p.pop_back();
  if (::mkdir(p.c_str(), 0755) != 0) return failure(errno, p);
  return {};
}

IoResult ListFiles(const std::string& dir, std::string_view pattern, std::vector<std::string>& names) {
  names.clear();
  std::string d = ResolvePath(dir.empty() ? "." : dir);
  DIR* h = ::opendir(d.c_str());
  if (!h) {
    IoResult r = failure(errno, d);
    if (r.status == IoStatus::NotFound) r.status = IoStatus::PathNotFound;  // the directory is the path
    return r;
  }
  std::string base = d.back() == '/' ? d : d + '/';
  while (dirent* e = ::readdir(h)) {
    std::string n = e->d_name;
    if (n == "." || n == ".." || !MatchesPattern(n, pattern)) continue;
    struct stat st;
    if (::stat((base + n).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(n);
  }
  ::closedir(h);
  std::sort(names.begin(), names.end());
  return {};
}

IoResult CopyFile(const std::string& from, const std::string& to) {
  std::string src = ResolvePath(from), dst = ResolvePath(to);
  std::error_code ec;
  std::filesystem::copy_file(src, dst, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) {
    // Tell which side failed: a missing source is the caller's not-found case.
    if (!exists(src)) return failure(ENOENT, src);
    return failure(ec.value(), dst);
  }
  int64_t a = -1, b = -2;
  IoResult r = FileSize(src, a);
  if (!r) return r;
  r = FileSize(dst, b);
  if (!r) return r;
  if (a != b) return failureText(EIO, dst, "copy is " + std::to_string(b) + " bytes, not " + std::to_string(a));
  return {};
}

IoResult RemoveFile(const std::string& path) {
  std::string p = ResolvePath(path);
  if (::unlink(p.c_str()) != 0) return failure(errno, p);
  return {};
}

IoResult RemoveEmptyDirectory(const std::string& path) {
  std::string p = ResolvePath(path);
  if (p.size() > 1 && p.back() == '/') p.pop_back();
  if (::rmdir(p.c_str()) != 0) return failure(errno, p);
  return {};
}

IoResult SyncDirectory(const std::string& dir) {
  if (TestWriteFaults().crashed) return {};
  std::string p = ResolvePath(dir.empty() ? "." : dir);
  int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return failure(errno, p);
  IoResult r;
  if (::fsync(fd) != 0 && errno != EINVAL) r = failure(errno, p);
  ::close(fd);
  return r;
}

// ---------------------------------------------------------------- RecordFile

RecordFile::~RecordFile() { close(); }

RecordFile::RecordFile(RecordFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      written_(std::exchange(other.written_, false)),
      path_(std::move(other.path_)) {}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = std::exchange(other.fd_, -1);
    written_ = std::exchange(other.written_, false);
    path_ = std::move(other.path_);
  }
  return *this;
}

IoResult RecordFile::open(const std::string& path, Mode mode) {
  IoResult closed = close();
  if (!closed) return closed;
  std::string p = ResolvePath(path);
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::ReadOnly: flags |= O_RDONLY; break;
    case Mode::ReadWrite: flags |= O_RDWR; break;
    case Mode::CreateIfMissing: flags |= O_RDWR | O_CREAT; break;
  }
  int fd;
  do fd = ::open(p.c_str(), flags, 0644);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return failure(errno, p);
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return failure(EISDIR, p);
  }
  fd_ = fd;
  path_ = p;
  written_ = false;
  return {};
}

IoResult RecordFile::readAt(int64_t offset, void* buf, size_t len, size_t* got) const {
  auto* out = static_cast<unsigned char*>(buf);
  if (got) *got = 0;
  if (fd_ < 0) return failureText(EBADF, path_, "file not open");
  if (offset < 0) return failureText(EINVAL, path_, "negative offset");
  size_t have = 0;
  while (have < len) {
    ssize_t n = ::pread(fd_, out + have, len - have, static_cast<off_t>(offset + static_cast<int64_t>(have)));
    if (n < 0) {
      if (errno == EINTR) continue;
      std::memset(out + have, 0, len - have);
      return failure(errno, path_);
    }
    if (n == 0) break;  // end of file
    have += static_cast<size_t>(n);
  }
  std::memset(out + have, 0, len - have);
  if (got) *got = have;
  return {};
}

IoResult RecordFile::writeAt(int64_t offset, const void* data, size_t len) {
  if (fd_ < 0) return failureText(EBADF, path_, "file not open");
  if (offset < 0) return failureText(EINVAL, path_, "negative offset");
  if (int fault = nextWriteFault(); fault == 1) {
    return {};
  } else if (fault != 0) {
    return failure(fault, path_);
  }
  ssize_t n;
  do n = ::pwrite(fd_, data, len, static_cast<off_t>(offset));
  while (n < 0 && errno == EINTR);
  if (n < 0) return failure(errno, path_);
  written_ = true;
  if (static_cast<size_t>(n) != len)
    return failureText(ENOSPC, path_, "short write (" + std::to_string(n) + " of " + std::to_string(len) + " bytes)");
  return {};
}

IoResult RecordFile::size(int64_t& bytes) const {
  if (fd_ < 0) return failureText(EBADF, path_, "file not open");
  struct stat st;
  if (::fstat(fd_, &st) != 0) return failure(errno, path_);
  bytes = st.st_size;
  return {};
}

IoResult RecordFile::flush() {
  if (fd_ < 0 || !written_ || TestWriteFaults().crashed) return {};
  if (::fsync(fd_) != 0 && errno != EINVAL) return failure(errno, path_);
  return {};
}

IoResult RecordFile::syncData() {
  if (fd_ < 0) return failureText(EBADF, path_, "file not open");
  if (TestWriteFaults().crashed) return {};
  if (::fdatasync(fd_) != 0 && errno != EINVAL) return failure(errno, path_);
  return {};
}

IoResult RecordFile::truncate(int64_t bytes) {
  if (fd_ < 0) return failureText(EBADF, path_, "file not open");
  if (bytes < 0) return failureText(EINVAL, path_, "negative length");
  if (int fault = nextWriteFault(); fault == 1) {
    return {};
  } else if (fault != 0) {
    return failure(fault, path_);
  }
  int rc;
  do rc = ::ftruncate(fd_, static_cast<off_t>(bytes));
  while (rc != 0 && errno == EINTR);
  if (rc != 0) return failure(errno, path_);
  written_ = true;
  return {};
}

IoResult RecordFile::close() {
  if (fd_ < 0) return {};
  IoResult r = flush();
  if (::close(fd_) != 0 && r.ok() && errno != EINTR) r = failure(errno, path_);
  fd_ = -1;
  written_ = false;
  return r;
}

}  // namespace kl
