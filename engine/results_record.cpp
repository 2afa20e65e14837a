/*
 * Derives summaries from a run record: whether any problem ran without reaching a solution, the
 * station of largest magnitude in one station column, and the envelopes of a staged excavation.
 * The envelope pass takes the first stage with a valid solution as the reference grid, sizes its
 * rows from it and folds every later stage on that grid into the same rows, naming those on
 * another grid instead.
 */
#include "engine/results_record.h"

#include <cmath>
#include <cstddef>

namespace lumbor::engine {
namespace {

// On the first stage both bounds are seeded from `v`; later stages only widen them, so for values
// 3 then -5 the row holds max 3 and min -5 with their stages.
void take(EnvelopeValue& e, double v, int stage, bool first) {
  if (first || v > e.max) {
    e.max = v;
    e.max_stage = stage;
  }
  if (first || v < e.min) {
    e.min = v;
    e.min_stage = stage;
  }
}

bool same_grid(const ProblemRecord& a, const ProblemRecord& b) {
  return a.stations.size() == b.stations.size() && a.h == b.h;
}

}  // namespace

bool RunRecord::any_unsolved() const {
  for (const ProblemRecord& p : problems) {
    if (p.unsolved()) return true;
  }
  return false;
}

std::optional<Extreme> largest(const std::vector<common::StationResult>& stations,
                               double common::StationResult::*column) {
  std::optional<Extreme> best;
  int s = 0;
  for (const common::StationResult& r : stations) {
    const double v = r.*column;
    // The strict `>` keeps the first of equal magnitudes: -4 at station 2 and 4 at station 5 give
    // station 2 with value -4.
    if (!best || std::fabs(v) > std::fabs(best->value)) best = Extreme{v, s, r.X};
    ++s;
  }
  return best;
}

std::optional<Envelopes> stage_envelopes(const RunRecord& record) {
  const ProblemRecord* first = nullptr;
  Envelopes env;
  for (const ProblemRecord& p : record.problems) {
    if (p.kind != ProblemKind::Stage || !p.valid()) continue;
    if (first == nullptr) {
      first = &p;
      env.rows.resize(p.stations.size());
    } else if (!same_grid(*first, p)) {
      env.left_out.push_back(p.number);
      continue;
    }
    // True only for the first stage taking part, so take() seeds every row from that stage and
    // widens them afterwards.
    const bool opening = env.stages.empty();
    env.stages.push_back(p.number);
    for (std::size_t s = 0; s < p.stations.size(); ++s) {
      const common::StationResult& r = p.stations[s];
      EnvelopeRow& row = env.rows[s];
      row.station = static_cast<int>(s);
      row.X = r.X;
      take(row.w, r.w, p.number, opening);
      take(row.M, r.M, p.number, opening);
      take(row.V, r.V, p.number, opening);
    }
  }
  if (first == nullptr) return std::nullopt;
  return env;
}

}  // namespace lumbor::engine
