/*
 * Turns a name from NAMES.dat into a working-file place for the problem.
 */
#include "engine/working_files.h"

#include "common/errors.h"

namespace lumbor::engine {

common::WorkingFilePlace working_file_place(const std::filesystem::path& directory,
                                            common::WorkingFileStore* store,
                                            const std::optional<std::string>& name,
                                            std::string_view role) {
  if (!name || name->empty()) {
    throw common::input_error("ERROR -- NAMES.dat HOLDS NO NAME FOR THE ", std::string(role));
  }
  const std::filesystem::path p(*name);
  if (store != nullptr) return {p, store};
  // An absolute name is used as it stands; a relative one is joined to the run's directory.
  return p.is_absolute() ? p : directory / p;
}

}  // namespace lumbor::engine
