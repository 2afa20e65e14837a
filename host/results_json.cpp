#include "host/results_json.h"

#include <cmath>

#include "common/units.h"

namespace lumbor::host {
namespace {

using json = nlohmann::ordered_json;

// A value that is not finite (a solution run away) has no JSON number: null.
json real(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }


json units_object(int IUNIT) {
  const UnitNames u = unit_names(IUNIT);
  return json{{"system", u.system},          {"IUNIT", IUNIT},
              {"depth", u.depth},            {"length", u.length},
              {"force", u.force},            {"moment", u.moment},
              {"force_per_length", u.force_per_length}, {"stiffness", u.stiffness},
              {"slope", "rad"}};
}

json station_table(const engine::ProblemRecord& p) {
  json rows = json::array();
  int s = 0;
  for (const common::StationResult& r : p.stations) {
    rows.push_back(json{{"station", s++},
                        {"depth", real(shown_depth(p.IUNIT, r.X))},
                        {"deflection", real(r.w)},
                        {"slope", real(r.slope)},
                        {"moment", real(r.M)},
                        {"shear", real(r.V)},
                        {"soil_reaction", real(r.soil)},
                        {"net_force", real(r.F)},
                        {"EI", real(r.EI)}});
  }
  return rows;
}

json tie_back_table(const engine::ProblemRecord& p) {
  json rows = json::array();
  int k = 0;
  for (const common::TieBack& tb : p.tie_backs) {
    json row{{"number", ++k}, {"station", tb.station}, {"depth", real(tb.XTB)}};
    // Forces exist only for a valid solution, as in the report.
    if (p.valid()) {
      row["horizontal_force_per_station"] = real(tb.H);
      row["force_per_station"] = real(tb.Ft);
      row["force_per_tie_back"] = real(tb.Fa);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

json earth_pressure(const engine::ProblemRecord& p) {
  json rows = json::array();
  for (const common::PressureRecord& r : p.pressure.records) {
    rows.push_back(json{{"depth", real(shown_depth(p.IUNIT, r.depth))},
                        {"load_per_depth", real(p.h != 0.0 ? r.net / p.h : r.net)},
                        {"total", real(r.total)},
                        {"earth", real(r.earth)},
                        {"water", real(r.water)},
                        {"uniform_surcharge", real(r.uniform_surcharge)},
                        {"surcharge", real(r.surcharge_table)},
                        {"apparent", real(r.apparent_earth)},
                        {"without_surcharge", real(r.net_without_surcharge)},
                        {"passive", real(r.passive)},
                        {"at_rest", real(r.at_rest)}});
  }
  return rows;
}

json curve_table(const engine::ProblemRecord& p) {
  json rows = json::array();
  for (const common::PyCurve& c : p.curves) {
    json points = json::array();
    for (int i = 0; i < c.n && i < static_cast<int>(c.y.size()); ++i) {
      const auto k = static_cast<std::size_t>(i);
      points.push_back(json::array({real(c.y[k]), real(c.p[k])}));
    }
    rows.push_back(json{{"station", c.FROM},
                        {"to_station", c.TO},
                        {"continued", c.CONTD != 0},
                        {"depth", real(shown_depth(p.IUNIT, c.FROM * p.h))},
                        {"points", std::move(points)}});
  }
  return rows;
}

// A title without the blanks that fill its columns.
std::string trimmed(const std::string& s) {
  const std::size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// The title record holds 70 bytes, so a title written in UTF-8 may end inside
// a character. The documents end it after its last whole character; the
// report keeps the bytes as read.
std::string whole_characters(std::string s) {
  std::size_t start = s.size();
  while (start > 0 && s.size() - start < 4 &&
         (static_cast<unsigned char>(s[start - 1]) & 0xC0) == 0x80) {
    --start;
  }
  if (start == 0) return s;
  const auto lead = static_cast<unsigned char>(s[start - 1]);
  const std::size_t length = lead < 0x80                ? 1
                             : (lead & 0xE0) == 0xC0 ? 2
                             : (lead & 0xF0) == 0xE0 ? 3
                             : (lead & 0xF8) == 0xF0 ? 4
                                                     : 0;
  // Bytes that are no UTF-8 are left to the replacement of the writer.
  if (length != 0 && s.size() - (start - 1) < length) s.resize(start - 1);
  return s;
}

json problem_object(const engine::ProblemRecord& p) {
  json o{{"number", p.number},
         {"kind", kind_name(p.kind)},
         {"title", whole_characters(trimmed(p.title))},
         {"heading", whole_characters(trimmed(p.heading))},
         {"units", units_object(p.IUNIT)},
         {"increments", p.N},
         {"increment_length", real(p.h)},
         {"excavation_depth", real(shown_depth(p.IUNIT, p.XEXC))},
         {"wall_width", real(p.WSTRIP)},
         {"tolerance", real(p.DEFTOL)},
         {"water_table_behind", p.DWTB ? real(shown_depth(p.IUNIT, *p.DWTB)) : json(nullptr)},
         {"water_table_in_front", p.DWTE ? real(shown_depth(p.IUNIT, *p.DWTE)) : json(nullptr)},
         // A solution: results were reported; an iteration that ended without
         // one is not.
         {"solved", p.valid()},
         {"outcome", p.solved ? json(outcome_name(p.outcome)) : json(nullptr)},
         {"iterations", p.iterations}};
  if (p.outcome == common::Outcome::DeflectionLimit && p.solved) {
    o["stations_beyond_limit"] = p.beyond_limit;
  }
  json history = json::array();
  for (const solver::IterationRecord& r : p.history) {
    history.push_back(json{{"iteration", r.iteration},
                           {"stations_over_tolerance", r.exceeding},
                           {"largest_change", real(r.max_change)}});
  }
  o["history"] = std::move(history);
  o["stations"] = station_table(p);
  json restraints = json::array();
  for (const solver::RestraintResult& r : p.restraints) {
    restraints.push_back(json{{"station", r.station},
                              {"depth", real(shown_depth(p.IUNIT, r.X))},
                              {"force", real(r.force)},
                              {"moment", real(r.moment)}});
  }
  o["restraints"] = std::move(restraints);
  o["tie_backs"] = tie_back_table(p);
  json reactions = json::array();
  for (const solver::NodeReaction& r : p.reactions) {
    reactions.push_back(json{{"point", r.point},
                             {"station", r.station},
                             {"depth", real(shown_depth(p.IUNIT, r.X))},
                             {"force", real(r.force)}});
  }
  o["node_reactions"] = std::move(reactions);
  o["earth_pressure"] = earth_pressure(p);
  o["py_curves"] = curve_table(p);
  json messages = json::array();
  for (const engine::ResultMessage& m : p.messages) {
    messages.push_back(json{{"kind", message_kind(m.kind)}, {"text", m.text}});
  }
  o["messages"] = std::move(messages);
  return o;
}

json envelope_value(const engine::EnvelopeValue& e) {
  return json{{"max", real(e.max)}, {"max_stage", e.max_stage},
              {"min", real(e.min)}, {"min_stage", e.min_stage}};
}

// The envelopes of a staged run; the unit system is that of the run's first problem.
json envelopes(const engine::RunRecord& record, int IUNIT) {
  const std::optional<engine::Envelopes> env = engine::stage_envelopes(record);
  if (!env) return nullptr;
  json rows = json::array();
  for (const engine::EnvelopeRow& r : env->rows) {
    rows.push_back(json{{"station", r.station},
                        {"depth", real(shown_depth(IUNIT, r.X))},
                        {"deflection", envelope_value(r.w)},
                        {"moment", envelope_value(r.M)},
                        {"shear", envelope_value(r.V)}});
  }
  return json{{"stages", env->stages}, {"stages_on_another_grid", env->left_out},
              {"stations", std::move(rows)}};
}

}  // namespace

UnitNames unit_names(int IUNIT) {
  if (IUNIT == 2) return {"SI", "m", "m", "kN", "kN-m", "kN/m", "kN-m^2"};
  return {"English", "ft", "in", "lb", "lb-in", "lb/in", "lb-in^2"};
}

double shown_depth(int IUNIT, double internal) {
  return common::UnitSystem::of(IUNIT).shown_depth(internal);
}

std::string kind_name(engine::ProblemKind kind) {
  switch (kind) {
    case engine::ProblemKind::Single:
      return "single";
    case engine::ProblemKind::Stage:
      return "stage";
    case engine::ProblemKind::LongTerm:
      return "long_term";
  }
  return "single";
}

std::string message_kind(engine::ResultMessage::Kind kind) {
  switch (kind) {
    case engine::ResultMessage::Kind::Warning:
      return "warning";
    case engine::ResultMessage::Kind::Error:
      return "error";
    case engine::ResultMessage::Kind::Stop:
      return "stop";
  }
  return "error";
}

std::string outcome_name(common::Outcome outcome) {
  switch (outcome) {
    case common::Outcome::NoIteration:
      return "no_iteration";
    case common::Outcome::Closed:
      return "closed";
    case common::Outcome::LimitClosed:
      return "closed_at_limit";
    case common::Outcome::LimitNotClosed:
      return "not_closed";
    case common::Outcome::DeflectionLimit:
      return "deflection_limit";
    case common::Outcome::NotFinite:
      return "not_finite";
  }
  return "not_closed";
}

std::string run_end_name(engine::RunEnd end) {
  switch (end) {
    case engine::RunEnd::Finished:
      return "finished";
    case engine::RunEnd::InputError:
      return "input_error";
    case engine::RunEnd::NegativeCount:
      return "negative_count";
    case engine::RunEnd::Stopped:
      return "stopped";
    case engine::RunEnd::NotStarted:
      return "not_started";
    case engine::RunEnd::WriteFailed:
      return "write_failed";
    case engine::RunEnd::Unexpected:
      return "unexpected";
  }
  return "unexpected";
}

json results_document(const engine::RunOutcome& outcome, const RunFiles& files) {
  json doc{{"schema_version", kResultsSchemaVersion},
           {"program", json{{"name", "lumbor"}, {"version", LUMBOR_VERSION_LABEL}}}};
  json f{{"input", files.input.string()},
         {"report", files.report.string()},
         {"plot_data", files.plot.string()},
         {"iteration_log", files.log.string()}};
  if (files.json) f["json"] = files.json->string();
  if (files.html) f["html"] = files.html->string();
  doc["files"] = std::move(f);
  json run{{"end", run_end_name(outcome.end)}};
  if (outcome.end == engine::RunEnd::Stopped) {
    run["stop_code"] = outcome.text;
  } else if (outcome.end != engine::RunEnd::Finished &&
             outcome.end != engine::RunEnd::NegativeCount) {
    run["error"] = outcome.text;
  }
  doc["run"] = std::move(run);
  const int IUNIT = outcome.record.problems.empty() ? 1 : outcome.record.problems.front().IUNIT;
  doc["units"] = units_object(IUNIT);
  json problems = json::array();
  for (const engine::ProblemRecord& p : outcome.record.problems) {
    problems.push_back(problem_object(p));
  }
  doc["problems"] = std::move(problems);
  doc["envelopes"] = envelopes(outcome.record, IUNIT);
  return doc;
}

std::string results_json_text(const nlohmann::ordered_json& doc) {
  return doc.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace lumbor::host
