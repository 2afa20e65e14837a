/*
 * Condenses a results document into the compact data that the results page embeds. For each
 * problem it holds labels, decimals, messages, station columns, tie backs, restraints, earth
 * pressure, p-y curves, the iteration history and, when the run record is given, the soil profile.
 * Values go through DisplayUnits and are rounded to six significant digits by six. Every read goes
 * through value or number, so a missing or mistyped key gives a default or NaN, which six writes
 * as null. page_data pairs the document's problems with the record's problems by index.
 */
#include "host/results_page.h"

// The compact data the results page and the studio draw from: per problem the
// values in display units, column by column, made from a results document and
// the record it was made from.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/display_units.h"
#include "host/results_display.h"

namespace lumbor::host {
namespace {

using json = nlohmann::ordered_json;
using common::Shown;

// A number of the document, or nothing where it holds none.
double number(const json& o, const char* key) {
  // A non-object, a missing key or a value that is not a number all read as NaN.
  if (!o.is_object()) return NAN;
  const auto it = o.find(key);
  return it != o.end() && it->is_number() ? it->get<double>() : NAN;
}

// A display value to six significant digits: enough for any chart or table,
// and short in the page. Not finite: null.
json six(double v) {
  if (!std::isfinite(v)) return nullptr;
  char buffer[32];
  // The value is printed with "%.6g" and parsed back, so the JSON writer emits the short form:
  // 1234.56789 becomes 1234.57.
  std::snprintf(buffer, sizeof buffer, "%.6g", v);
  return std::strtod(buffer, nullptr);
}

template <typename F>
json column(const json& rows, F value) {
  json out = json::array();
  // Rows that are not an array give an empty column.
  if (!rows.is_array()) return out;
  for (const json& r : rows) out.push_back(six(value(r)));
  return out;
}

// Type codes 1 to 7 have names; any other code is shown as "soil".
const char* soil_name(int type) {
  switch (type) {
    case 1: return "soft clay";
    case 2: return "stiff clay with free water";
    case 3: return "stiff clay without free water";
    case 4: return "sand";
    case 5: return "silt";
    case 6: return "rock";
    case 7: return "weak rock";
  }
  return "soil";
}

const char* surcharge_name(int type) {
  switch (type) {
    case 1: return "point load";
    case 2: return "line load";
    case 3: return "strip load";
  }
  return "surcharge";
}

json problem_data(const json& p, const engine::ProblemRecord* r) {
  const json units = p.value("units", json::object());
  // IUNIT defaults to 1. A missing wall_width reaches DisplayUnits::of as NaN.
  const int IUNIT = units.value("IUNIT", 1);
  const double width = number(p, "wall_width");
  const common::DisplayUnits d = common::DisplayUnits::of(IUNIT, width);
  json dec = json::object();
  for (const auto& [name, what] :
       {std::pair{"depth", Shown::Depth}, {"w", Shown::Deflection}, {"s", Shown::Slope},
        {"M", Shown::Moment}, {"V", Shown::Force}, {"p", Shown::Pressure},
        {"EI", Shown::Stiffness}, {"tb", Shown::TieBackForce}, {"cy", Shown::CurveDeflection},
        {"cp", Shown::CurveResistance}}) {
    // Holds the decimals of each shown quantity under the short keys the page reads.
    dec[name] = d.quantity(what).decimals;
  }
  // "out" is kept only when it is a string, so a problem without an outcome gives null. "tol" is
  // converted to the deflection unit, while the depths and water tables are only rounded.
  json o{{"n", p.value("number", 0)},
         {"kind", p.value("kind", "single")},
         {"title", p.value("title", "")},
         {"heading", p.value("heading", "")},
         {"sys", units.value("system", "English")},
         {"u", display_units_object(IUNIT, width)},
         {"dec", std::move(dec)},
         {"perLength", d.per_wall_length()},
         {"ok", p.value("solved", false)},
         {"out", p.contains("outcome") && p["outcome"].is_string() ? p["outcome"] : json(nullptr)},
         {"it", p.value("iterations", 0)},
         {"N", p.value("increments", 0)},
         {"exc", six(number(p, "excavation_depth"))},
         {"wb", six(number(p, "water_table_behind"))},
         {"wf", six(number(p, "water_table_in_front"))},
         {"tol", six(d.value(Shown::Deflection, number(p, "tolerance")))}};
  json messages = json::array();
  for (const json& m : p.value("messages", json::array())) {
    messages.push_back(json::array({m.value("kind", "warning"), m.value("text", "")}));
  }
  o["msg"] = std::move(messages);
  const json stations = p.value("stations", json::array());
  if (!stations.empty()) {
    // Builds one converter per column. Station depth is taken as the document holds it,
    // unconverted.
    const auto shown = [&d](Shown what, const char* key) {
      return [&d, what, key](const json& s) { return d.value(what, number(s, key)); };
    };
    o["st"] = json{{"d", column(stations, [](const json& s) { return number(s, "depth"); })},
                   {"w", column(stations, shown(Shown::Deflection, "deflection"))},
                   {"s", column(stations, shown(Shown::Slope, "slope"))},
                   {"M", column(stations, shown(Shown::Moment, "moment"))},
                   {"V", column(stations, shown(Shown::Force, "shear"))},
                   {"F", column(stations, shown(Shown::Force, "net_force"))},
                   {"p", column(stations, shown(Shown::Pressure, "soil_reaction"))},
                   {"EI", column(stations, shown(Shown::Stiffness, "EI"))}};
  }
  json tie_backs = json::array();
  for (const json& tb : p.value("tie_backs", json::array())) {
    tie_backs.push_back(json{{"k", tb.value("number", 0)},
                             {"d", six(number(tb, "depth"))},
                             {"H", six(d.value(Shown::Force, number(tb, "horizontal_force_per_station")))},
                             {"Fa", six(d.value(Shown::TieBackForce, number(tb, "force_per_tie_back")))}});
  }
  o["tb"] = std::move(tie_backs);
  json restraints = json::array();
  for (const json& rs : p.value("restraints", json::array())) {
    const json depth = six(number(rs, "depth"));
    // Restraints at the same rounded depth give one entry, and the first-seen order is kept.
    if (std::find(restraints.begin(), restraints.end(), depth) == restraints.end()) {
      restraints.push_back(depth);
    }
  }
  o["rs"] = std::move(restraints);
  const json pressure = p.value("earth_pressure", json::array());
  o["ep"] = json{{"d", column(pressure, [](const json& e) { return number(e, "depth"); })},
                 {"q", column(pressure, [&d](const json& e) {
                    return d.value(Shown::Pressure, number(e, "load_per_depth"));
                  })}};
  // The curves the solver used along the wall; p per station over the
  // increment is the resistance per unit length of wall depth.
  const double h = number(p, "increment_length");
  const int N = p.value("increments", 0);
  json curves = json::array();
  for (const json& c : p.value("py_curves", json::array())) {
    const int station = c.value("station", 0);
    // Curves at stations outside 0 to N are dropped; with "increments" absent, N is 0 and only
    // station 0 is kept.
    if (station < 0 || station > N) continue;
    const json points = c.value("points", json::array());
    json ys = json::array(), ps = json::array();
    for (const json& q : points) {
      // Points that are not [y, p] pairs are skipped. A coordinate that is not a number becomes
      // NaN and so null.
      if (!q.is_array() || q.size() != 2) continue;
      const double y = q[0].is_number() ? q[0].get<double>() : NAN;
      const double per_station = q[1].is_number() ? q[1].get<double>() : NAN;
      ys.push_back(six(d.value(Shown::CurveDeflection, y)));
      ps.push_back(six(h > 0.0 ? d.value(Shown::CurveResistance, per_station / h) : NAN));
    }
    curves.push_back(json{{"s", station}, {"d", six(number(c, "depth"))}, {"y", std::move(ys)},
                          {"p", std::move(ps)}});
  }
  o["py"] = std::move(curves);
  const json history = p.value("history", json::array());
  o["hist"] = json{{"i", column(history, [](const json& e) { return number(e, "iteration"); })},
                   {"c", column(history, [&d](const json& e) {
                      return d.value(Shown::Deflection, number(e, "largest_change"));
                    })}};
  // Each layer is written as [depth, type code, name]. "uniform surcharge" comes first when QUNIF
  // is nonzero, and the bottom is N times h in the depth unit.
  if (r != nullptr) {
    json layers = json::array();
    for (const common::SoilLayer& l : r->layers) {
      layers.push_back(json::array({six(d.value(Shown::Depth, l.XLAY)), l.LTYPE, soil_name(l.LTYPE)}));
    }
    json surcharges = json::array();
    if (r->QUNIF != 0.0) surcharges.push_back("uniform surcharge");
    for (const common::SurchargeRow& s : r->surcharges) surcharges.push_back(surcharge_name(s.STYPE));
    o["soil"] = json{{"layers", std::move(layers)},
                     {"surcharges", std::move(surcharges)},
                     {"bottom", six(d.value(Shown::Depth, r->N * r->h))}};
  }
  return o;
}

}  // namespace

// "stop" is null unless the run has a stop code. A problem past the end of the record, or any
// problem when no record is given, gets no soil profile. Only the two stage lists of the envelopes
// are kept.
json page_data(const json& doc, const engine::RunRecord* record) {
  const json files = doc.value("files", json::object());
  const json run = doc.value("run", json::object());
  json data{{"input", files.value("input", "")},
            {"end", run.value("end", "")},
            {"error", run.value("error", "")},
            {"stop", run.contains("stop_code") ? run["stop_code"] : json(nullptr)}};
  json problems = json::array();
  const json all = doc.value("problems", json::array());
  for (std::size_t i = 0; i < all.size(); ++i) {
    const engine::ProblemRecord* r =
        record != nullptr && i < record->problems.size() ? &record->problems[i] : nullptr;
    problems.push_back(problem_data(all[i], r));
  }
  data["problems"] = std::move(problems);
  const json env = doc.value("envelopes", json(nullptr));
  if (env.is_object()) {
    data["env"] = json{{"stages", env.value("stages", json::array())},
                       {"left", env.value("stages_on_another_grid", json::array())}};
  } else {
    data["env"] = nullptr;
  }
  return data;
}

}  // namespace lumbor::host
