#include "engine/working_files.h"

#include "common/errors.h"

namespace lumbor::engine {

std::filesystem::path working_file_path(const std::filesystem::path& directory,
                                        const std::optional<std::string>& name,
                                        std::string_view role) {
  if (!name || name->empty()) {
    throw common::InputError("ERROR -- NAMES.dat HOLDS NO NAME FOR THE " + std::string(role));
  }
  const std::filesystem::path p(*name);
  return p.is_absolute() ? p : directory / p;
}

}  // namespace lumbor::engine
