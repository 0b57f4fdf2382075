// A stand-in for a kill that lands in the middle of a write, for the tests of the results files:
// preloaded into `vornax run` (LD_PRELOAD), it passes every write through until the N-th write of
// at least 4 KiB (N from VORNAX_TEST_KILL_AT_WRITE), puts down only the first half of that one,
// as a write stopped at a page boundary would, and kills the process. Built without the sanitizers,
// so that it wraps the program's own write.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

namespace {
using WriteFunction = ssize_t (*)(int, const void*, size_t);

WriteFunction realWrite() {
  static const auto real = reinterpret_cast<WriteFunction>(dlsym(RTLD_NEXT, "write"));
  return real;
}

long killAt() {
  static const long at = [] {
    const char* text = std::getenv("VORNAX_TEST_KILL_AT_WRITE");
    return text ? std::atol(text) : 0L;
  }();
  return at;
}
}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  static long largeWrites = 0;
  if (size >= 4096 && killAt() > 0 && ++largeWrites == killAt()) {
    realWrite()(fd, data, size / 2);
    raise(SIGKILL);
  }
  return realWrite()(fd, data, size);
}
