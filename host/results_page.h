#pragma once
// The results page (STEM.html): one self-contained file that opens offline,
// with the results inside it in display units (common/display_units) and the
// charts drawn by uPlot, which is inlined with its licence. A problem's charts
// are drawn when it comes into view, so a page of thousands of problems opens
// at once; printing draws them all, one problem to a printed page.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/results_record.h"

namespace lumbor::host {

// The page of a results document (results_document). With the record the
// document was made from, the page also draws each problem's soil profile.
std::string results_page(const nlohmann::ordered_json& doc,
                         const engine::RunRecord* record = nullptr);

// The compact data the page holds: per problem the values in display units,
// column by column, rounded to six significant digits.
nlohmann::ordered_json page_data(const nlohmann::ordered_json& doc,
                                 const engine::RunRecord* record = nullptr);

}  // namespace lumbor::host
