// The generation driver: the stops after the soil information, the bound on
// the profile's length and the order of its report sections.
#include "pressure/generation.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "common/errors.h"
#include "soil_fixture.h"

namespace lumbor::pressure {
namespace {

using testing_support::soil_of;

// run passes one soil and wall length as a generated profile, with the flag set and an empty last
// member. The report, log and console streams are captured, so tests can read what was written.
class Generation : public ::testing::Test {
 protected:
  common::PressureProfile run(const common::Soil& soil, double wall_length) {
    return generate_earth_pressure({soil, units, ProfileKind::Generated, true, wall_length, {}},
                                   {report, log, console});
  }
  const common::UnitSystem units = common::UnitSystem::of(1);
  std::ostringstream out, log_out, console;
  common::ReportWriter report{out};
  common::ReportWriter log{log_out};
};

// code is the text the thrown common::Stop carries, so each case names which stop it expects.
struct StopCase {
  const char* name;
  double HFREE, DWTB;
  int layers;
  const char* code;
};

class Stops : public Generation, public ::testing::WithParamInterface<StopCase> {};

TEST_P(Stops, AfterTheSoilInformation) {
  const StopCase& c = GetParam();
  std::vector<testing_support::LayerData> layers;
  // Layer i ends at depth 10 i. A wall 10 times the layer count long then reaches the bottom of
  // the last layer.
  for (int i = 1; i <= c.layers; ++i) layers.push_back({4, 10.0 * i, 0.07, 0, 30});
  try {
    run(soil_of(c.HFREE, c.DWTB, layers), 10.0 * c.layers);
    FAIL() << "no stop";
  } catch (const common::Stop& stop) {
    EXPECT_EQ(stop.code, c.code);
  }
  // The stop comes after the soil information is written and before the overburden section begins.
  EXPECT_NE(out.str().find("*                SOIL INFORMATION                *"),
            std::string::npos);
  EXPECT_EQ(out.str().find("EFFECTIVE OVERBURDEN STRESS"), std::string::npos);
}

// With 4 layers the soil ends at 40, so HFREE 50 has no excavation level and stops with "1".
INSTANTIATE_TEST_SUITE_P(
    Cases, Stops,
    ::testing::Values(StopCase{"ExcavationBelowTheSoil", 50, 1000, 4, "1"},
                      StopCase{"TooManyRows", 15, 25, 19, "2"},
                      // Both at once: the missing excavation level is told first.
                      StopCase{"BothExcavationFirst", 5000, 25, 21, "1"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST_F(Generation, ProfileLongerThanTheStorageIsRefused) {
  try {
    // A wall 200000 long would need more records than the profile can store.
    run(soil_of(60, 1000, {{4, 120, 0.07, 0, 30}}), 200000.0);
    FAIL() << "no error";
  } catch (const common::InputError& e) {
    EXPECT_EQ(std::string(e.what()),
              "ERROR -- THE EARTH PRESSURE PROFILE OF THIS WALL NEEDS MORE THAN 100000 RECORDS: "
              "THE WALL IS TOO LONG");
  }
}

TEST_F(Generation, SectionsInOrder) {
  const common::PressureProfile p = run(soil_of(60, 30, {{4, 120, 0.07, 0, 30}}), 120.0);
  // A 120-long wall gives 121 records.
  EXPECT_EQ(p.records.size(), 121u);
  const std::string text = out.str();
  std::size_t at = 0;
  for (const char* title :
       {"WALL INFORMATION", "SURCHARGE INFORMATION", "SOIL INFORMATION",
        "EFFECTIVE OVERBURDEN STRESS", "ACTIVE AND PASSIVE EARTH PRESSURE",
        "ACTIVE EARTH PRESSURE OF EACH LAYER", "ACTIVE WATER PRESSURE OF EACH LAYER"}) {
    // Each search starts where the previous title was found, so a section out of order is not
    // found.
    const std::size_t next = text.find(title, at);
    ASSERT_NE(next, std::string::npos) << title;
    at = next;
  }
  // A run that completes writes nothing to the console.
  EXPECT_EQ(console.str(), "");
}

}  // namespace
}  // namespace lumbor::pressure
