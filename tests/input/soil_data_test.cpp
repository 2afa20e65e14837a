// Soil records: the p-y modification factors, the wall and water record, the
// surcharges (with the SI millimetre distances), the soil layers, and the
// refusal of tables that do not fit.
#include "input/soil_data.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/errors.h"

namespace lumbor::input {
namespace {

// A reader over the given text; `next()` reads the integer that follows the
// records under test, showing where reading stopped.
struct Input {
  explicit Input(const std::string& text) : in(text), reader(in) {}
  // Reads one integer through the same reader the code under test used, so the value returned
  // shows whether that code consumed exactly its own records; each test ends its text with 999 for
  // this.
  int next() {
    int sentinel = 0;
    reader.read(sentinel);
    return sentinel;
  }
  std::istringstream in;
  common::FreeReader reader;
};

// ---- p-y modification factors ---------------------------------------------------

TEST(ModificationFactors, CountOfZeroOrLessReadsNoFlag) {
  // Both a zero and a negative count make the reader skip the flag record entirely: the 999 that
  // follows is still the next value read, and KPYMOD stays 0.
  for (int count : {0, -2}) {
    Input input("999\n");
    common::Soil soil;
    read_modification_factors(input.reader, count, soil);
    EXPECT_TRUE(soil.modifications.empty());
    EXPECT_EQ(soil.KPYMOD, 0);
    EXPECT_EQ(input.next(), 999) << "count " << count;
  }
}

TEST(ModificationFactors, FlagThenRowsInOrder) {
  // The flag record comes first, then one XMOD PMOD YMOD row per counted entry; the second row
  // shows that commas separate fields as well as blanks.
  Input input("1\n0 0.5 1.0\n120, 0.8, 1.2\n999\n");
  common::Soil soil;
  read_modification_factors(input.reader, 2, soil);
  EXPECT_EQ(soil.KPYMOD, 1);
  ASSERT_EQ(soil.modifications.size(), 2u);
  EXPECT_EQ(soil.modifications[0].XMOD, 0.0);
  EXPECT_EQ(soil.modifications[0].PMOD, 0.5);
  EXPECT_EQ(soil.modifications[1].XMOD, 120.0);
  EXPECT_EQ(soil.modifications[1].PMOD, 0.8);
  EXPECT_EQ(soil.modifications[1].YMOD, 1.2);
  EXPECT_EQ(input.next(), 999);
}

// Fifty rows is the capacity, so fifty are stored and the reader stops at 999. A count of 51 is
// refused with the storage message and two trailing empty lines, and nothing is stored even though
// fifty readable rows follow.
TEST(ModificationFactors, FiftyRowsFitFiftyOneAreRefusedBeforeReading) {
  std::string fifty = "0\n";
  for (int i = 0; i < 50; ++i) fifty += std::to_string(i) + " 1 1\n";
  Input fits(fifty + "999\n");
  common::Soil soil;
  read_modification_factors(fits.reader, 50, soil);
  EXPECT_EQ(soil.modifications.size(), 50u);
  EXPECT_EQ(fits.next(), 999);

  Input too_many(fifty);
  common::Soil refused;
  try {
    read_modification_factors(too_many.reader, 51, refused);
    FAIL() << "51 rows were accepted";
  } catch (const common::InputError& e) {
    EXPECT_STREQ(e.what(), "TOO MUCH DATA FOR AVAILABLE STORAGE");
    EXPECT_EQ(e.trailing_empty_lines, 2);
  }
  EXPECT_TRUE(refused.modifications.empty());
}

// ---- soil data ------------------------------------------------------------------------

const std::string kWallAndSurcharge =
    "240 12 24 120 300 0.9 1 5 -3\n"  // HFREE WA WP DWTB DWTE AMOD IWATER SLOPEB SLOPEE
    "0.5 10 20 30 40 50\n";           // QUNIF SX SP SL SS SB
// A count of 2, then two surcharge rows; going by the expectations below, the fields run type, SQ,
// SXR, SBR, SZ, SFAC.
const std::string kTwoSurcharges =
    "2\n"
    "1 1000 1500 0 300 1.0\n"
    "3 2 2000 1000 0 0.5\n";
// Each layer is a record of two values followed by two rows of six values, the second being the
// bottom row, as the friction angle refusal below shows; the bottoms 120 then 300 increase, as the
// thickness check requires.
const std::string kTwoLayers =
    "2 1 100\n"  // NLAY KSTAT NCYC
    "4 120\n"
    "0.07 0 30 0 90.7 0.4\n"
    "0.071 0 31 0 91 0.41\n"
    "1 300\n"
    "0.06 5 0 0.02 0 0\n"
    "0.061 6 0 0.021 0 0\n";

TEST(SoilData, AllRecordsAreStoredInEnglishUnits) {
  // Wall, surcharge and layer records are joined exactly as one soil-data block, and the trailing
  // 999 shows the reader stops right after the last layer row.
  Input input(kWallAndSurcharge + kTwoSurcharges + kTwoLayers + "999\n");
  common::Soil soil;
  read_soil_data(input.reader, common::UnitSystem::of(1), soil);
  EXPECT_TRUE(soil.read);
  EXPECT_EQ(soil.HFREE, 240.0);
  EXPECT_EQ(soil.WA, 12.0);
  EXPECT_EQ(soil.WP, 24.0);
  EXPECT_EQ(soil.DWTB, 120.0);
  EXPECT_EQ(soil.DWTE, 300.0);
  EXPECT_EQ(soil.AMOD, 0.9);
  EXPECT_EQ(soil.IWATER, 1);
  EXPECT_EQ(soil.SLOPEB, 5.0);
  EXPECT_EQ(soil.SLOPEE, -3.0);
  EXPECT_EQ(soil.QUNIF, 0.5);
  EXPECT_EQ(soil.SX, 10.0);
  EXPECT_EQ(soil.SP, 20.0);
  EXPECT_EQ(soil.SL, 30.0);
  EXPECT_EQ(soil.SS, 40.0);
  EXPECT_EQ(soil.SB, 50.0);

  // Surcharge distances are inches: not converted.
  const std::vector<common::SurchargeRow> surcharges = {{1, 1000, 1500, 0, 300, 1.0},
                                                        {3, 2, 2000, 1000, 0, 0.5}};
  EXPECT_EQ(soil.surcharges, surcharges);

  EXPECT_EQ(soil.NLAY, 2);
  EXPECT_EQ(soil.KSTAT, 1);
  EXPECT_EQ(soil.NCYC, 100.0);
  const std::vector<common::SoilLayer> layers = {
      {4, 120, {0.07, 0, 30, 0, 90.7, 0.4}, {0.071, 0, 31, 0, 91, 0.41}},
      {1, 300, {0.06, 5, 0, 0.02, 0, 0}, {0.061, 6, 0, 0.021, 0, 0}},
  };
  EXPECT_EQ(soil.layers, layers);
  EXPECT_EQ(input.next(), 999);
}

TEST(SoilData, SiSurchargeDistancesAreMillimetres) {
  // With UnitSystem::of(2) the distance fields of a surcharge row are divided by 1000: SXR 1500
  // becomes 1.5, SZ 300 becomes 0.3 and SBR 1000 becomes 1.0. The layer header 0 1 0 reads no
  // layers.
  Input input(kWallAndSurcharge + kTwoSurcharges + "0 1 0\n999\n");
  common::Soil soil;
  read_soil_data(input.reader, common::UnitSystem::of(2), soil);
  ASSERT_EQ(soil.surcharges.size(), 2u);
  EXPECT_DOUBLE_EQ(soil.surcharges[0].SXR, 1.5);
  EXPECT_DOUBLE_EQ(soil.surcharges[0].SZ, 0.3);
  EXPECT_DOUBLE_EQ(soil.surcharges[1].SXR, 2.0);
  EXPECT_DOUBLE_EQ(soil.surcharges[1].SBR, 1.0);
  // Loads, factors and the wall record are not distances of a surcharge row.
  EXPECT_EQ(soil.surcharges[0].SQ, 1000.0);
  EXPECT_EQ(soil.surcharges[1].SQ, 2.0);
  EXPECT_EQ(soil.surcharges[1].SFAC, 0.5);
  EXPECT_EQ(soil.HFREE, 240.0);
  EXPECT_EQ(soil.SX, 10.0);
  EXPECT_EQ(input.next(), 999);
}

TEST(SoilData, NegativeCountsReadNoRows) {
  // A negative surcharge count is followed directly by the layer count; a
  // negative layer count by what comes after the soil data.
  Input input(kWallAndSurcharge + "-1\n-3 1 0\n999\n");
  common::Soil soil;
  read_soil_data(input.reader, common::UnitSystem::of(1), soil);
  EXPECT_TRUE(soil.surcharges.empty());
  EXPECT_TRUE(soil.layers.empty());
  // NLAY is stored as 0 rather than the -3 that was read.
  EXPECT_EQ(soil.NLAY, 0);
  EXPECT_EQ(input.next(), 999);
}

// Repeats one row text count times; a count of 0 yields an empty string.
std::string rows(int count, const std::string& row) {
  std::string text;
  for (int i = 0; i < count; ++i) text += row;
  return text;
}

struct RefusedCase {
  const char* name;
  std::string text;
  std::string message;
};

class SoilDataRefused : public ::testing::TestWithParam<RefusedCase> {};

// Every refusal must leave soil.read false, so a failed read never marks the soil data as present;
// the message comparison includes the line number the reader had reached.
TEST_P(SoilDataRefused, WithItsMessageAndNothingStored) {
  Input input(GetParam().text);
  common::Soil soil;
  try {
    read_soil_data(input.reader, common::UnitSystem::of(1), soil);
    FAIL() << "accepted";
  } catch (const common::InputError& e) {
    EXPECT_EQ(e.what(), GetParam().message);
  }
  EXPECT_FALSE(soil.read);
}

// The twenty-one layer case repeats this record, so every copy after the first would fail the
// thickness check; getting the storage message instead shows the layer count is checked before any
// layer is read.
const std::string kLayer = "4 120\n0.07 0 30 0 90 0\n0.07 0 30 0 90 0\n";

INSTANTIATE_TEST_SUITE_P(
    Tables, SoilDataRefused,
    ::testing::Values(
        RefusedCase{"TwentyOneSurchargeRows",
                    kWallAndSurcharge + "21\n" + rows(21, "1 10 20 0 0 1\n") + "0 1 0\n",
                    "TOO MUCH DATA FOR AVAILABLE STORAGE"},
        RefusedCase{"TwentyOneLayers", kWallAndSurcharge + "0\n21 1 0\n" + rows(21, kLayer),
                    "TOO MUCH DATA FOR AVAILABLE STORAGE"},
        RefusedCase{"SurchargeOfUnknownType",
                    kWallAndSurcharge + "2\n1 10 20 0 0 1\n4 10 20 0 0 1\n0 1 0\n",
                    "ERROR -- SURCHARGE ROW 2 IS OF TYPE 4: THE TYPE MUST BE 1 (POINT), 2 (LINE) "
                    "OR 3 (STRIP) AT LINE 5"},
        RefusedCase{"FirstLayerEndingAtTheTopOfTheWall",
                    kWallAndSurcharge + "0\n1 1 0\n4 0\n0.07 0 30 0 90 0\n0.07 0 30 0 90 0\n",
                    "ERROR -- SOIL LAYER 1 HAS NO THICKNESS: ITS BOTTOM MUST LIE BELOW THE TOP OF "
                    "THE WALL AT LINE 5"},
        RefusedCase{"LayerAboveTheOneBefore",
                    kWallAndSurcharge + "0\n2 1 0\n" + kLayer + "4 100\n" +
                        "0.07 0 30 0 90 0\n0.07 0 30 0 90 0\n",
                    "ERROR -- SOIL LAYER 2 HAS NO THICKNESS: ITS BOTTOM MUST LIE BELOW THE BOTTOM "
                    "OF LAYER 1 AT LINE 8"},
        RefusedCase{"NotANumberInALayer",
                    kWallAndSurcharge + "0\n1 1 0\n4 120\n0.07 0 NaN 0 90 0\n",
                    "ERROR -- INVALID REAL 'NaN' AT LINE 6"},
        RefusedCase{"InfinityInASurchargeRow", kWallAndSurcharge + "1\n1 inf 20 0 0 1\n",
                    "ERROR -- INVALID REAL 'inf' AT LINE 4"},
        RefusedCase{"NegativeFrictionAngleAtTheBottom",
                    kWallAndSurcharge + "0\n1 1 0\n4 120\n0.07 0 30 0 90 0\n0.07 0 -1 0 90 0\n",
                    "ERROR -- THE FRICTION ANGLE AT THE BOTTOM OF SOIL LAYER 1 MUST BE AT LEAST 0 "
                    "AND BELOW 90 DEGREES AT LINE 7"}),
    [](const auto& case_info) { return case_info.param.name; });

TEST(SoilData, TwentyLayersAndTwentySurchargesFit) {
  // Each layer 10 ft thick: bottoms at 120, 240, ... 2400 in.
  std::string layers;
  for (int i = 1; i <= 20; ++i) {
    layers += "4 " + std::to_string(120 * i) + "\n0.07 0 30 0 90 0\n0.07 0 30 0 90 0\n";
  }
  // Twenty is the capacity of both tables, so both are accepted and the reader ends on 999.
  Input input(kWallAndSurcharge + "20\n" + rows(20, "2 10 20 0 0 1\n") + "20 1 0\n" + layers +
              "999\n");
  common::Soil soil;
  read_soil_data(input.reader, common::UnitSystem::of(1), soil);
  EXPECT_EQ(soil.surcharges.size(), 20u);
  EXPECT_EQ(soil.layers.size(), 20u);
  EXPECT_EQ(input.next(), 999);
}

}  // namespace
}  // namespace lumbor::input
