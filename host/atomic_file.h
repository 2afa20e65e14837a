#pragma once
// The files the host writes. Each is written under a temporary name of its
// own beside its target and renamed over the target only when it is whole, so
// that a reader finds either the previous file or the new one, never a part.
// lumbor removes only the temporary files it created, and never replaces a
// path that is not a regular file: a directory, device, FIFO or socket is left
// as it is and the write refused. A symbolic link is followed to the regular
// file it names, which is replaced while the link is kept.
#include <filesystem>
#include <optional>
#include <span>
#include <streambuf>
#include <string>
#include <string_view>

namespace lumbor::host {

// Why a file lumbor writes may not take the place of `target`, as the end of
// a sentence ("it is a directory"); nothing when `target` is missing or a
// regular file, or a link to one.
std::optional<std::string> unwritable_target(const std::filesystem::path& target);

// Why the input data file `path` cannot be read as one, as the end of a
// sentence; nothing when it is a regular file or a link to one.
std::optional<std::string> unreadable_input(const std::filesystem::path& path);

// Opens the input data file `path` for reading without waiting on it (a FIFO
// put in its place after it was listed must not hold the run) and checks that
// what was opened is a regular file. Returns the descriptor, or -1 with `why`
// set as the end of a sentence.
int open_input(const std::filesystem::path& path, std::string& why);

// A new file that replaces its target when it is complete. Until then the
// target is untouched; when it is discarded (or destroyed before it replaced
// its target) only its temporary file is removed.
class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile() { discard(); }
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file beside `target` (beside the file a link names).
  // False, with `why` set as the end of a sentence, when the target may not be
  // replaced or the temporary file cannot be made.
  bool create(const std::filesystem::path& target, std::string& why);
  bool is_open() const { return fd_ >= 0; }
  int descriptor() const { return fd_; }
  // Writes all of `bytes`; false on a failure of the file system.
  bool write(std::string_view bytes);
  // Puts the file's blocks on the disk before it replaces its target, for a
  // file that must survive a failure of the machine.
  bool sync();
  // Renames the complete file over its target. False, with `why` set, when the
  // target is no longer a path a file may replace or the rename fails; the
  // temporary file is then removed.
  bool replace_target(std::string& why);
  // Removes the temporary file, if there is one.
  void discard();
  // Where the file goes: the target itself, or the regular file a link names.
  const std::filesystem::path& destination() const { return destination_; }

 private:
  std::filesystem::path destination_;
  std::string temporary_;  // registered with the interrupt handler by its address
  int fd_ = -1;
  bool closed_ = false;
};

// Replaces the targets of all `files` in turn, with interrupts held off so
// that they are all renamed or none. When one fails, the ones not yet renamed
// are discarded; `why` names the first failure.
bool replace_targets(std::span<AtomicFile* const> files, std::string& why);

// Writes `text` to `target` in one replacement; `durable` syncs it first.
bool write_file_atomically(const std::filesystem::path& target, std::string_view text, bool durable,
                           std::string& why);

// An output stream buffer on a descriptor, in a buffer the caller holds and
// keeps for its life. A failed write fails the stream.
class DescriptorBuffer : public std::streambuf {
 public:
  DescriptorBuffer(int fd, char* buffer, std::size_t size);

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  bool drain();
  int fd_;
};

// An input stream buffer on a descriptor without a buffer of its own: the
// engine's reader takes the input in large blocks.
class DescriptorInput : public std::streambuf {
 public:
  explicit DescriptorInput(int fd) : fd_(fd) {}

 protected:
  int_type underflow() override;
  std::streamsize xsgetn(char* s, std::streamsize n) override;

 private:
  int fd_;
  char one_ = 0;
};

// While it lives, an interrupt (SIGINT, SIGTERM) is handled in one of two
// ways; the handlers in place before are put back when it ends.
class InterruptWatch {
 public:
  enum class Mode {
    // The temporary files of the AtomicFiles made in this thread while it
    // lives are removed, and the process ends by the signal as it would have.
    RemoveTemporariesAndEnd,
    // The signal is noted (see caught()) and the work goes on: a batch ends
    // the runs under way and starts no other.
    Note,
  };
  explicit InterruptWatch(Mode mode);
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  // The signal noted in Note mode, or 0.
  static int caught();
};

}  // namespace lumbor::host
