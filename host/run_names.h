#pragma once
// The names a run's report shows: the input data file and the files written
// beside it. The single run and the batch refuse the same names.
#include <cstddef>
#include <optional>
#include <string>

namespace lumbor::host {

// The longest name a record of the run-control file holds: a report names its
// files within that bound whichever host started its run.
inline constexpr std::size_t kNameColumns = 255;

// Why `name` cannot name a file of a run (too long for its record, or holding
// a line break, which would split the report header's line), or nothing.
std::optional<std::string> refused_file_name(const std::string& name);

}  // namespace lumbor::host
