#pragma once
// The results page (STEM.html): one self-contained file that opens offline,
// with the results document inside it and the charts drawn by uPlot, which is
// inlined with its licence.
#include <string>

#include <nlohmann/json.hpp>

namespace lumbor::host {

std::string results_page(const nlohmann::ordered_json& doc);

}  // namespace lumbor::host
