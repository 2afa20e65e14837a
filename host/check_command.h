#pragma once
// `lumbor check INPUT [--json]`: how the engine reads an input data file,
// record by record, with every field named, valued and in its unit beside the
// line it came from, the problems and stages found, and every message the run
// gives. Nothing is written but to the standard output.
#include <ostream>
#include <string>
#include <vector>

namespace lumbor::host {

// `args` are the arguments after the word "check". Returns 0 when the input
// reads cleanly, 2 when it holds an error, 1 for wrong arguments, 4 when the
// file cannot be read.
int run_check(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The check of the input text `text` (named `name` in what is shown), as text
// or as JSON; `code` receives the exit code.
std::string check_text(const std::string& name, const std::string& text, bool json, int& code);

}  // namespace lumbor::host
