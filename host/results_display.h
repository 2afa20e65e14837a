#pragma once
// The display values of a results document (`--units display`): beside the
// engine's values, each problem gets them as a person reads them, from
// common/display_units.
#include <nlohmann/json.hpp>

#include "engine/results_record.h"

namespace lumbor::host {

// The display units of a problem, by the names the document and the page use.
nlohmann::ordered_json display_units_object(int IUNIT, double WSTRIP);

// Adds "display" to every problem of `doc`, made from `record` (the record
// the document was made from: its problems in the same order).
void add_display_values(nlohmann::ordered_json& doc, const engine::RunRecord& record);

}  // namespace lumbor::host
