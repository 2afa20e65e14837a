#pragma once
// The results of a run as one JSON document (STEM.json), built from the
// engine's results record. host/results.schema.json describes it.
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/guarded_run.h"

namespace lumbor::host {

// The version of the document's layout; a change that a reader must know of
// raises it.
inline constexpr int kResultsSchemaVersion = 1;

// The files of a run, as the document and the summary name them.
struct RunFiles {
  std::filesystem::path input, report, plot, log;
  std::optional<std::filesystem::path> json, html;
};

// Units of one unit system, by the quantity they measure.
struct UnitNames {
  std::string system;  // "English" or "SI"
  std::string depth, length, force, moment, force_per_length, stiffness;
};
UnitNames unit_names(int IUNIT);

// Depth in the depth unit (feet or metres) of a length held inside.
double shown_depth(int IUNIT, double internal);

std::string kind_name(engine::ProblemKind kind);
std::string outcome_name(common::Outcome outcome);
std::string message_kind(engine::ResultMessage::Kind kind);
std::string run_end_name(engine::RunEnd end);

nlohmann::ordered_json results_document(const engine::RunOutcome& outcome, const RunFiles& files);

// The document as STEM.json holds it. A text of the input that is not UTF-8 (a
// title in an old code page) shows its undecodable bytes as U+FFFD.
std::string results_json_text(const nlohmann::ordered_json& doc);

}  // namespace lumbor::host
