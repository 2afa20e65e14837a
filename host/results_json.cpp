/*
 * Builds the results JSON document from a run's outcome: the schema version, program, file names,
 * how the run ended, unit labels, one object per problem, and the stage envelopes. Each problem
 * object combines fixed keys with the fields and tables that the engine's field descriptions list
 * (problem_fields, visit_tables). Fields marked solution-only are written only for a valid
 * problem. Every real number passes through real, so a non-finite value is written as null. The
 * name functions map engine enums to the strings the document uses, and results_json_text turns
 * the finished document into the text of STEM.json.
 */
#include "host/results_json.h"

#include <cmath>

#include "common/units.h"
#include "engine/results_fields.h"

namespace lumbor::host {
namespace {

using json = nlohmann::ordered_json;

// A value that is not finite (a solution run away) has no JSON number: null.
json real(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }


// Quantity index 0 is skipped; every other index below kQuantities gets its label, keyed by
// quantity_name, after "system" and "IUNIT".
json units_object(int IUNIT) {
  const common::UnitSystem units = common::UnitSystem::of(IUNIT);
  json o{{"system", std::string(units.name)}, {"IUNIT", IUNIT}};
  for (std::size_t q = 1; q < common::kQuantities; ++q) {
    const auto quantity = static_cast<common::Quantity>(q);
    o[std::string(common::quantity_name(quantity))] = std::string(units.label(quantity));
  }
  return o;
}

// The fields of one row of a table, as its description names and shows them;
// the fields of a solution only where the problem has one.
template <typename Row>
void put_fields(json& o, std::span<const engine::Field<Row>> fields, const Row& row,
                std::size_t index, const engine::TablePlace& place, bool valid) {
  for (const engine::Field<Row>& f : fields) {
    // A skipped field is absent from the object, not null, so a reader tells "no solution" from
    // "value not finite".
    if (f.solution_only && !valid) continue;
    json& value = o[std::string(f.name)];
    // Whole-number fields receive the row index, while real fields receive the place (unit system
    // and increment length). A real field may yield nothing, which is written as null.
    if (f.is_whole()) {
      value = engine::shown_whole(f, row, index);
    } else {
      const std::optional<double> v = engine::shown_real(f, row, place);
      value = v ? real(*v) : json(nullptr);
    }
  }
}

template <typename Row>
json table(std::span<const engine::Field<Row>> fields, const std::vector<Row>& rows,
           const engine::ProblemRecord& p, const common::UnitSystem& units) {
  // The place is built once per table and shared by all its rows.
  const engine::TablePlace place{units, p.h};
  json out = json::array();
  for (std::size_t k = 0; k < rows.size(); ++k) {
    json o = json::object();
    put_fields(o, fields, rows[k], k, place, p.valid());
    out.push_back(std::move(o));
  }
  return out;
}

json curve_table(const engine::ProblemRecord& p) {
  json rows = json::array();
  for (const common::PyCurve& c : p.curves) {
    json points = json::array();
    // Points stop at the first c.n or at the stored length of y, whichever comes first. Each point
    // is a [y, p] pair.
    for (int i = 0; i < c.n && i < static_cast<int>(c.y.size()); ++i) {
      const auto k = static_cast<std::size_t>(i);
      points.push_back(json::array({real(c.y[k]), real(c.p[k])}));
    }
    // The depth is the station times the increment length, in the depth unit: station 10 with h
    // 0.5 is an internal length of 5. "continued" is true for any nonzero CONTD.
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
  // A title that is empty or all blanks becomes the empty string.
  const std::size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// The title record holds 70 bytes, so a title written in UTF-8 may end inside
// a character. The documents end it after its last whole character; the
// report keeps the bytes as read.
std::string whole_characters(std::string s) {
  // Steps back over at most three trailing continuation bytes (10xxxxxx) to find where the last
  // character starts.
  std::size_t start = s.size();
  while (start > 0 && s.size() - start < 4 &&
         (static_cast<unsigned char>(s[start - 1]) & 0xC0) == 0x80) {
    --start;
  }
  // An empty string, or one made only of continuation bytes, is returned unchanged.
  if (start == 0) return s;
  const auto lead = static_cast<unsigned char>(s[start - 1]);
  // The lead byte's high bits give the character's length. For example, a title ending E2 82 has
  // start at the 82 and lead E2, so the length is 3. Only 2 bytes remain, so both are cut.
  const std::size_t length = lead < 0x80                ? 1
                             : (lead & 0xE0) == 0xC0 ? 2
                             : (lead & 0xF0) == 0xE0 ? 3
                             : (lead & 0xF8) == 0xF0 ? 4
                                                     : 0;
  // Bytes that are no UTF-8 are left to the replacement of the writer.
  if (length != 0 && s.size() - (start - 1) < length) s.resize(start - 1);
  return s;
}

// ordered_json keeps insertion order, so the keys appear as written here: the fixed keys, then the
// problem fields, status, tables, curves and messages.
json problem_object(const engine::ProblemRecord& p) {
  const common::UnitSystem units = common::UnitSystem::of(p.IUNIT);
  json o{{"number", p.number},
         {"kind", kind_name(p.kind)},
         {"title", whole_characters(trimmed(p.title))},
         {"heading", whole_characters(trimmed(p.heading))},
         {"units", units_object(p.IUNIT)}};
  put_fields(o, engine::problem_fields(), p, 0, {units, p.h}, p.valid());
  // A solution: results were reported; an iteration that ended without one is
  // not.
  o["solved"] = p.valid();
  // "solved" carries p.valid(), while "outcome" and "stations_beyond_limit" depend on p.solved;
  // the two flags are read separately.
  o["outcome"] = p.solved ? json(outcome_name(p.outcome)) : json(nullptr);
  o["iterations"] = p.iterations;
  if (p.outcome == common::Outcome::DeflectionLimit && p.solved) {
    o["stations_beyond_limit"] = p.beyond_limit;
  }
  // Each table the engine visits becomes a key under its own name. The table shape is not used
  // here.
  engine::visit_tables(p, [&](std::string_view name, auto fields, const auto& rows,
                              engine::TableShape) {
    o[std::string(name)] = table(fields, rows, p, units);
  });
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
  // When the engine gives no envelopes, "envelopes" is null.
  const std::optional<engine::Envelopes> env = engine::stage_envelopes(record);
  if (!env) return nullptr;
  json rows = json::array();
  for (const engine::EnvelopeRow& r : env->rows) {
    json row{{"station", r.station}, {"depth", real(shown_depth(IUNIT, r.X))}};
    for (const engine::EnvelopeColumn& c : engine::envelope_columns()) {
      // Each column is a pointer to a member, which picks that column's EnvelopeValue out of the
      // row.
      row[std::string(c.name)] = envelope_value(r.*c.column);
    }
    rows.push_back(std::move(row));
  }
  return json{{"stages", env->stages}, {"stages_on_another_grid", env->left_out},
              {"stations", std::move(rows)}};
}

}  // namespace

// The braces fill UnitNames in declaration order: system, depth, length, force, moment, force per
// length, stiffness.
UnitNames unit_names(int IUNIT) {
  const common::UnitSystem u = common::UnitSystem::of(IUNIT);
  using Q = common::Quantity;
  const auto label = [&u](Q q) { return std::string(u.label(q)); };
  return {std::string(u.name), label(Q::Depth),  label(Q::Length),         label(Q::Force),
          label(Q::Moment),     label(Q::ForcePerLength), label(Q::Stiffness)};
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
  // Reached only by a value outside the listed enumerators.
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
  // A value outside the listed kinds is reported as an error.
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
  // An unlisted outcome falls back to "not_closed".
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
  // An unlisted end falls back to "unexpected".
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
  // A stopped run carries its stop code. Finished and NegativeCount runs carry no text, and every
  // other end carries the text as "error".
  if (outcome.end == engine::RunEnd::Stopped) {
    run["stop_code"] = outcome.text;
  } else if (outcome.end != engine::RunEnd::Finished &&
             outcome.end != engine::RunEnd::NegativeCount) {
    run["error"] = outcome.text;
  }
  doc["run"] = std::move(run);
  // The first problem's unit system serves the whole run and its envelopes; with no problems,
  // IUNIT 1 is used.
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
  // The document is indented by one space and non-ASCII is left unescaped. Invalid UTF-8 is
  // replaced with U+FFFD instead of throwing, and a final newline is added.
  return doc.dump(1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace lumbor::host
