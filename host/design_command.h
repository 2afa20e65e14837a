#pragma once
// `lumbor design INPUT`: the problem analysed as `lumbor INPUT` does, with its
// design answers on the console and, on request, in the results document and
// as a panel of the results page.
#include <ostream>
#include <string>
#include <vector>

namespace lumbor::host {

// `args` are the arguments after the word "design". Returns the exit codes of
// host/host.h.
int run_design(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

void design_usage(std::ostream& out);

}  // namespace lumbor::host
