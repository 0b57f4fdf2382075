// The advisory lock of an output path.
#include "kernel/sim/output_lock.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace vornax::sim {

namespace fs = std::filesystem;

namespace {

// The file beside `path` named "." + its name + `suffix`.
std::string besideAs(const std::string& path, const char* suffix) {
  const fs::path p(path);
  return (p.parent_path() / ("." + p.filename().string() + suffix)).string();
}

std::string holderOf(int fd) {
  char text[32] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return "another run";
  std::string pid(text, static_cast<std::size_t>(n));
  while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
  return pid.empty() ? "another run" : fmt::format("another run (process {})", pid);
}

// Whether `fd` is still the file at `path`: the run that held the lock may have removed it
// between our open and our lock, and a lock on a removed file guards nothing.
bool stillThere(int fd, const std::string& path) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

}  // namespace

std::string lockPathOf(const std::string& path) {
  return besideAs(path, ".lock");
}

std::string partialPathOf(const std::string& path) {
  return besideAs(path, ".partial");
}

std::string snapshotPathOf(const std::string& path) {
  return besideAs(path, ".snapshot");
}

void OutputLock::acquire(const std::string& path, const char* what) {
  release();
  const std::string lockPath = lockPathOf(path);
  for (;;) {
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return;  // no folder, or not writable: the output checks report it
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      const std::string holder = holderOf(fd);
      ::close(fd);
      if (error != EWOULDBLOCK) return;
      throw OutputLockedError(fmt::format(
          "the {} '{}' is being written by {}; nothing was run (wait for that run to end, or "
          "choose another path)",
          what, path, holder));
    }
    if (!stillThere(fd, lockPath)) {
      ::close(fd);
      continue;
    }
    const std::string pid = fmt::format("{}\n", ::getpid());
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) < 0) errno = 0;
    fd_ = fd;
    lockPath_ = lockPath;
    return;
  }
}

void OutputLock::release() {
  if (fd_ < 0) return;
  // Removed while still locked, so that no other run can lock the file being removed.
  ::unlink(lockPath_.c_str());
  ::close(fd_);
  fd_ = -1;
  lockPath_.clear();
}

}  // namespace vornax::sim
