#include "host/summary_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "host/atomic_file.h"

namespace lumbor::host {

SummaryStream::~SummaryStream() {
  if (fd_ >= 0) ::close(fd_);
}

bool SummaryStream::open(const std::filesystem::path& target, std::string_view header,
                         std::string& why) {
  // The header replaces the previous summary whole, as any file lumbor writes;
  // the file is then opened again to grow. What lies there by then must be
  // the regular file just put there: opened without waiting, and looked at.
  AtomicFile first;
  if (!first.create(target, why) || !first.write(header) || !first.replace_target(why)) {
    if (why.empty()) why = std::generic_category().message(errno);
    return false;
  }
  fd_ =
      ::open(first.destination().c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = fd_ < 0 ? std::generic_category().message(errno) : "it is no longer a regular file";
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return false;
  }
  return true;
}

void SummaryStream::append(std::string_view lines) {
  if (fd_ < 0 || !failure_.empty()) return;
  while (!lines.empty()) {
    const ssize_t n = ::write(fd_, lines.data(), lines.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failure_ = n < 0 ? std::generic_category().message(errno) : "nothing could be written";
      return;
    }
    lines.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool SummaryStream::finish(std::string& why) {
  if (fd_ < 0) return failure_.empty();
  if (failure_.empty() && ::fsync(fd_) != 0 && errno != EINVAL) {
    failure_ = std::generic_category().message(errno);
  }
  if (::close(fd_) != 0 && failure_.empty()) failure_ = std::generic_category().message(errno);
  fd_ = -1;
  why = failure_;
  return failure_.empty();
}

}  // namespace lumbor::host
