#include "engine/run_control.h"

#include <fstream>

namespace lumbor::engine {
namespace {

std::string first_columns(std::string line, std::size_t columns) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > columns) line.resize(columns);
  return line;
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
  std::string line;
  if (!std::getline(file, line)) return rc;
  rc.version_label = first_columns(line, 12);
  rc.version_label.resize(12, ' ');
  for (auto& name : rc.names) {
    if (!std::getline(file, line)) {
      if (file.bad()) {
        rc.read_error = true;
        console << " PLEASE CREATE AN INPUT DATA FILE AND SAVE IT\n"
                << " BEFORE COMPUTATION.  TRY IT AGAIN!\n";
      }
      break;
    }
    name = without_trailing_blanks(first_columns(line, 255));
  }
  return rc;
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
