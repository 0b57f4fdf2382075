// A results file or run log written as the run goes. Whole rows only: rows are gathered in a buffer
// and handed to the file in one write at most once a second (and when the run ends), and a write
// that fails is cut back to the last complete row, so the file never ends in a torn line. Every
// write is checked; after a failure the file takes no more rows and says why and how many rows it
// holds.
//
// One run owns the path (OutputLock), and the path always holds one whole run, also when the run is
// killed at any moment: a regular file is written to ".NAME.partial" in the same folder, which the
// path never shows while it grows (a write that a kill stops halfway leaves a torn line, and a
// file in place would show it). Instead, after a write is done, a copy of the whole rows so far
// (".NAME.snapshot", copied in the kernel) replaces the path by a rename, which is atomic: at the
// first write, then each time the file has doubled, so the copies cost at most the file's size
// once more. When the run ends, fails or is interrupted, the partial file itself replaces the path
// with every row. Until the first write the path keeps the previous file. A deferred file's first
// write holds its first data row, so a run that stops before that leaves an existing file as it
// was. A device or a pipe (/dev/stdout) is written directly.
#pragma once

#include <fmt/format.h>

#include <chrono>
#include <string>

#include "kernel/sim/output_lock.h"

namespace vornax::sim {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Makes the file's folder and checks that the file can be written; throws std::runtime_error
  // with the reason otherwise. Without `deferred` the file is created (or emptied) now. "" writes
  // nothing.
  void prepare(const std::string& path, const char* what, bool deferred);
  // Takes the path's lock before prepare, so that a second run is refused before anything is
  // written; throws OutputLockedError. prepare takes it when this was not called.
  void claim(const std::string& path, const char* what);
  // What claim and prepare would refuse, without making a folder or writing anything; each throws
  // std::runtime_error (OutputLockedError) with the same message.
  static void checkLock(const std::string& path, const char* what);
  static void checkWritable(const std::string& path, const char* what);
  bool isPrepared() const { return !path_.empty(); }
  const std::string& path() const { return path_; }

  // Text of the rows being gathered; end each row with endRow.
  fmt::memory_buffer& buffer() { return buffer_; }
  void endRow(bool dataRow) { (dataRow ? rowsBuffered_ : otherLinesBuffered_) += 1; }
  // Writes the gathered rows when a second has passed since the last write or the buffer is
  // large; false once a write has failed.
  bool commit();
  // Writes the gathered rows now; false once a write has failed.
  bool flush();
  // Drops the gathered rows; a deferred file not yet written stays untouched.
  void discard();
  bool close();

  bool failed() const { return !failure_.empty(); }
  // "writing the results file 'x' failed: No space left on device"
  const std::string& failure() const { return failure_; }
  long rowsWritten() const { return rowsWritten_; }

 private:
  bool open();
  bool write();
  void fail(int error, std::size_t reached);
  // A copy of the whole rows written so far replaces the path, when the file has doubled since
  // the last copy.
  bool publish();
  // The partial file replaces the path, with every row it holds.
  bool install();
  void dropPartial();

  std::string path_;
  std::string installPath_;  // path_, or the file it links to
  std::string written_;      // the partial file while not installed, else path_
  bool direct_ = false;      // a device or a pipe: no lock, no partial file
  bool installed_ = false;
  long long published_ = 0;  // bytes of the last copy put in place
  OutputLock lock_;
  const char* what_ = "";
  int fd_ = -1;
  fmt::memory_buffer buffer_;
  long rowsBuffered_ = 0;
  long otherLinesBuffered_ = 0;  // the header, ahead of the rows
  long rowsWritten_ = 0;
  long long bytesWritten_ = 0;  // of complete rows
  std::string failure_;
  std::chrono::steady_clock::time_point lastWrite_;
};

}  // namespace vornax::sim
