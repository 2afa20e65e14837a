#pragma once
// The results of a run as data, for hosts that want numbers rather than the
// report: one record per problem, filled by the run as it writes the report.
// The tables are the engine's own records (the station results, the tie backs,
// the earth-pressure profile and the p-y curve table the solver used), so a
// table the engine adds to them reaches every host without a second copy.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/data.h"
#include "solver/iteration.h"
#include "solver/results.h"

namespace lumbor::engine {

// How a problem stands in its input data file.
enum class ProblemKind { Single, Stage, LongTerm };

// A warning, error or stop of a problem, made where it arises. The report
// prints its own lines; the message holds the same words.
struct ResultMessage {
  enum class Kind { Warning, Error, Stop };
  ResultMessage() = default;
  ResultMessage(Kind kind_, std::string text_, std::optional<int> station_ = std::nullopt,
                std::optional<double> depth_ = std::nullopt)
      : kind(kind_), text(std::move(text_)), station(station_), depth(depth_) {}

  Kind kind = Kind::Warning;
  std::string text;  // as the report or the console shows it, without its indent
  // What the message names, where it names a place on the wall.
  std::optional<int> station;
  std::optional<double> depth;  // as the message gives it
  bool operator==(const ResultMessage&) const = default;
};

struct ProblemRecord {
  int number = 0;  // the problem counter, from 1; the stage number of a staged run
  ProblemKind kind = ProblemKind::Single;
  int NSTAGE = 0;
  std::string title;    // the problem's own title record
  std::string heading;  // the heading line of the report, without its indent
  int IUNIT = 1;

  // The grid and the levels drawn beside the results; depths in internal length.
  int N = 0;
  double h = 0.0;
  double XEXC = 0.0;
  // Water tables behind the wall and in front of it (internal length), when the
  // problem has soil data and the water table lies above the tip of the wall:
  // input data give one far below the wall (1000 in, say) when there is none.
  std::optional<double> DWTB, DWTE;
  // The wall width the analysis carries (WSTRIP, internal length): station
  // forces and moments are for this width. The closure tolerance on deflection.
  double WSTRIP = 0.0;
  double DEFTOL = 0.0;
  // The soil layers, the uniform surcharge and the surcharge table as read,
  // for a drawing of the soil profile beside the results.
  std::vector<common::SoilLayer> layers;
  double QUNIF = 0.0;
  std::vector<common::SurchargeRow> surcharges;

  bool solved = false;  // the iteration ran and its results section was written
  common::Outcome outcome = common::Outcome::NoIteration;
  int iterations = 0;
  int beyond_limit = 0;
  std::vector<solver::IterationRecord> history;
  std::vector<common::StationResult> stations;  // stations 0 .. N when the solution is valid
  std::vector<solver::RestraintResult> restraints;
  std::vector<common::TieBackResult> tie_backs;  // forces worth reading when valid()
  std::vector<solver::NodeReaction> reactions;
  common::PressureProfile pressure;        // as the solver's loads were made from it
  std::vector<common::PyCurve> curves;     // the curve table the solver used
  std::vector<ResultMessage> messages;

  bool valid() const { return solved && !stations.empty(); }
  // The iteration ran and ended without a solution: the deflection limit was
  // exceeded, the deflections did not close, or they are no finite numbers.
  bool unsolved() const { return solved && stations.empty(); }
  bool operator==(const ProblemRecord&) const = default;
};

struct RunRecord {
  std::vector<ProblemRecord> problems;
  // Some problem of the run has no solution.
  bool any_unsolved() const;
  bool operator==(const RunRecord&) const = default;
};

// Where the largest value of a station column lies.
struct Extreme {
  double value = 0.0;  // signed; the one of largest magnitude
  int station = 0;
  double X = 0.0;  // internal length
};

// The value of largest magnitude of one column of `stations` (the first one of
// equal magnitudes, from the top); nothing for an empty table.
std::optional<Extreme> largest(const std::vector<common::StationResult>& stations,
                               double common::StationResult::*column);

// One column of the envelope at one station: the largest and smallest value
// over the stages, and the stage (its problem number) giving each.
struct EnvelopeValue {
  double max = 0.0, min = 0.0;
  int max_stage = 0, min_stage = 0;
};

struct EnvelopeRow {
  int station = 0;
  double X = 0.0;  // internal length
  EnvelopeValue w, M, V;
};

// Envelopes of a staged excavation over the stages that reached a valid
// solution. Stages are compared station by station, so only stages on the grid
// of the first such stage take part; the others are named.
struct Envelopes {
  std::vector<int> stages;       // problem numbers taking part
  std::vector<int> left_out;     // solved stages on another grid
  std::vector<EnvelopeRow> rows;  // stations 0 .. N
};

// Nothing when the run is not staged or no stage reached a valid solution.
std::optional<Envelopes> stage_envelopes(const RunRecord& record);

}  // namespace lumbor::engine
