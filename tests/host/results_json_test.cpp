// The results document of `lumbor INPUT --json` and the summary on stdout:
// the same numbers as the report, one entry per stage, the stage envelopes,
// how a run that did not finish is told, and the shipped schema.
#include "host/results_json.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/schema_check.h"

namespace lumbor::host {
namespace {
namespace fs = std::filesystem;
using json = nlohmann::json;
using checks::SchemaCheck;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

json schema() {
  return json::parse(read_file(fs::path(LUMBOR_SOURCE_DIR) / "host" / "results.schema.json"));
}

class ResultsJsonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = std::string("lumbor-json-") + std::to_string(::getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    dir_ = fs::temp_directory_path() / name;
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  int run(std::vector<std::string> args) {
    std::vector<const char*> argv{"lumbor"};
    for (const auto& a : args) argv.push_back(a.c_str());
    out_.str("");
    err_.str("");
    return run_host(static_cast<int>(argv.size()), argv.data(), out_, err_);
  }
  std::string input(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return (dir_ / name).string();
  }
  // Runs `file` with --json and returns the document, checked against the schema.
  json analyse(const std::string& file, int expected_code = kExitFinished) {
    EXPECT_EQ(run({file, "--json"}), expected_code) << err_.str();
    const fs::path path = dir_ / (fs::path(file).stem().string() + ".json");
    const json doc = json::parse(read_file(path));
    SchemaCheck check(schema());
    const std::vector<std::string> errors = check.errors(doc);
    EXPECT_TRUE(errors.empty()) << errors.front();
    return doc;
  }

  fs::path dir_;
  std::ostringstream out_, err_;
};


// ---- the report read back, column by column ------------------------------------

// The printed value and its last printed digit's half unit: the report's rounding.
struct Printed {
  double value = 0.0;
  double half_unit = 0.0;
};

Printed printed(const std::string& field, int decimals) {
  Printed p{std::stod(field), 0.0};
  const std::size_t e = field.find('E');
  const int exponent = std::stoi(field.substr(e + 1));
  p.half_unit = p.value == 0.0 ? 0.0 : 0.5 * std::pow(10.0, exponent - decimals);
  return p;
}

void expect_as_printed(double json_value, const std::string& field, int decimals,
                       const std::string& what) {
  const Printed p = printed(field, decimals);
  // A little more than half a unit: the printed decimal is itself the nearest
  // neighbour of a binary value.
  EXPECT_LE(std::fabs(json_value - p.value), p.half_unit * (1.0 + 1e-9) + 1e-300)
      << what << ": JSON " << json_value << ", report " << field;
}

// The rows of every table under `heading` in the report, in the order printed.
std::vector<std::vector<std::vector<std::string>>> tables(const std::string& report,
                                                          const std::string& heading) {
  std::istringstream in(report);
  std::string line;
  std::vector<std::vector<std::vector<std::string>>> found;
  while (std::getline(in, line)) {
    if (line.find(heading) == std::string::npos) continue;
    std::getline(in, line);  // units
    std::getline(in, line);  // dashes
    auto& rows = found.emplace_back();
    while (std::getline(in, line) && line.find_first_not_of(' ') != std::string::npos) {
      std::istringstream fields(line);
      std::vector<std::string> row;
      for (std::string f; fields >> f;) row.push_back(f);
      rows.push_back(row);
    }
  }
  return found;
}

std::vector<std::string> bundled_examples() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(fs::path(LUMBOR_SOURCE_DIR) / "examples")) {
    if (e.path().extension() == ".dat") names.push_back(e.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class BundledExample : public ResultsJsonTest, public ::testing::WithParamInterface<std::string> {
 protected:
  json analyse_example() {
    const fs::path example = fs::path(LUMBOR_SOURCE_DIR) / "examples" / (GetParam() + ".dat");
    fs::copy_file(example, dir_ / example.filename());
    return analyse((dir_ / example.filename()).string());
  }
};

// Every bundled example: the document validates and holds, problem by problem,
// the numbers the report prints, to the report's precision.
TEST_P(BundledExample, HoldsTheNumbersOfTheReportAndValidates) {
  const json doc = analyse_example();
  const std::string report = read_file(dir_ / (GetParam() + ".out"));
  EXPECT_EQ(doc["run"]["end"], "finished");

  const auto station_tables = tables(report, "   STA I      X         DEFL.");
  const auto tie_back_tables = tables(report, "HOR.FORCE/STA.");
  std::vector<int> counts;
  const std::regex count_line("NUMBER OF ITERATIONS : +([0-9]+)");
  for (auto it = std::sregex_iterator(report.begin(), report.end(), count_line);
       it != std::sregex_iterator(); ++it) {
    counts.push_back(std::stoi((*it)[1]));
  }
  ASSERT_EQ(doc["problems"].size(), counts.size());
  std::size_t valid = 0, tied = 0;
  const char* columns[] = {"depth", "deflection", "slope", "moment", "shear",
                           "soil_reaction", "net_force", "EI"};
  for (std::size_t i = 0; i < counts.size(); ++i) {
    const json& p = doc["problems"][i];
    EXPECT_EQ(p["iterations"].get<int>(), counts[i]);
    if (p["stations"].empty()) continue;
    ASSERT_LT(valid, station_tables.size());
    const auto& rows = station_tables[valid++];
    ASSERT_EQ(rows.size(), p["stations"].size());
    for (std::size_t s = 0; s < rows.size(); ++s) {
      const json& st = p["stations"][s];
      EXPECT_EQ(std::to_string(st["station"].get<int>()), rows[s][0]);
      for (std::size_t c = 0; c < 8; ++c) {
        expect_as_printed(st[columns[c]].get<double>(), rows[s][c + 1], 3,
                          "problem " + std::to_string(i + 1) + " " + columns[c] +
                              " at station " + rows[s][0]);
      }
    }
    if (p["tie_backs"].empty()) continue;
    ASSERT_LT(tied, tie_back_tables.size());
    const auto& tb_rows = tie_back_tables[tied++];
    ASSERT_EQ(tb_rows.size(), p["tie_backs"].size());
    for (std::size_t k = 0; k < tb_rows.size(); ++k) {
      const json& tb = p["tie_backs"][k];
      EXPECT_EQ(std::to_string(tb["station"].get<int>()), tb_rows[k][1]);
      expect_as_printed(tb["horizontal_force_per_station"].get<double>(), tb_rows[k][3], 4, "H");
      expect_as_printed(tb["force_per_station"].get<double>(), tb_rows[k][4], 4, "Ft");
      expect_as_printed(tb["force_per_tie_back"].get<double>(), tb_rows[k][5], 4, "Fa");
    }
  }
  EXPECT_EQ(valid, station_tables.size());
  EXPECT_EQ(tied, tie_back_tables.size());
}

// The summary's largest values are those of the station table, with their
// stations, shown per foot or metre of wall: the factors are worked out by hand
// (lb-in on a strip of WSTRIP inches: x 12 / WSTRIP per foot, / 12,000 to
// kip-ft; lb: x 12 / WSTRIP / 1,000 to kip/ft; SI: metres to millimetres,
// / WSTRIP per metre of wall).
TEST_P(BundledExample, SummaryMaximaAgreeWithTheStationTable) {
  const json doc = analyse_example();
  const std::string summary = out_.str();
  // Half a unit of the last decimal the summary prints.
  const auto printed_tolerance = [](const std::string& text) {
    const std::size_t point = text.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
    return 0.5 * std::pow(10.0, -decimals) * 1.000001;
  };
  // The summary's lines of each problem follow its "Problem N" line.
  std::size_t from = 0;
  for (const json& p : doc["problems"]) {
    from = summary.find("Problem " + std::to_string(p["number"].get<int>()), from);
    ASSERT_NE(from, std::string::npos);
    const std::string part = summary.substr(from);
    const json& stations = p["stations"];
    if (stations.empty()) continue;
    const bool si = p["units"]["system"] == "SI";
    const double width = p["wall_width"].get<double>();
    const struct {
      const char* column;
      double factor;
      const char* unit;
    } columns[] = {
        {"deflection", si ? 1000.0 : 1.0, si ? "mm" : "in"},
        {"moment", si ? 1.0 / width : 12.0 / width / 12000.0, si ? "kN·m/m" : "kip-ft/ft"},
        {"shear", si ? 1.0 / width : 12.0 / width / 1000.0, si ? "kN/m" : "kip/ft"},
    };
    for (const auto& c : columns) {
      std::size_t at = 0;
      for (std::size_t s = 1; s < stations.size(); ++s) {
        if (std::fabs(stations[s][c.column].get<double>()) >
            std::fabs(stations[at][c.column].get<double>())) {
          at = s;
        }
      }
      std::smatch m;
      const std::regex line(std::string("largest ") + c.column + " +(\\S+) (\\S+) at (\\S+) (\\S+) \\(station ([0-9]+)\\)");
      ASSERT_TRUE(std::regex_search(part, m, line)) << part;
      EXPECT_EQ(std::stoul(m[5]), at) << c.column;
      EXPECT_EQ(m[2], c.unit) << c.column;
      EXPECT_EQ(m[4], si ? "m" : "ft") << c.column;
      const double value = stations[at][c.column].get<double>() * c.factor;
      EXPECT_NEAR(std::stod(m[1]), value, printed_tolerance(m[1])) << c.column;
      EXPECT_NEAR(std::stod(m[3]), stations[at]["depth"].get<double>(), printed_tolerance(m[3]))
          << c.column;
    }
  }
  for (const char* file : {".out", ".plt", ".log", ".json"}) {
    EXPECT_NE(summary.find((dir_ / (GetParam() + file)).string()), std::string::npos) << file;
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, BundledExample, ::testing::ValuesIn(bundled_examples()),
                         [](const auto& param_info) {
                           std::string n = param_info.param;
                           for (char& c : n) {
                             if (c == '-') c = '_';
                           }
                           return n;
                         });

// The cantilever example as two stages: the loads of the first stage are half
// those of the second.
std::string two_stage_cantilever() {
  const std::string one = read_file(fs::path(LUMBOR_SOURCE_DIR) / "examples" /
                                    "cantilever-sheet-pile.dat");
  auto stage = [&one](const std::string& load, const std::string& kend) {
    std::string s = one;
    s.replace(s.find("1 0 1 1 0 0 0 31 0 0 0 0"), 24, "1 0 1 1 0 0 0 31 2 0 0 0");
    for (std::size_t at = 0; (at = s.find("300.0", at)) != std::string::npos; at += load.size()) {
      s.replace(at, 5, load);
    }
    s.replace(s.rfind("\n0\n"), 3, "\n" + kend + "\n");
    return s;
  };
  return stage("150.0", "1") + stage("300.0", "2");
}

TEST_F(ResultsJsonTest, StagesHaveOneEntryEachAndEnvelopesAreTheirExtremes) {
  const json doc = analyse(input("staged.dat", two_stage_cantilever()));
  const json& problems = doc["problems"];
  ASSERT_EQ(problems.size(), 2u);
  const std::string title = "CANTILEVER SHEET-PILE WALL 30 FT, EXCAVATION 15 FT, PER FOOT OF WALL";
  EXPECT_EQ(problems[0]["heading"], "Stage No : 1  " + title);
  EXPECT_EQ(problems[1]["heading"], "Stage No : 2  " + title);
  for (const json& p : problems) EXPECT_EQ(p["kind"], "stage");

  const json& env = doc["envelopes"];
  ASSERT_TRUE(env.is_object());
  EXPECT_EQ(env["stages"], json::array({1, 2}));
  const json& a = problems[0]["stations"];
  const json& b = problems[1]["stations"];
  ASSERT_EQ(env["stations"].size(), a.size());
  bool stages_differ = false;
  for (std::size_t s = 0; s < a.size(); ++s) {
    const json& row = env["stations"][s];
    EXPECT_EQ(row["depth"], a[s]["depth"]);
    for (const char* column : {"deflection", "moment", "shear"}) {
      const double va = a[s][column].get<double>(), vb = b[s][column].get<double>();
      stages_differ = stages_differ || va != vb;
      EXPECT_EQ(row[column]["max"].get<double>(), std::max(va, vb)) << column << " " << s;
      EXPECT_EQ(row[column]["min"].get<double>(), std::min(va, vb)) << column << " " << s;
      if (va != vb) {
        EXPECT_EQ(row[column]["max_stage"].get<int>(), va > vb ? 1 : 2) << column << " " << s;
        EXPECT_EQ(row[column]["min_stage"].get<int>(), va < vb ? 1 : 2) << column << " " << s;
      }
    }
  }
  EXPECT_TRUE(stages_differ);
}

TEST_F(ResultsJsonTest, SingleProblemHasNoEnvelopes) {
  const json doc = analyse(input("one.dat", "WALL\n1 0 0 0 0 0 3 0 0 0 0 0\n10 12.0 10.0 0.001 0 12 120 30 0 0\n0\n"));
  EXPECT_TRUE(doc["envelopes"].is_null());
  EXPECT_EQ(doc["problems"][0]["kind"], "single");
}

TEST_F(ResultsJsonTest, InputErrorIsTheRunsErrorAndTheProblemsMessage) {
  const json doc = analyse(input("bad.dat", "WALL\n1 x 0\n"), kExitInputError);
  EXPECT_EQ(doc["run"]["end"], "input_error");
  const std::string message = doc["run"]["error"].get<std::string>();
  EXPECT_NE(message.find("INVALID INTEGER 'x' AT LINE 2"), std::string::npos);
  ASSERT_EQ(doc["problems"].size(), 1u);
  const json& p = doc["problems"][0];
  EXPECT_FALSE(p["solved"].get<bool>());
  ASSERT_EQ(p["messages"].size(), 1u);
  EXPECT_EQ(p["messages"][0]["kind"], "error");
  EXPECT_EQ(p["messages"][0]["text"], message);
}

// An old input file may hold its title in a one-byte code page: the document
// and the page are still written, each byte that is not UTF-8 shown as U+FFFD.
TEST_F(ResultsJsonTest, TitleThatIsNotUtf8IsWrittenWithReplacementCharacters) {
  std::string text = read_file(fs::path(LUMBOR_SOURCE_DIR) / "examples" / "cantilever-sheet-pile.dat");
  text.replace(0, text.find('\n'), "MUR DE SOUT\xc8NEMENT \xe0 PALPLANCHES");
  const std::string file = input("latin1.dat", text);
  EXPECT_EQ(run({file, "--json", "--html", "--quiet"}), kExitFinished) << err_.str();
  const json doc = json::parse(read_file(dir_ / "latin1.json"));
  EXPECT_EQ(doc["problems"][0]["title"], "MUR DE SOUT\uFFFDNEMENT \uFFFD PALPLANCHES");
  const std::string page = read_file(dir_ / "latin1.html");
  EXPECT_NE(page.find("MUR DE SOUT\uFFFDNEMENT"), std::string::npos);
}

// A run stopped by the soil generation says so, with the warning before the stop.
TEST_F(ResultsJsonTest, StoppedRunSaysSoWithTheWarningBeforeTheStop) {
  std::string text =
      read_file(fs::path(LUMBOR_SOURCE_DIR) / "examples" / "anchored-sheet-pile-layered.dat");
  // The clay becomes rock without compressive strength, which its method cannot take.
  const std::string clay = "1 600.0                / soft clay down to 50 ft\n"
                           "0.0637 5.0 0 0.01 0 0  / top: 110 pcf, c = 720 psf, e50 = 0.01\n"
                           "0.0637 7.0 0 0.01 0 0  / bottom: c = 1000 psf\n";
  const std::size_t at = text.find(clay);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, clay.size(), "6 600.0\n0.0637 0 0 0.01 100 0\n0.0637 0 0 0.01 100 0\n");
  const json doc = analyse(input("rock.dat", text), kExitStopped);
  EXPECT_EQ(doc["run"]["end"], "stopped");
  ASSERT_TRUE(doc["run"].contains("stop_code"));
  ASSERT_EQ(doc["problems"].size(), 1u);
  const json& messages = doc["problems"][0]["messages"];
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0]["kind"], "warning");
  EXPECT_EQ(messages[0]["text"],
            "THE COHESIVE STRENGTH IS 0 FOR ROCK ACCORING TO THE INPUT "
            "DATA. PLEASE ENTER THE CORRECT VALUE AND RUN IT AGAIN.");
  EXPECT_EQ(messages[1]["kind"], "stop");
  EXPECT_EQ(messages[1]["text"].get<std::string>().rfind("STOP", 0), 0u);
  EXPECT_FALSE(doc["problems"][0]["solved"].get<bool>());
}

// A problem ended by the deflection limit has no station table; its warning is
// the report's, and the next stage is still there.
TEST_F(ResultsJsonTest, DeflectionLimitGivesTheWarningAndNoTable) {
  const std::string stage =
      "STAGE\n1 2 0 0 0 0 3 0 2 0 0 0\n6 12.0 0.1 0.001 0 12 72 30 0 0\n3 0 0.0 0.0\n1 6 0.5 0\n";
  const json doc = analyse(input("limit.dat", stage + "1\n" + stage + "2\n"), kExitNoSolution);
  ASSERT_EQ(doc["problems"].size(), 2u);
  for (const json& p : doc["problems"]) {
    EXPECT_EQ(p["outcome"], "deflection_limit");
    EXPECT_EQ(p["solved"], false);
    EXPECT_TRUE(p["stations"].empty());
    EXPECT_EQ(p["stations_beyond_limit"], 1);
    ASSERT_EQ(p["messages"].size(), 1u);
    EXPECT_EQ(p["messages"][0]["kind"], "warning");
    EXPECT_EQ(p["messages"][0]["text"],
              "***** MAX ALLOWABLE DEFLECTION EXCEEDED AT ***   1  *** STATIONS *****");
  }
  EXPECT_TRUE(doc["envelopes"].is_null());
}

// The title record holds 70 bytes: a title whose 70th byte is the first of a
// two-byte character ends before that character in the document, while the
// report keeps the byte as read.
TEST_F(ResultsJsonTest, ATitleCutInsideACharacterEndsAtTheLastWholeOne) {
  const std::string title = std::string(69, 'A') + "\xC3\xA9 WALL";  // "...A" then an e acute
  const std::string job =
      input("cut.dat", title + "\n1 0 0 0 0 0 3 0 0 0 0 0\n10 12.0 10.0 0.001 0 12 120 30 0 0\n0\n");
  const json doc = analyse(job);
  EXPECT_EQ(doc["problems"][0]["title"], std::string(69, 'A'));
  EXPECT_EQ(doc["problems"][0]["heading"], std::string(69, 'A'));
  EXPECT_NE(read_file(dir_ / "cut.out").find(std::string(69, 'A') + "\xC3"), std::string::npos);
}

TEST_F(ResultsJsonTest, QuietPrintsNothingAndStillWritesTheDocument) {
  const std::string job = input("job.dat", "WALL\n1 0 0 0 0 0 3 0 0 0 0 0\n10 12.0 10.0 0.001 0 12 120 30 0 0\n0\n");
  EXPECT_EQ(run({job, "--json", "--quiet"}), kExitFinished);
  EXPECT_EQ(out_.str(), "");
  EXPECT_TRUE(fs::exists(dir_ / "job.json"));
}

TEST_F(ResultsJsonTest, DocumentThatWouldOverwriteTheInputIsRefused) {
  const std::string text = "WALL\n1 0 0 0 0 0 3 0 0 0 0 0\n10 12.0 10.0 0.001 0 12 120 30 0 0\n0\n";
  const std::string job = input("job.json", text);
  EXPECT_EQ(run({job, "--json"}), kExitFileError);
  EXPECT_NE(err_.str().find("would overwrite the input data file"), std::string::npos);
  EXPECT_EQ(read_file(job), text);
}

TEST_F(ResultsJsonTest, DocumentThatCannotBeWrittenIsAFileError) {
  const std::string job = input("job.dat", "WALL\n1 0 0 0 0 0 3 0 0 0 0 0\n10 12.0 10.0 0.001 0 12 120 30 0 0\n0\n");
  fs::create_directory(dir_ / "job.json");  // a directory where the document would go
  EXPECT_EQ(run({job, "--json"}), kExitFileError);
  EXPECT_NE(err_.str().find("cannot write"), std::string::npos);
  EXPECT_EQ(out_.str().find("JSON:"), std::string::npos);
}

// A stopped run says so, with its code; a run that could not be carried out
// gives its reason as the error.
struct EndCase {
  const char* name;
  engine::RunEnd end;
  const char* text;
  const char* key;
};

class RunEndDocument : public ::testing::TestWithParam<EndCase> {};

TEST_P(RunEndDocument, SaysHowTheRunEnded) {
  engine::RunOutcome outcome;
  outcome.end = GetParam().end;
  outcome.text = GetParam().text;
  const json doc = json::parse(results_document(outcome, RunFiles{"a.dat", "a.out", "a.plt", "a.log", {}, {}}).dump());
  EXPECT_EQ(doc["run"]["end"], GetParam().name);
  EXPECT_EQ(doc["run"][GetParam().key], GetParam().text);
  SchemaCheck check(schema());
  EXPECT_TRUE(check.errors(doc).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RunEndDocument,
    ::testing::Values(EndCase{"stopped", engine::RunEnd::Stopped, "2", "stop_code"},
                      EndCase{"unexpected", engine::RunEnd::Unexpected, "out of memory", "error"},
                      EndCase{"not_started", engine::RunEnd::NotStarted,
                              "cannot open the input data file a.dat", "error"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The validator the schema tests rest on refuses what the schema forbids.
TEST(SchemaCheckTest, RefusesDocumentsThatBreakTheSchema) {
  engine::RunOutcome outcome;
  const json good = json::parse(results_document(outcome, RunFiles{"a.dat", "a.out", "a.plt", "a.log", {}, {}}).dump());
  SchemaCheck check(schema());
  ASSERT_TRUE(check.errors(good).empty());
  struct Breach {
    const char* what;
    json patch;
  };
  const Breach breaches[] = {
      {"a required member missing", json::parse(R"([{"op":"remove","path":"/run"}])")},
      {"a member unknown", json::parse(R"([{"op":"add","path":"/extra","value":1}])")},
      {"a wrong type", json::parse(R"([{"op":"replace","path":"/problems","value":{}}])")},
      {"a value outside its enum",
       json::parse(R"([{"op":"replace","path":"/run/end","value":"done"}])")},
      {"another schema version",
       json::parse(R"([{"op":"replace","path":"/schema_version","value":2}])")},
  };
  for (const Breach& b : breaches) {
    EXPECT_FALSE(check.errors(good.patch(b.patch)).empty()) << b.what;
  }
}

}  // namespace
}  // namespace lumbor::host

namespace lumbor::host {
namespace {

// With --units display every problem carries its values as a person reads
// them, beside the engine's: checked against factors worked out by hand, on an
// SI wall with a tie back and an English soldier-pile wall whose analysis
// carries 6 ft of wall.
TEST_F(ResultsJsonTest, DisplayUnitsAddTheValuesPerFootOrMetreOfWall) {
  struct Factors {
    const char* example;
    const char* moment_unit;
    const char* pressure_unit;
    // Display value = engine value x factor, the width w in the length unit.
    double deflection;
    double (*moment)(double w), (*force)(double w), (*pressure)(double w);
    double tie_back;
  };
  const Factors cases[] = {
      // metres to millimetres; kN-m and kN on w metres of wall, per metre.
      {"tied-soldier-pile", "kN·m/m", "kPa", 1000.0, [](double w) { return 1.0 / w; },
       [](double w) { return 1.0 / w; }, [](double w) { return 1.0 / w; }, 1.0},
      // lb-in on w inches: x 12 / w per foot, / 12 / 1000 to kip-ft; lb: x 12 / w / 1000
      // to kip/ft; lb/in of depth over w inches is psi, 144 psf to the psi.
      {"soldier-pile-in-rock", "kip-ft/ft", "psf", 1.0, [](double w) { return 1.0 / w / 1000.0; },
       [](double w) { return 12.0 / w / 1000.0; }, [](double w) { return 144.0 / w; }, 1e-3},
  };
  for (const Factors& c : cases) {
    SCOPED_TRACE(c.example);
    const fs::path example =
        fs::path(LUMBOR_SOURCE_DIR) / "examples" / (std::string(c.example) + ".dat");
    fs::copy_file(example, dir_ / example.filename(), fs::copy_options::overwrite_existing);
    const std::string file = (dir_ / example.filename()).string();
    ASSERT_EQ(run({file, "--json", "--units", "display"}), kExitFinished) << err_.str();
    const fs::path path = dir_ / (std::string(c.example) + ".json");
    const json doc = json::parse(read_file(path));
    SchemaCheck check(schema());
    const std::vector<std::string> errors = check.errors(doc);
    EXPECT_TRUE(errors.empty()) << errors.front();
    const json& p = doc["problems"][0];
    const double w = p["wall_width"].get<double>();
    ASSERT_GT(w, 0.0);
    const json& d = p["display"];
    EXPECT_EQ(d["units"]["moment"], c.moment_unit);
    EXPECT_EQ(d["units"]["pressure"], c.pressure_unit);
    ASSERT_EQ(d["stations"].size(), p["stations"].size());
    const auto near = [](const json& got, double want) {
      EXPECT_NEAR(got.get<double>(), want, 1e-12 * std::fabs(want) + 1e-300);
    };
    for (std::size_t s = 0; s < p["stations"].size(); ++s) {
      const json& e = p["stations"][s];
      const json& v = d["stations"][s];
      near(v["depth"], e["depth"].get<double>());
      near(v["deflection"], e["deflection"].get<double>() * c.deflection);
      near(v["moment"], e["moment"].get<double>() * c.moment(w));
      near(v["shear"], e["shear"].get<double>() * c.force(w));
      near(v["net_force"], e["net_force"].get<double>() * c.force(w));
      near(v["soil_pressure"], e["soil_reaction"].get<double>() * c.pressure(w));
    }
    for (std::size_t k = 0; k < p["tie_backs"].size(); ++k) {
      const json& e = p["tie_backs"][k];
      const json& v = d["tie_backs"][k];
      near(v["force_per_tie_back"], e["force_per_tie_back"].get<double>() * c.tie_back);
      near(v["horizontal_force"], e["horizontal_force_per_station"].get<double>() * c.force(w));
    }
    // Without the option the document holds the engine's values alone.
    ASSERT_EQ(run({file, "--json"}), kExitFinished) << err_.str();
    EXPECT_FALSE(json::parse(read_file(path))["problems"][0].contains("display"));
  }
}

TEST_F(ResultsJsonTest, UnitsOptionNeedsAKnownSystem) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"x.dat", "--units"}, {"x.dat", "--units", "metric"}}) {
    EXPECT_EQ(run(args), kExitUsage);
    EXPECT_NE(err_.str().find("--units needs display or engine"), std::string::npos) << err_.str();
  }
}

}  // namespace
}  // namespace lumbor::host
