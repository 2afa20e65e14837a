/*
 * Refuses a name that a run's report could not show: one too long for its record, or one holding a
 * line break.
 */
#include "host/run_names.h"

namespace lumbor::host {

std::optional<std::string> refused_file_name(const std::string& name) {
  // Counts bytes, so a name of exactly kNameColumns bytes passes.
  if (name.size() > kNameColumns) {
    return "the file name " + name + " is longer than " + std::to_string(kNameColumns) +
           " characters";
  }
  if (name.find_first_of("\n\r") != std::string::npos) {
    return "the file name \"" + name + "\" holds a line break; rename the file";
  }
  return std::nullopt;
}

}  // namespace lumbor::host
