#pragma once
// Where the working files of a problem lie: the names NAMES.dat gives them,
// resolved against the run's directory, or kept under those names in the
// run's store when the run is held in memory.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/working_file.h"

namespace lumbor::engine {

// The place of a working file; a name that NAMES.dat does not give is an input
// error naming the file ("EARTH-PRESSURE FILE"). With a store the name is
// taken as it stands.
common::WorkingFilePlace working_file_place(const std::filesystem::path& directory,
                                            common::WorkingFileStore* store,
                                            const std::optional<std::string>& name,
                                            std::string_view role);

}  // namespace lumbor::engine
