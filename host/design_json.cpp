/*
 * Turns the design answers into the ordered JSON "design" section: the factor of safety per stage,
 * the embedment search, the bending utilisation at every station, the tie-back forces, the notes
 * and the run count. `real` turns non-finite numbers into null, and `maybe` does the same for
 * absent optionals, so every number field is either a finite value or null. Depths pass through
 * `shown_depth` with the first problem's unit system, while moments, deflections and forces are
 * put in as they are. Keys appear in insertion order because the document is ordered.
 */
#include "host/design_json.h"

#include <cmath>
#include <string>

#include "host/results_json.h"

namespace lumbor::host {
namespace {

using json = nlohmann::ordered_json;

// JSON has no NaN or infinity, so these are written as null on purpose.
json real(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }
json maybe(const std::optional<double>& v) { return v ? real(*v) : json(nullptr); }

std::string state_name(design::FactorState s) {
  switch (s) {
    case design::FactorState::Found:
      return "found";
    case design::FactorState::NotDefined:
      return "not_defined";
    case design::FactorState::AboveLargest:
      return "above_largest";
    case design::FactorState::BelowSmallest:
      return "below_smallest";
  }
  // Reached only by a value outside the four named states.
  return "not_defined";
}

int units_of(const design::DesignAnswers& a) {
  return a.base.record.problems.empty() ? 1 : a.base.record.problems.front().IUNIT;
}

json factor_json(const design::FactorOfSafety& f) {
  json stages = json::array();
  for (const design::StageFactor& s : f.stages) {
    json row{{"problem", s.problem}, {"state", state_name(s.state)}};
    // The factor is null for `NotDefined`; for the two bound states the stored `F` is written as
    // it stands.
    row["factor"] = s.state == design::FactorState::NotDefined ? json(nullptr) : real(s.F);
    row["note"] = s.note;
    stages.push_back(row);
  }
  return json{{"step", design::kFactorStep},
              {"largest_tried", design::kLargestFactor},
              {"smallest_tried", design::kSmallestFactor},
              {"stages", stages},
              {"governing_problem", f.governing ? json(*f.governing) : json(nullptr)},
              {"runs", f.runs}};
}

json embedment_json(const design::Embedment& e, int IUNIT) {
  json tried = json::array();
  for (const design::LengthTried& l : e.tried) {
    json row{{"tip_increments", l.tip_increments},
             {"tip_depth", real(shown_depth(IUNIT, l.length))},
             {"meets_target", l.meets},
             {"factor", maybe(l.F)},
             {"factor_above_largest", l.above_largest}};
    if (!l.note.empty()) row["note"] = l.note;
    tried.push_back(row);
  }
  json stages = json::array();
  for (const design::StageAtLength& s : e.stages) {
    json row{{"problem", s.problem}, {"solved", s.solved}};
    if (s.solved) {
      row["largest_moment"] = real(s.largest_moment);
      row["largest_moment_depth"] = real(shown_depth(IUNIT, s.moment_depth));
      row["largest_deflection"] = real(s.largest_deflection);
      row["largest_deflection_depth"] = real(shown_depth(IUNIT, s.deflection_depth));
    }
    stages.push_back(row);
  }
  json out{{"target", real(e.target)}, {"found", e.found}};
  // The length figures appear only when a length was found, while the excavation depth, stages and
  // tried lengths are always present.
  if (e.found) {
    out["tip_increments"] = e.tip_increments;
    out["wall_length"] = real(shown_depth(IUNIT, e.length));
    out["embedment_below_excavation"] = real(shown_depth(IUNIT, e.length - e.excavation));
    out["factor"] = maybe(e.F);
    out["factor_one_increment_shorter"] = maybe(e.F_shorter);
    out["shortest_allowed"] = e.shortest_allowed;
  }
  out["excavation_depth"] = real(shown_depth(IUNIT, e.excavation));
  out["stages"] = stages;
  out["tried"] = tried;
  if (!e.note.empty()) out["note"] = e.note;
  out["runs"] = e.runs;
  return out;
}

json utilisation_json(const std::vector<design::StageUtilisation>& stages, int IUNIT) {
  json out = json::array();
  for (const design::StageUtilisation& u : stages) {
    json rows = json::array();
    for (const design::StationUtilisation& s : u.stations) {
      rows.push_back(json{{"station", s.station},
                          {"depth", real(shown_depth(IUNIT, s.X))},
                          {"moment", real(s.M)},
                          {"cross_section", s.cross_section},
                          {"section_modulus", maybe(s.S)},
                          {"bending_stress", maybe(s.stress)},
                          {"utilisation", maybe(s.utilisation)}});
    }
    json stage{{"problem", u.problem}, {"solved", u.solved}};
    // The peak is written as the station's own number, looked up through the `peak` index.
    stage["peak_station"] =
        u.peak ? json(u.stations[static_cast<std::size_t>(*u.peak)].station) : json(nullptr);
    stage["stations"] = rows;
    out.push_back(stage);
  }
  return out;
}

json tie_back_json(const std::vector<design::TieBackForce>& forces) {
  json out = json::array();
  for (const design::TieBackForce& f : forces) {
    out.push_back(json{{"problem", f.problem},
                       {"number", f.number},
                       {"depth", real(f.depth)},
                       {"prestress", real(f.prestress)},
                       {"force", real(f.force)},
                       {"change_from_prestress", real(f.change)},
                       {"capacity", maybe(f.capacity)},
                       {"utilisation", maybe(f.utilisation)}});
  }
  return out;
}

}  // namespace

// Unit system 2 gives SI units, and any other value gives US units.
const char* stress_unit(int IUNIT) { return IUNIT == 2 ? "kN/m^2" : "lb/in^2"; }
const char* section_modulus_unit(int IUNIT) { return IUNIT == 2 ? "m^3" : "in^3"; }

nlohmann::ordered_json design_section(const design::DesignAnswers& a) {
  const int IUNIT = units_of(a);
  json out{{"stress_unit", stress_unit(IUNIT)},
           {"section_modulus_unit", section_modulus_unit(IUNIT)}};
  out["factor_of_safety"] = a.factor_of_safety ? factor_json(*a.factor_of_safety) : json(nullptr);
  out["embedment"] = a.embedment ? embedment_json(*a.embedment, IUNIT) : json(nullptr);
  out["utilisation"] = utilisation_json(a.utilisation, IUNIT);
  out["tie_backs"] = tie_back_json(a.tie_backs);
  out["notes"] = a.notes;
  out["runs"] = a.runs;
  return out;
}

}  // namespace lumbor::host
