// Checked writes of whole rows to the results file and the run log.
#include "kernel/sim/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace vornax::sim {

namespace fs = std::filesystem;

namespace {
constexpr std::size_t kLargeBuffer = 1 << 16;

// Throws with the real reason when the folder of `path` cannot be made or the file not written.
void requireWritable(const std::string& path, const char* what) {
  const fs::path parent = fs::path(path).parent_path();
  std::error_code ec;
  if (!parent.empty() && !fs::is_directory(parent, ec)) {
    fs::create_directories(parent, ec);
    if (ec) {
      throw std::runtime_error(fmt::format("cannot make the folder '{}' for the {} '{}': {}",
                                           parent.string(), what, path, ec.message()));
    }
  }
  const fs::file_status status = fs::status(path, ec);
  if (fs::is_directory(status)) {
    throw std::runtime_error(fmt::format("cannot write the {} '{}': it is a folder", what, path));
  }
  const bool exists = fs::exists(status);
  const std::string checked = exists ? path : (parent.empty() ? "." : parent.string());
  if (::access(checked.c_str(), exists ? W_OK : W_OK | X_OK) != 0) {
    throw std::runtime_error(
        fmt::format("cannot write the {} '{}': {}", what, path, std::strerror(errno)));
  }
}

// The folders of `path` that do not exist yet, deepest first.
std::vector<fs::path> missingFolders(const std::string& path) {
  std::vector<fs::path> missing;
  std::error_code ec;
  for (fs::path folder = fs::path(path).parent_path(); !folder.empty() && !fs::exists(folder, ec);
       folder = folder.parent_path()) {
    missing.push_back(folder);
  }
  return missing;
}

// The first `bytes` bytes of `from` appended to `to`: copied within the kernel where the file
// system can, else read and written here.
bool copyPrefix(int from, int to, long long bytes) {
  loff_t done = 0;
  while (done < bytes) {
    const ssize_t n =
        ::copy_file_range(from, &done, to, nullptr, static_cast<std::size_t>(bytes - done), 0);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
      break;
    return false;
  }
  std::vector<char> block(1 << 16);
  while (done < bytes) {
    const ssize_t n = ::pread(from, block.data(),
                              static_cast<std::size_t>(std::min<long long>(
                                  bytes - done, static_cast<long long>(block.size()))),
                              done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    for (ssize_t put = 0; put < n;) {
      const ssize_t m = ::write(to, block.data() + put, static_cast<std::size_t>(n - put));
      if (m < 0 && errno == EINTR) continue;
      if (m <= 0) return false;
      put += m;
    }
    done += n;
  }
  return true;
}

// A device or a pipe is written as it is: it cannot be replaced by a rename.
bool isSpecial(const std::string& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  return fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status);
}

// The file a symbolic link names, so that the link stays and its file is replaced.
std::string replacedPath(const std::string& path) {
  std::error_code ec;
  if (!fs::is_symlink(path, ec)) return path;
  const fs::path target = fs::weakly_canonical(path, ec);
  return ec ? path : target.string();
}
}  // namespace

OutputFile::~OutputFile() {
  close();
}

void OutputFile::claim(const std::string& path, const char* what) {
  if (path.empty() || lock_.held()) return;
  direct_ = isSpecial(path);
  installPath_ = replacedPath(path);
  if (direct_) return;
  // The lock file lives beside the output: its folder is made here (prepare reports a failure).
  std::error_code ec;
  const fs::path parent = fs::path(installPath_).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);
  lock_.acquire(installPath_, what);
}

void OutputFile::checkLock(const std::string& path, const char* what) {
  if (path.empty() || isSpecial(path)) return;
  OutputLock probe;
  probe.acquire(replacedPath(path), what);
}

// The folders a run would make are made to see that they can be, and removed again.
void OutputFile::checkWritable(const std::string& path, const char* what) {
  if (path.empty()) return;
  const std::vector<fs::path> made = missingFolders(path);
  auto removeMade = [&made] {
    std::error_code ec;
    for (const fs::path& folder : made) fs::remove(folder, ec);
  };
  try {
    requireWritable(path, what);
  } catch (...) {
    removeMade();
    throw;
  }
  removeMade();
}

void OutputFile::prepare(const std::string& path, const char* what, bool deferred) {
  if (path.empty()) return;
  claim(path, what);
  requireWritable(path, what);
  path_ = path;
  what_ = what;
  lastWrite_ = std::chrono::steady_clock::now();
  if (!deferred && !open()) throw std::runtime_error(failure_);
}

bool OutputFile::open() {
  written_ = direct_ ? path_ : partialPathOf(installPath_);
  // The partial file is read as well as written: the copies put in place are read back from it.
  // What is written in place (a device, a pipe) is only written.
  const int flags = O_CREAT | O_TRUNC | O_CLOEXEC;
  fd_ = ::open(written_.c_str(), flags | (direct_ ? O_WRONLY : O_RDWR), 0666);
  if (fd_ < 0 && !direct_) {
    // A folder that takes no new file but holds a writable one: the file is written in place.
    direct_ = true;
    written_ = path_;
    fd_ = ::open(written_.c_str(), flags | O_WRONLY, 0666);
  }
  if (fd_ < 0) {
    failure_ = fmt::format("cannot write the {} '{}': {}", what_, path_, std::strerror(errno));
    return false;
  }
  installed_ = direct_;
  // The new file keeps the permissions of the one it replaces.
  struct stat previous {};
  if (!direct_ && ::stat(installPath_.c_str(), &previous) == 0 &&
      ::fchmod(fd_, previous.st_mode & 07777) != 0) {
    errno = 0;
  }
  return true;
}

bool OutputFile::install() {
  if (installed_) return true;
  if (::rename(written_.c_str(), installPath_.c_str()) != 0) {
    failure_ =
        fmt::format("cannot put the {} '{}' in place: {}", what_, path_, std::strerror(errno));
    dropPartial();
    return false;
  }
  installed_ = true;
  return true;
}

// A partial file that never held a whole row goes, so the path keeps the previous file.
void OutputFile::dropPartial() {
  if (installed_ || written_.empty()) return;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ::unlink(written_.c_str());
}

// `reached` bytes of the buffer may have reached the file: the whole lines among them are kept, a
// torn last line is cut off. Files that cannot be cut (a terminal, a pipe) keep what they got.
void OutputFile::fail(int error, std::size_t reached) {
  failure_ = fmt::format("writing the {} '{}' failed: {}", what_, path_, std::strerror(error));
  const std::string_view written(buffer_.data(), reached);
  const std::size_t lastNewline = written.rfind('\n');
  const std::size_t kept = lastNewline == std::string_view::npos ? 0 : lastNewline + 1;
  const auto lines = static_cast<long>(std::count(written.begin(), written.begin() + kept, '\n'));
  rowsWritten_ += std::max(0L, lines - otherLinesBuffered_);
  bytesWritten_ += static_cast<long long>(kept);
  if (::ftruncate(fd_, static_cast<off_t>(bytesWritten_)) != 0) errno = 0;
  buffer_.clear();
  rowsBuffered_ = otherLinesBuffered_ = 0;
  if (installed_) return;
  const std::string reason = failure_;
  if (rowsWritten_ > 0) install();
  dropPartial();
  failure_ = reason;
}

bool OutputFile::write() {
  if (failed()) return false;
  if (buffer_.size() == 0 || path_.empty()) {
    buffer_.clear();
    return true;
  }
  if (fd_ < 0 && !open()) {
    buffer_.clear();
    return false;
  }
  const char* data = buffer_.data();
  std::size_t left = buffer_.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail(n < 0 ? errno : ENOSPC, buffer_.size() - left);
      return false;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  bytesWritten_ += static_cast<long long>(buffer_.size());
  rowsWritten_ += rowsBuffered_;
  rowsBuffered_ = otherLinesBuffered_ = 0;
  buffer_.clear();
  lastWrite_ = std::chrono::steady_clock::now();
  return publish();
}

bool OutputFile::publish() {
  if (installed_ || bytesWritten_ == 0 || bytesWritten_ < 2 * published_) return true;
  const std::string snapshot = snapshotPathOf(installPath_);
  const int copy = ::open(snapshot.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  bool copied = copy >= 0;
  struct stat mode {};
  if (copied && ::fstat(fd_, &mode) == 0 && ::fchmod(copy, mode.st_mode & 07777) != 0) errno = 0;
  copied = copied && copyPrefix(fd_, copy, bytesWritten_);
  const int error = errno;
  if (copy >= 0 && ::close(copy) != 0) copied = false;
  if (!copied || ::rename(snapshot.c_str(), installPath_.c_str()) != 0) {
    failure_ = fmt::format("cannot put the {} '{}' in place: {}", what_, path_,
                           std::strerror(copied ? errno : error));
    ::unlink(snapshot.c_str());
    // The rows written so far are not lost: the partial file takes the path when the run ends.
    return false;
  }
  published_ = bytesWritten_;
  return true;
}

bool OutputFile::commit() {
  if (failed()) return false;
  // A deferred file is created with its first data row, not with its header.
  if (fd_ < 0 && rowsBuffered_ == 0) return true;
  if (buffer_.size() < kLargeBuffer &&
      std::chrono::steady_clock::now() - lastWrite_ < std::chrono::seconds(1)) {
    return true;
  }
  return write();
}

bool OutputFile::flush() {
  if (fd_ < 0 && rowsBuffered_ == 0) return !failed();
  return write();
}

void OutputFile::discard() {
  buffer_.clear();
  rowsBuffered_ = otherLinesBuffered_ = 0;
  dropPartial();
}

bool OutputFile::close() {
  bool ok = flush();
  if (!installed_ && bytesWritten_ > 0 && !install()) ok = false;
  dropPartial();
  if (fd_ >= 0) {
    if (::close(fd_) != 0 && ok) {
      failure_ = fmt::format("writing the {} '{}' failed: {}", what_, path_, std::strerror(errno));
      ok = false;
    }
    fd_ = -1;
  }
  lock_.release();
  return ok;
}

}  // namespace vornax::sim
