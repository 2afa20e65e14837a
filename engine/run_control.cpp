#include "engine/run_control.h"

#include <fstream>
#include <istream>
#include <sstream>
#include <string>

namespace lumbor::engine {
namespace {

// Reads one record and keeps its first `columns` characters; the rest of the
// line is skipped without being stored, so a run-control file with very long
// lines (or no line ends at all) costs no memory. False when no record is left.
bool read_record(std::istream& file, std::size_t columns, std::string& record) {
  record.clear();
  bool any = false;
  for (int c = file.get(); c != std::char_traits<char>::eof(); c = file.get()) {
    any = true;
    if (c == '\n') break;
    // One column more than the field, so that the carriage return of a
    // Windows line end just after a full field is recognised.
    if (record.size() <= columns) record += static_cast<char>(c);
  }
  if (!record.empty() && record.back() == '\r') record.pop_back();
  if (record.size() > columns) record.resize(columns);
  return any;
}

std::string without_trailing_blanks(std::string s) {
  const auto end = s.find_last_not_of(" \t");
  s.erase(end == std::string::npos ? 0 : end + 1);
  return s;
}

}  // namespace

std::optional<RunControl> read_run_control(const std::filesystem::path& directory,
                                           std::ostream& console) {
  std::ifstream file(directory / "NAMES.dat", std::ios::binary);
  if (!file) return std::nullopt;
  RunControl rc;
  std::string record;
  if (!read_record(file, 12, record)) return rc;
  rc.version_label = record;
  rc.version_label.resize(12, ' ');
  for (auto& name : rc.names) {
    if (!read_record(file, 255, record)) {
      if (file.bad()) {
        rc.read_error = true;
        console << " PLEASE CREATE AN INPUT DATA FILE AND SAVE IT\n"
                << " BEFORE COMPUTATION.  TRY IT AGAIN!\n";
      }
      break;
    }
    name = without_trailing_blanks(record);
  }
  return rc;
}

std::string name_as_recorded(std::string_view name) {
  std::istringstream text{std::string(name.substr(0, name.find('\n')))};
  std::string record;
  read_record(text, 255, record);
  return without_trailing_blanks(record);
}

std::string own_version_label() {
  std::string label = LUMBOR_VERSION_LABEL;
  label.resize(12, ' ');
  return label;
}

PathParts split_path(const std::string& path) {
  PathParts parts;
  std::string rest = path;
  if (rest.size() >= 2 && rest[1] == ':') {
    parts.drive = rest.substr(0, 2);
    rest.erase(0, 2);
  }
  const auto last_separator = rest.find_last_of("/\\");
  if (last_separator != std::string::npos) {
    parts.directory = rest.substr(0, last_separator + 1);
    rest.erase(0, last_separator + 1);
  }
  const auto dot = rest.find_last_of('.');
  if (dot != std::string::npos) {
    parts.extension = rest.substr(dot, 5);
    rest.erase(dot);
  }
  parts.name = rest;
  if (parts.directory.size() > 256) parts.directory.resize(256);
  if (parts.name.size() > 256) parts.name.resize(256);
  return parts;
}

}  // namespace lumbor::engine
