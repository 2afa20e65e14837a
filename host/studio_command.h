#pragma once
// `lumbor studio [-o FILE]`: writes the studio, one self-contained page with
// the engine inside that edits and analyses a wall in the browser, offline.
#include <ostream>
#include <string>
#include <vector>

namespace lumbor::host {

// The page as one HTML text; empty when the engine's WebAssembly build was
// not made with this program.
std::string studio_page();

int run_studio(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace lumbor::host
