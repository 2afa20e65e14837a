#pragma once
// Where the working files of a problem lie: the names NAMES.dat gives them,
// resolved against the run's directory.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lumbor::engine {

// The path of a working file; a name that NAMES.dat does not give is an input
// error naming the file ("EARTH-PRESSURE FILE").
std::filesystem::path working_file_path(const std::filesystem::path& directory,
                                        const std::optional<std::string>& name,
                                        std::string_view role);

}  // namespace lumbor::engine
