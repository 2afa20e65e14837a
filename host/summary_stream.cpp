#include "host/summary_stream.h"

#include <fcntl.h>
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
  // the rows then grow the file through a second descriptor of the one just
  // written (its offset at the end of the header), so that no path is opened
  // again: what now lies at the target cannot be other than that file.
  AtomicFile first;
  if (!first.create(target, why) || !first.write(header)) {
    if (why.empty()) why = std::generic_category().message(errno);
    return false;
  }
  fd_ = ::fcntl(first.descriptor(), F_DUPFD_CLOEXEC, 0);
  if (fd_ < 0) {
    why = std::generic_category().message(errno);
    first.discard();
    return false;
  }
  if (!first.replace_target(why)) {
    ::close(fd_);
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
