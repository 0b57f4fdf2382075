// Checked writes of whole rows to the results file and the run log.
#include "kernel/sim/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string_view>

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
}  // namespace

OutputFile::~OutputFile() {
  close();
}

void OutputFile::prepare(const std::string& path, const char* what, bool deferred) {
  if (path.empty()) return;
  requireWritable(path, what);
  path_ = path;
  what_ = what;
  lastWrite_ = std::chrono::steady_clock::now();
  if (!deferred && !open()) throw std::runtime_error(failure_);
}

bool OutputFile::open() {
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    failure_ = fmt::format("cannot write the {} '{}': {}", what_, path_, std::strerror(errno));
    return false;
  }
  return true;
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
}

bool OutputFile::close() {
  const bool ok = flush();
  if (fd_ >= 0) {
    if (::close(fd_) != 0 && ok) {
      failure_ = fmt::format("writing the {} '{}' failed: {}", what_, path_, std::strerror(errno));
      fd_ = -1;
      return false;
    }
    fd_ = -1;
  }
  return ok;
}

}  // namespace vornax::sim
