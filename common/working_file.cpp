/*
 * Implements the working-file channel: a writer builds each line in a buffer and either writes it
 * to a disk file, checking the stream after every line and at close, or appends it to a text that
 * the store takes under the path's text when the writer closes. The store keeps one text per name.
 * A reader opens the same place, either the file or the stored text read through a view buffer,
 * and hands that stream to the free-format reader.
 */
#include "common/working_file.h"

#include "common/errors.h"
#include "common/format.h"

namespace lumbor::common {
namespace {

// Role and path; a byte that is not printable (the path comes from NAMES.dat)
// is shown as '?'.
std::string file_name(std::string_view role, const std::filesystem::path& path) {
  std::string name(role);
  name += " ";
  // Bytes from space to '~' are kept; every other byte, each byte of a multibyte character
  // included, becomes one '?'.
  for (char c : path.string()) name += (c >= ' ' && c <= '~') ? c : '?';
  return name;
}

}  // namespace

void WorkingFileStore::put(const std::string& name, std::string text) {
  // Writing a name again replaces its text in place, so the store keeps one entry per name.
  for (auto& [stored_name, stored_text] : texts_) {
    if (stored_name == name) {
      stored_text = std::move(text);
      return;
    }
  }
  texts_.emplace_back(name, std::move(text));
}

const std::string* WorkingFileStore::find(const std::string& name) const {
  for (const auto& [stored_name, stored_text] : texts_) {
    if (stored_name == name) return &stored_text;
  }
  return nullptr;
}

WorkingFileWriter::WorkingFileWriter(const WorkingFilePlace& place, std::string_view role)
    : name_(file_name(role, place.path)), store_(place.store) {
  // Nothing is opened for a store; the path's text becomes the key that close() stores under.
  if (store_ != nullptr) {
    key_ = place.path.string();
    return;
  }
  out_.open(place.path, std::ios::binary | std::ios::trunc);
  if (!out_) fail("CANNOT BE CREATED");
}

void WorkingFileWriter::fail(std::string_view what) const {
  throw input_error("ERROR -- ", name_, " ", std::string(what));
}

WorkingFileWriter& WorkingFileWriter::integer(long long value) {
  // Each free-format value starts with one blank, so integer(1).real(2.5) builds " 1 2.5".
  line_ += ' ';
  line_ += std::to_string(value);
  return *this;
}

WorkingFileWriter& WorkingFileWriter::real(double value) {
  line_ += ' ';
  line_ += format_free_real(value);
  return *this;
}

WorkingFileWriter& WorkingFileWriter::blanks(int count) {
  // A zero or negative count adds nothing.
  if (count > 0) line_.append(static_cast<std::size_t>(count), ' ');
  return *this;
}

WorkingFileWriter& WorkingFileWriter::fixed_integer(int width, long long value) {
  line_ += format_integer(width, value);
  return *this;
}

WorkingFileWriter& WorkingFileWriter::exponent(int width, int decimals, double value) {
  line_ += format_exponent(width, decimals, value);
  return *this;
}

WorkingFileWriter& WorkingFileWriter::scientific(int width, int decimals, double value) {
  line_ += format_scientific(width, decimals, value);
  return *this;
}

void WorkingFileWriter::end_line() {
  line_ += '\n';
  if (store_ != nullptr) {
    text_ += line_;
    line_.clear();
    return;
  }
  out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
  line_.clear();
  if (!out_) fail("CANNOT BE WRITTEN");
}

void WorkingFileWriter::close() {
  if (store_ != nullptr) {
    // The text reaches the store only here, so a writer left unclosed leaves nothing for a reader
    // to find.
    store_->put(key_, std::move(text_));
    return;
  }
  out_.close();
  if (out_.fail()) fail("CANNOT BE WRITTEN");
}

WorkingFileReader::WorkingFileReader(const WorkingFilePlace& place, std::string_view role)
    : name_(file_name(role, place.path)) {
  if (place.store != nullptr) {
    const std::string* text = place.store->find(place.path.string());
    if (text == nullptr) throw input_error("ERROR -- ", name_, " CANNOT BE OPENED FOR READING");
    text_.emplace(*text);
    // The stream reads the stored text through the buffer; reader_ is built after it because it
    // takes that stream.
    text_in_.rdbuf(&*text_);
    reader_.emplace(text_in_, name_);
    return;
  }
  in_.open(place.path, std::ios::binary);
  if (!in_) throw input_error("ERROR -- ", name_, " CANNOT BE OPENED FOR READING");
  reader_.emplace(in_, name_);
}

}  // namespace lumbor::common
