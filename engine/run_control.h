#pragma once
// The run-control file NAMES.dat: the version label and the names of the files
// of a run, and the splitting of a name into drive, directory, name and extension.
#include <array>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace lumbor::engine {

struct RunControl {
  std::string version_label;  // 12 characters, padded with blanks
  // Records 2 .. 7: input data file, report, plot data, iteration log,
  // p-y curve file, earth-pressure file. Unset when the file ended before.
  std::array<std::optional<std::string>, 6> names;
  bool read_error = false;

  const std::optional<std::string>& input() const { return names[0]; }
  const std::optional<std::string>& report() const { return names[1]; }
  const std::optional<std::string>& plot() const { return names[2]; }
  const std::optional<std::string>& log() const { return names[3]; }
  const std::optional<std::string>& py_curves() const { return names[4]; }
  const std::optional<std::string>& earth_pressure() const { return names[5]; }
};

// Reads NAMES.dat in `directory`. Returns nothing when the file cannot be opened.
// A record that cannot be read writes the two-line request to `console` and
// leaves the later names unset.
std::optional<RunControl> read_run_control(const std::filesystem::path& directory,
                                           std::ostream& console);

// A name as a record of NAMES.dat holds it: up to its first line end, at most
// 255 characters, trailing blanks dropped. A run given its names by its caller
// shows them as a run reading them from NAMES.dat would.
std::string name_as_recorded(std::string_view name);

// The version label this engine's own hosts write into NAMES.dat, padded with
// blanks to its 12 characters.
std::string own_version_label();

// A name split by the Windows conventions for paths (drive letter, either separator).
struct PathParts {
  std::string drive;      // at most 2 characters, such as "C:"
  std::string directory;  // with its leading and trailing separator
  std::string name;       // without the extension
  std::string extension;  // with its dot, at most 5 characters
};
PathParts split_path(const std::string& path);

}  // namespace lumbor::engine
