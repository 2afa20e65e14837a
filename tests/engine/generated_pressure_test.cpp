// Earth pressure generated from the soil layers, run end to end: the anchored
// wall in equilibrium, the loads against a hand calculation, the
// earth-pressure piece of the plot data, the envelope without supports, the
// retained-soil springs, the stops and messages of bad soil data, and an
// earth-pressure file that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/run.h"
#include "engine/run_fixture.h"

namespace lumbor::engine {
namespace {

using testing_support::RunDirectory;

// Sand of 0.0694 pci (120 pcf), phi 32.
constexpr double kGamma = 0.0694;
double ka32() {
  const double t = std::tan((45 - 16) / static_cast<double>(57.2958f));
  return t * t;
}

struct Wall {
  int KEP = 2;
  double HFREE = 180;      // in
  double DWTB = 1000;      // in
  double tie_depth = 3.0;  // ft; no tie back when negative
  std::string layers = "1 1 0\n4 360.0\n0.0694 0 32 0 90 0\n0.0694 0 32 0 90 0\n";
  int curves_from = 31;  // user p-y curves at stations curves_from .. 60
};

// A 30 ft PZ 27 sheet pile per foot of wall (60 increments of 6 in), an
// anchor at `tie_depth`, the excavation at 15 ft, linear user p-y curves below.
std::string wall_input(const Wall& w) {
  const bool tie = w.tie_depth >= 0;
  const int curves = 61 - w.curves_from;
  std::ostringstream in;
  in << "ANCHORED SHEET-PILE WALL IN SAND, GENERATED EARTH PRESSURE\n"
     << "1 0 1 1 0 " << w.KEP << " 1 " << curves << " 0 0 " << (tie ? 1 : 0) << " 0\n"
     << "60 6.0 50.0 0.0001 180.0 12.0 360.0 200 0 0\n"
     << "0.0 30.0 1\n1 1 6 0\n'PZ 27 SHEET PILING'\n0 0 18.0 12.0 0 0 0.375 0.375\n"
     << "0 0 0 184.2 0 0 0 0 29.0E6 0 0 0\n0 0 0.0 0 0\n'PZ27'\n0 0\n"
     << "0\n0\n";
  if (tie) in << w.tie_depth << " 1.0 29.0E6 240.0 0.0 12.0 0.0\n";
  in << w.HFREE << " 12.0 12.0 " << w.DWTB << " 10000.0 1.0 0 0 0\n"
     << "0 0 0 0 0 0\n0\n"
     << w.layers;
  for (int s = w.curves_from; s <= 60; ++s) {
    // Stiffness 100 lb/in per in of deflection and per ft below 15 ft, plus a base.
    const double k = 100.0 * (s * 6 - 180) / 12.0 + 100.0;
    in << s << " 3 1.0 1.0\n-10 " << 10 * k << "\n0 0\n10 " << -10 * k << "\n";
  }
  in << "0\n";
  return in.str();
}

struct Station {
  double x, w, m, v, f, ei, soil;
};
struct Results {
  std::vector<Station> stations;
  double tie_horizontal = 0.0;  // per station
};

// The last results block of the plot-data file.
Results results_of(const std::string& plot) {
  std::istringstream in(plot);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  Results r;
  std::size_t at = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == " 0 61 1") at = i;
  }
  if (at == lines.size()) return r;
  for (std::size_t i = at + 1; i < at + 62 && i < lines.size(); ++i) {
    Station s{};
    std::istringstream(lines[i]) >> s.x >> s.w >> s.m >> s.v >> s.f >> s.ei >> s.soil;
    r.stations.push_back(s);
  }
  if (at + 62 < lines.size() && lines[at + 62] == " 1" && at + 63 < lines.size()) {
    double k, station, xtb, stb, atb, ang;
    std::istringstream(lines[at + 63]) >> k >> station >> xtb >> stb >> atb >> ang >>
        r.tie_horizontal;
  }
  return r;
}

// The earth-pressure load of station s at depth 6 s in: Ka g z over a foot of
// wall and 6 in of height, held at its excavation value below 15 ft.
double hand_load(int s) { return ka32() * kGamma * std::min(6.0 * s, 180.0) * 12.0 * 6.0; }

TEST(GeneratedPressure, AnchoredWallIsInEquilibrium) {
  RunDirectory dir;
  ASSERT_EQ(dir.run(wall_input({})), 0);
  ASSERT_EQ(dir.end(), RunEnd::Finished) << dir.report();
  const Results r = results_of(dir.plot());
  ASSERT_EQ(r.stations.size(), 61u);
  ASSERT_LT(r.tie_horizontal, 0.0);  // the anchor holds the wall back
  double loads = 0.0, soil = 0.0;
  for (int s = 0; s <= 60; ++s) {
    const Station& st = r.stations[static_cast<std::size_t>(s)];
    const double load = s == 0 ? 0.0 : hand_load(s);
    loads += load;
    soil += st.soil * 6.0;
    // Above the excavation the net force on a station is its earth-pressure load
    // and the anchor's at its station (the working file and the plot data keep
    // five digits).
    if (s >= 1 && s < 30) {
      const double anchor = s == 6 ? r.tie_horizontal : 0.0;
      EXPECT_NEAR(st.f, load + anchor, 1e-4 * (std::abs(load) + std::abs(anchor)) + 1e-6)
          << "station " << s;
    }
  }
  EXPECT_LT(soil, 0.0);
  EXPECT_NEAR(loads + soil + r.tie_horizontal, 0.0, 1e-3 * loads);
  // The largest moment is the statics of everything above its station.
  std::size_t k_max = 0;
  for (std::size_t s = 0; s < r.stations.size(); ++s) {
    if (std::abs(r.stations[s].m) > std::abs(r.stations[k_max].m)) k_max = s;
  }
  double statics = 0.0;
  for (std::size_t s = 1; s < k_max; ++s) {
    const double x = 6.0 * static_cast<double>(k_max - s);
    statics += (hand_load(static_cast<int>(s)) + r.stations[s].soil * 6.0 +
                (s == 6 ? r.tie_horizontal : 0.0)) *
               x;
  }
  EXPECT_NEAR(r.stations[k_max].m, statics, 2e-3 * std::abs(statics));
}

TEST(GeneratedPressure, ProfilePieceOfThePlotData) {
  RunDirectory dir;
  ASSERT_EQ(dir.run(wall_input({})), 0);
  std::istringstream plot(dir.plot());
  std::string line;
  std::getline(plot, line);
  // 361 records at one inch printed every sixth: 61 lines of eight values.
  EXPECT_EQ(line, " 61");
  for (int i = 0; i < 61; ++i) {
    ASSERT_TRUE(std::getline(plot, line));
    std::istringstream values(line);
    double v[8];
    for (double& x : v) ASSERT_TRUE(values >> x) << line;
    EXPECT_NEAR(v[0], 6.0 * i, 1e-9);
    // Load per unit depth over a foot of wall.
    const double expected = ka32() * kGamma * std::min(6.0 * i, 180.0) * 12.0;
    EXPECT_NEAR(v[1], expected, 1e-4 * expected + 1e-9) << line;
    EXPECT_NEAR(v[2], expected, 1e-4 * expected + 1e-9) << line;  // column 12
  }
  std::getline(plot, line);
  EXPECT_EQ(line, " 1 30");  // the user p-y curves follow
}

TEST(GeneratedPressure, EnvelopeWithoutSupportWarns) {
  RunDirectory dir;
  Wall w;
  w.KEP = 3;
  w.tie_depth = -1;
  ASSERT_EQ(dir.run(wall_input(w)), 0);
  const std::string warning =
      "     WARNING -- THE APPARENT PRESSURE ENVELOPE CARRIES NO PRESSURE: THE WALL HAS NO "
      "SUPPORT ABOVE THE EXCAVATION";
  EXPECT_NE(dir.report().find("\n\n" + warning + "\n"), std::string::npos);
  EXPECT_NE(dir.console().find(warning), std::string::npos);
  // The results as data keep the warning too, without its indent.
  ASSERT_EQ(dir.record().problems.size(), 1u);
  const auto& messages = dir.record().problems[0].messages;
  EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&](const auto& m) {
    return m.kind == engine::ResultMessage::Kind::Warning && "     " + m.text == warning;
  }));
  // Nothing presses above the excavation: the top of the wall carries no load.
  const Results r = results_of(dir.plot());
  ASSERT_EQ(r.stations.size(), 61u);
  for (int s = 1; s < 30; ++s) EXPECT_NEAR(r.stations[static_cast<std::size_t>(s)].f, 0.0, 1e-9);
}

TEST(GeneratedPressure, RetainedSoilSpringsReplaceTheLoadsAboveTheExcavation) {
  RunDirectory dir;
  Wall w;
  w.KEP = 4;
  w.tie_depth = -1;
  ASSERT_EQ(dir.run(wall_input(w)), 0);
  ASSERT_EQ(dir.end(), RunEnd::Finished) << dir.report();
  const Results r = results_of(dir.plot());
  ASSERT_EQ(r.stations.size(), 61u);
  // The retained soil above the excavation resists the wall: where the wall
  // moves toward the excavation its pressure falls from at rest toward active.
  for (int s = 1; s <= 31; ++s) {
    const Station& st = r.stations[static_cast<std::size_t>(s)];
    if (s <= 30) {
      EXPECT_GT(st.soil, 0.0) << s;  // the springs push toward the excavation
    }
  }
  // Below station 31 the loads are the profile's.
  EXPECT_NEAR(r.stations[40].f - r.stations[40].soil * 6.0, hand_load(40), 1e-3 * hand_load(40));
}

TEST(GeneratedPressure, RunControlWithoutAnEarthPressureFileName) {
  RunDirectory dir;
  // Five names: the p-y curve file is named, the earth-pressure file is not.
  dir.write("NAMES.dat", "TEST 1.0\njob.dat\njob.out\njob.plt\njob.log\npy.tmp\n");
  dir.write("job.dat", wall_input({}));
  std::ostringstream console;
  engine::Run run(dir.path(), console, engine::AnalysisInstant::fixed(0));
  EXPECT_EQ(run.execute(), 0);
  EXPECT_EQ(run.end(), RunEnd::InputError);
  EXPECT_NE(dir.read("job.out").find(
                "\n\n     ERROR -- NAMES.dat HOLDS NO NAME FOR THE EARTH-PRESSURE FILE\n"),
            std::string::npos);
}

TEST(GeneratedPressure, EarthPressureFileThatCannotBeCreatedEndsTheRunNamingIt) {
  RunDirectory dir;
  // The directory named for the earth-pressure file does not exist.
  dir.write("NAMES.dat", "TEST 1.0\njob.dat\njob.out\njob.plt\njob.log\npy.tmp\ngone/ep.tmp\n");
  dir.write("job.dat", wall_input({}));
  std::ostringstream console;
  engine::Run run(dir.path(), console, engine::AnalysisInstant::fixed(0));
  EXPECT_EQ(run.execute(), 0);
  EXPECT_EQ(run.end(), RunEnd::InputError);
  const std::string report = dir.read("job.out");
  EXPECT_NE(report.find("\n\n     ERROR -- EARTH-PRESSURE FILE " +
                        (dir.path() / "gone/ep.tmp").string() + " CANNOT BE CREATED\n"),
            std::string::npos)
      << report;
  // The run ends as after any input error: closing line written, nothing loaded.
  EXPECT_NE(report.find("END OF ANALYSIS"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "gone"));
}

struct BadSoilCase {
  const char* name;
  Wall wall;
  const char* report_text;  // at the end of the report; empty: a stop
  const char* console_text;
};

class BadSoil : public ::testing::TestWithParam<BadSoilCase> {};

TEST_P(BadSoil, EndsCleanly) {
  const BadSoilCase& c = GetParam();
  RunDirectory dir;
  const int code = dir.run(wall_input(c.wall));
  if (std::string(c.report_text).empty()) {
    EXPECT_EQ(code, 2);
    EXPECT_EQ(dir.end(), RunEnd::Stopped);
  } else {
    EXPECT_EQ(code, 0);
    EXPECT_NE(dir.report().find(std::string("\n\n     ") + c.report_text + "\n"), std::string::npos)
        << dir.report().substr(dir.report().size() > 600 ? dir.report().size() - 600 : 0);
  }
  EXPECT_NE(dir.console().find(c.console_text), std::string::npos) << dir.console();
}

Wall excavation_below_soil() {
  Wall w;
  w.HFREE = 400;
  return w;
}
Wall water_above_wall() {
  Wall w;
  w.DWTB = -24;
  return w;
}
Wall too_many_layers() {
  Wall w;
  std::string layers = "20 1 0\n";
  for (int i = 1; i <= 20; ++i) {
    layers += "4 " + std::to_string(18 * i) + ".0\n0.0694 0 32 0 90 0\n0.0694 0 32 0 90 0\n";
  }
  w.HFREE = 171;
  w.DWTB = 99;
  w.layers = layers;
  return w;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadSoil,
    ::testing::Values(
        BadSoilCase{"NoLayerTopAtTheExcavation", excavation_below_soil(), "", "STOP 1"},
        BadSoilCase{"TwentyLayersCutTwice", too_many_layers(), "", "STOP 2"},
        BadSoilCase{"WaterTableAboveTheWall", water_above_wall(),
                    "ERROR -- THE DEPTH TO THE WATER TABLE AT BACKFILL DWTB = -2.40000E+01 LIES "
                    "ABOVE THE TOP OF THE WALL",
                    ""}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace
}  // namespace lumbor::engine
