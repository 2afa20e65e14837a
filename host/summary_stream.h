#pragma once
// The summary file of a batch, written as the batch goes: the previous file is
// replaced at once by one that holds the header line, and each row is appended
// (and handed to the system) as soon as the rows before it are there, so that
// a batch that ends early, however it ends, leaves every row it finished.
#include <filesystem>
#include <string>
#include <string_view>

namespace lumbor::host {

class SummaryStream {
 public:
  SummaryStream() = default;
  ~SummaryStream();
  SummaryStream(const SummaryStream&) = delete;
  SummaryStream& operator=(const SummaryStream&) = delete;

  // Replaces `target` (a regular file, a link to one, or nothing) by a file
  // that holds `header`, kept open for the rows. False, with `why` set as the
  // end of a sentence, when it cannot be.
  bool open(const std::filesystem::path& target, std::string_view header, std::string& why);
  // Appends whole lines. After a failure nothing more is written; finish() says it.
  void append(std::string_view lines);
  // Puts the file on the disk and closes it. False, with `why` set, when a
  // row could not be written.
  bool finish(std::string& why);

 private:
  int fd_ = -1;
  std::string failure_;
};

}  // namespace lumbor::host
