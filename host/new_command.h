#pragma once
// `lumbor new cantilever|tied|braced|staged [--si|--english] [-o FILE]`: a
// starter input data file that runs as written, every line commented with the
// names of its fields (from the input description) and what it sets.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace lumbor::host {

// The kinds of wall a starter input is written for.
std::vector<std::string> starter_kinds();

// The starter input of `kind` in SI (or English) units; nothing for an unknown kind.
std::optional<std::string> starter_input(const std::string& kind, bool si);

// `args` are the arguments after the word "new". Returns 0 when the input was
// written, 1 for wrong arguments, 4 when the file cannot be written.
int run_new(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace lumbor::host
