#include "host/atomic_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <utility>

namespace lumbor::host {
namespace fs = std::filesystem;
namespace {

// ---- what a path is ---------------------------------------------------------------------

// "a directory", "a device"...: a path that is neither missing nor a regular file.
const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

std::string it_is(const char* kind, bool through_link) {
  return std::string(through_link ? "it is a symbolic link to " : "it is ") + kind;
}

// Why `path` is no regular file (following a link), or nothing when it is
// one; `missing` is what to say of a path that does not exist (nothing: fine).
std::optional<std::string> not_a_regular_file(const fs::path& path, const char* missing) {
  struct stat own {};
  if (::lstat(path.c_str(), &own) != 0) {
    if (errno == ENOENT && missing != nullptr) return std::string(missing);
    // Missing, or beyond our sight: the open or the creation says what is wrong.
    return std::nullopt;
  }
  const bool link = S_ISLNK(own.st_mode);
  struct stat st = own;
  if (link && ::stat(path.c_str(), &st) != 0) {
    return std::string(errno == ELOOP ? "it is a loop of symbolic links"
                                      : "it is a symbolic link that leads to no file");
  }
  if (S_ISREG(st.st_mode)) return std::nullopt;
  return it_is(kind_of(st.st_mode), link);
}

std::string error_text(int error) { return std::generic_category().message(error); }

// ---- interrupts -------------------------------------------------------------------------

enum WatchMode : int { kNoWatch = 0, kRemoveAndEnd = 1, kNote = 2 };

// Plain lock-free atomics: the handler reads them, and nothing else.
std::atomic<int> watch_mode{kNoWatch};
std::atomic<int> caught_signal{0};
// The temporary files of a run whose interrupt removes them. A single run
// writes five files at most; a name that finds no slot is only not removed.
std::array<std::atomic<const char*>, 16> temporaries{};
struct sigaction previous_int {
}, previous_term{};

extern "C" void on_interrupt(int signal) {
  if (watch_mode.load() == kNote) {
    caught_signal.store(signal);
    return;
  }
  for (std::atomic<const char*>& slot : temporaries) {
    if (const char* name = slot.load()) ::unlink(name);
  }
  // The handler was reset as it was entered: the process ends by the signal,
  // delivered as this handler returns.
  ::raise(signal);
}

void remember(const char* name) {
  for (std::atomic<const char*>& slot : temporaries) {
    const char* empty = nullptr;
    if (slot.compare_exchange_strong(empty, name)) return;
  }
}

void forget(const char* name) {
  for (std::atomic<const char*>& slot : temporaries) {
    const char* expected = name;
    if (slot.compare_exchange_strong(expected, nullptr)) return;
  }
}

// Holds interrupts off in this thread while a name is made, renamed or
// removed, so that the handler never sees a name that is not (or no longer)
// ours. Nothing to hold when no handler removes files.
class HeldInterrupts {
 public:
  HeldInterrupts() : held_(watch_mode.load() == kRemoveAndEnd) {
    if (!held_) return;
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, &previous_);
  }
  ~HeldInterrupts() {
    if (held_) pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  HeldInterrupts(const HeldInterrupts&) = delete;
  HeldInterrupts& operator=(const HeldInterrupts&) = delete;

 private:
  bool held_;
  sigset_t previous_{};
};

// ---- temporary names --------------------------------------------------------------------

// Six letters or digits that differ from one call to the next and from
// process to process; the exclusive creation settles any clash.
std::string name_suffix() {
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t x =
      counter.fetch_add(1) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(::getpid()) << 32 ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string s(6, 'a');
  for (char& c : s) {
    c = kLetters[x % 36];
    x /= 36;
  }
  return s;
}

// A hidden name beside `destination` that tells whose file it will be.
std::string temporary_name(const fs::path& destination) {
  constexpr std::size_t kLongestName = 255;
  const std::string file = destination.filename().string();
  std::string name = "." + file + "." + name_suffix() + ".tmp";
  if (name.size() > kLongestName) name = ".lumbor." + name_suffix() + ".tmp";
  const fs::path folder = destination.parent_path();
  return ((folder.empty() ? fs::path(".") : folder) / name).string();
}

}  // namespace

std::optional<std::string> unwritable_target(const fs::path& target) {
  return not_a_regular_file(target, nullptr);
}

std::optional<std::string> unreadable_input(const fs::path& path) {
  return not_a_regular_file(path, "it does not exist");
}

int open_input(const fs::path& path, std::string& why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    why = unreadable_input(path).value_or(error_text(error));
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = ::fstat(fd, &st) == 0 ? it_is(kind_of(st.st_mode), false) : error_text(errno);
    ::close(fd);
    return -1;
  }
  // Reads of a regular file never wait; the flag is cleared all the same.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// ---- AtomicFile -------------------------------------------------------------------------

bool AtomicFile::create(const fs::path& target, std::string& why) {
  discard();
  if (std::optional<std::string> refused = unwritable_target(target)) {
    why = std::move(*refused);
    return false;
  }
  std::error_code ec;
  destination_ = target;
  struct stat own {};
  if (::lstat(target.c_str(), &own) == 0 && S_ISLNK(own.st_mode)) {
    destination_ = fs::canonical(target, ec);
    if (ec) {
      why = "the file its symbolic link names cannot be found: " + ec.message();
      return false;
    }
  }
  // The new file keeps the permissions of the one it replaces.
  struct stat existing {};
  const bool replaces = ::stat(destination_.c_str(), &existing) == 0;

  HeldInterrupts held;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary_ = temporary_name(destination_);
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ >= 0 || errno != EEXIST) break;
  }
  if (fd_ < 0) {
    why = error_text(errno);
    temporary_.clear();
    return false;
  }
  closed_ = false;
  if (watch_mode.load() == kRemoveAndEnd) remember(temporary_.c_str());
  if (replaces) (void)::fchmod(fd_, existing.st_mode & 0777);
  return true;
}

bool AtomicFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool AtomicFile::sync() { return ::fsync(fd_) == 0; }

bool AtomicFile::replace_target(std::string& why) {
  if (temporary_.empty()) {
    why = "it was not written";
    return false;
  }
  if (!closed_) {
    closed_ = true;
    if (::close(fd_) != 0) {
      why = error_text(errno);
      fd_ = -1;
      discard();
      return false;
    }
    fd_ = -1;
  }
  // The target may have changed since the file was begun.
  if (std::optional<std::string> refused = unwritable_target(destination_)) {
    why = std::move(*refused);
    discard();
    return false;
  }
  HeldInterrupts held;
  if (::rename(temporary_.c_str(), destination_.c_str()) != 0) {
    why = error_text(errno);
    discard();
    return false;
  }
  forget(temporary_.c_str());
  temporary_.clear();
  return true;
}

void AtomicFile::discard() {
  HeldInterrupts held;
  if (fd_ >= 0 && !closed_) ::close(fd_);
  fd_ = -1;
  if (temporary_.empty()) return;
  ::unlink(temporary_.c_str());
  forget(temporary_.c_str());
  temporary_.clear();
}

bool replace_targets(std::span<AtomicFile* const> files, std::string& why) {
  HeldInterrupts held;
  // Every target is looked at before the first is replaced: a refusal leaves
  // the whole previous set.
  for (AtomicFile* file : files) {
    if (std::optional<std::string> refused = unwritable_target(file->destination())) {
      why = file->destination().string() + ": " + *refused;
      for (AtomicFile* f : files) f->discard();
      return false;
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string failure;
    if (files[i]->replace_target(failure)) continue;
    why = files[i]->destination().string() + ": " + failure;
    for (std::size_t k = i + 1; k < files.size(); ++k) files[k]->discard();
    return false;
  }
  return true;
}

bool write_file_atomically(const fs::path& target, std::string_view text, bool durable,
                           std::string& why) {
  AtomicFile file;
  if (!file.create(target, why)) return false;
  if (!file.write(text) || (durable && !file.sync())) {
    why = error_text(errno);
    return false;
  }
  return file.replace_target(why);
}

// ---- stream buffers ---------------------------------------------------------------------

DescriptorBuffer::DescriptorBuffer(int fd, char* buffer, std::size_t size) : fd_(fd) {
  setp(buffer, buffer + size);
}

bool DescriptorBuffer::drain() {
  const char* at = pbase();
  const char* const end = pptr();
  while (at < end) {
    const ssize_t n = ::write(fd_, at, static_cast<std::size_t>(end - at));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
  }
  setp(pbase(), epptr());
  return true;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  if (pptr() == epptr()) {
    const char one = traits_type::to_char_type(c);
    return ::write(fd_, &one, 1) == 1 ? c : traits_type::eof();
  }
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize DescriptorBuffer::xsputn(const char* s, std::streamsize n) {
  std::streamsize done = 0;
  while (done < n) {
    if (pptr() == epptr() && !drain()) return done;
    const std::streamsize room = epptr() - pptr();
    const std::streamsize take = std::min(room, n - done);
    if (take == 0) {
      // A buffer of no room: straight to the file.
      const char* end = s + n;
      for (const char* at = s + done; at < end;) {
        const ssize_t w = ::write(fd_, at, static_cast<std::size_t>(end - at));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return at - s;
        at += w;
      }
      return n;
    }
    std::memcpy(pptr(), s + done, static_cast<std::size_t>(take));
    pbump(static_cast<int>(take));
    done += take;
  }
  return done;
}

int DescriptorBuffer::sync() { return drain() ? 0 : -1; }

DescriptorInput::int_type DescriptorInput::underflow() {
  for (;;) {
    const ssize_t n = ::read(fd_, &one_, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n != 1) return traits_type::eof();
    setg(&one_, &one_, &one_ + 1);
    return traits_type::to_int_type(one_);
  }
}

std::streamsize DescriptorInput::xsgetn(char* s, std::streamsize n) {
  std::streamsize done = 0;
  // A character looked at by underflow comes first.
  if (gptr() != nullptr && gptr() < egptr() && n > 0) {
    *s = *gptr();
    gbump(1);
    ++done;
  }
  while (done < n) {
    const ssize_t got = ::read(fd_, s + done, static_cast<std::size_t>(n - done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += got;
  }
  return done;
}

// ---- InterruptWatch ---------------------------------------------------------------------

InterruptWatch::InterruptWatch(Mode mode) {
  caught_signal.store(0);
  watch_mode.store(mode == Mode::Note ? kNote : kRemoveAndEnd);
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  // A run that ends on the signal goes back to the default action as it ends;
  // a batch keeps noting signals, and the calls they cut short go on.
  action.sa_flags = mode == Mode::Note ? SA_RESTART : static_cast<int>(SA_RESETHAND);
  // A signal the process was started to ignore (a job in the background of a
  // script) stays ignored.
  for (auto [signal, previous] : {std::pair{SIGINT, &previous_int}, {SIGTERM, &previous_term}}) {
    sigaction(signal, nullptr, previous);
    if (previous->sa_handler != SIG_IGN) sigaction(signal, &action, nullptr);
  }
}

InterruptWatch::~InterruptWatch() {
  sigaction(SIGINT, &previous_int, nullptr);
  sigaction(SIGTERM, &previous_term, nullptr);
  watch_mode.store(kNoWatch);
}

int InterruptWatch::caught() { return caught_signal.load(); }

}  // namespace lumbor::host
