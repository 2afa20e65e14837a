// The results page in a real browser: headless Chromium renders the page of
// every bundled example (one browser for all of them, a tab for each); every
// chart the results call for must be there with its lines drawn, and no script
// may fail. A screenshot of the page is kept among
// the test outputs (build/tests/test-output/) for people to look at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/command_fixture.h"
#include "host/headless_browser.h"
#include "host/host.h"
#include "host/results_page.h"

namespace lumbor::host {
namespace {
namespace fs = std::filesystem;
using json = nlohmann::json;

using test_support::read_file;

// The text of the page's status element, with the entities the serialisation adds undone.
std::string status_text(const std::string& dom) {
  const std::string open = "id=\"render-status\"";
  std::size_t at = dom.find(open);
  if (at == std::string::npos) return "";
  at = dom.find('>', at);
  const std::size_t end = dom.find("</pre>", at);
  if (at == std::string::npos || end == std::string::npos) return "";
  std::string text = dom.substr(at + 1, end - at - 1);
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}, {"&amp;", "&"}};
  for (const auto& [entity, c] : entities) {
    for (std::size_t i = 0; (i = text.find(entity, i)) != std::string::npos; i += 1) {
      text.replace(i, std::string(entity).size(), c);
    }
  }
  return text;
}

// The charts the page must draw for a document: per problem with a station
// table five against depth (deflection, moment, shear, soil reaction, bending
// stiffness), the earth-pressure profile when it has two records or more, the
// p-y curves when a curve on the wall has two points or more, the convergence
// history when the loop ran; for a staged run the envelopes of deflection,
// moment, shear and soil reaction, of the earth pressure when a stage has a
// profile, and two charts of the tie-back forces when a stage has tie backs.
std::size_t charts_called_for(const json& doc) {
  std::size_t n = 0;
  bool stage_pressure = false, stage_tie_backs = false;
  for (const json& p : doc["problems"]) {
    if (!p["stations"].empty()) n += 5;
    if (p["earth_pressure"].size() > 1) n += 1;
    bool curves = false;
    for (const json& c : p["py_curves"]) {
      curves = curves || (c["points"].size() >= 2 && c["station"].get<int>() >= 0 &&
                          c["station"].get<int>() <= p["increments"].get<int>());
    }
    if (curves) n += 1;
    if (!p["history"].empty()) n += 1;
    if (p["kind"] == "stage") {
      stage_pressure = stage_pressure || p["earth_pressure"].size() > 1;
      stage_tie_backs = stage_tie_backs || !p["tie_backs"].empty();
    }
  }
  if (!doc["envelopes"].is_null()) n += 4u + (stage_pressure ? 1u : 0u) + (stage_tie_backs ? 2u : 0u);
  return n;
}

// The rows of every tie-back table of a report, table by table: the tie
// back's number, then H, Ft and Fa as printed.
std::vector<std::vector<std::vector<double>>> report_tie_back_tables(const std::string& report) {
  std::vector<std::vector<std::vector<double>>> tables;
  std::istringstream in(report);
  std::string line;
  bool in_table = false;
  while (std::getline(in, line)) {
    if (line.find("     TIE BACK RESULTS") == 0) {
      tables.emplace_back();
      in_table = false;
      continue;
    }
    if (!tables.empty() && line.find("   -----  -----") == 0) {
      in_table = true;
      continue;
    }
    if (!in_table) continue;
    std::istringstream fields(line);
    double k, station, depth, H, Ft, Fa;
    if (!(fields >> k >> station >> depth >> H >> Ft >> Fa)) {
      in_table = false;
      continue;
    }
    tables.back().push_back({k, H, Ft, Fa});
  }
  return tables;
}

std::vector<std::string> bundled_examples() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(fs::path(LUMBOR_SOURCE_DIR) / "examples")) {
    if (e.path().extension() == ".dat") names.push_back(e.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class ResultsPageInBrowser : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("lumbor-page-" + std::to_string(::getpid()) + "-" + GetParam());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

// The page is drawn in a viewport of the size a headless browser's window has
// by default; the screenshot is taken in a tall one that holds a problem whole.
constexpr int kPageWidth = 800, kPageHeight = 600;
constexpr int kShotWidth = 1400, kShotHeight = 2200;
constexpr std::chrono::seconds kDrawingLimit{60};
const char* const kDone =
    "JSON.parse(document.getElementById('render-status').textContent || '{}').state === 'done'";

TEST_P(ResultsPageInBrowser, DrawsEveryChartWithoutScriptErrors) {
  test_support::HeadlessBrowser* const browser = test_support::HeadlessBrowser::shared();
  if (browser == nullptr) {
    GTEST_SKIP() << test_support::HeadlessBrowser::why() << ": the results page was not rendered";
  }
  const fs::path example = fs::path(LUMBOR_SOURCE_DIR) / "examples" / (GetParam() + ".dat");
  fs::copy_file(example, dir_ / example.filename());
  const std::string input = (dir_ / example.filename()).string();
  std::vector<const char*> argv{"lumbor", input.c_str(), "--json", "--html", "--quiet"};
  std::ostringstream out, err;
  ASSERT_EQ(run_host(static_cast<int>(argv.size()), argv.data(), out, err), kExitFinished)
      << err.str();
  const fs::path page = dir_ / (GetParam() + ".html");
  const std::string url = "file://" + page.string() + "#all";
  const json doc = json::parse(read_file(dir_ / (GetParam() + ".json")));

  test_support::HeadlessBrowser::Tab tab(*browser, url, kPageWidth, kPageHeight);
  tab.wait_for(kDone, kDrawingLimit);
  const std::string dom = tab.dom();
  const std::string text = status_text(dom);
  ASSERT_FALSE(text.empty()) << "the page has no status element";
  const json status = json::parse(text, nullptr, false);
  ASSERT_FALSE(status.is_discarded()) << text;
  EXPECT_EQ(status["state"], "done") << "the page's script did not finish: " << text;
  EXPECT_TRUE(status["errors"].empty()) << status["errors"].dump();
  ASSERT_EQ(status["charts"].size(), charts_called_for(doc)) << text;
  for (const json& chart : status["charts"]) {
    EXPECT_GE(chart["points"].get<int>(), 2) << chart.dump();
    // A drawn line covers far more pixels of its colour than this.
    EXPECT_GT(chart["pixels"].get<int>(), 50) << chart.dump();
    // Tick labels, measured as boxes on the page, never run together, nor
    // into the title of their axis.
    EXPECT_GE(chart["labels"].get<int>(), 4) << chart.dump();
    EXPECT_TRUE(chart["overlaps"].empty()) << chart.dump();
    EXPECT_TRUE(chart["crowded"].empty()) << chart.dump();
  }
  EXPECT_EQ(status["profiles"].get<std::size_t>(), doc["problems"].size());
  // The soil profile's labels (layer names, water tables, the excavation, tie
  // backs), measured as boxes on the page, keep clear of each other and of
  // the wall.
  EXPECT_TRUE(status["profileOverlaps"].is_array() && status["profileOverlaps"].empty())
      << status["profileOverlaps"].dump();
  EXPECT_EQ(status["drawn"], status["problems"].get<int>() + (doc["envelopes"].is_null() ? 0 : 1));

  // Every stage's heading has its own title; the tie-back forces by stage are
  // the report's, per foot or metre of wall and per tie back.
  const auto tables = report_tie_back_tables(read_file(dir_ / (GetParam() + ".out")));
  std::size_t table = 0;
  std::size_t cells = 0;
  for (const json& p : doc["problems"]) {
    if (p["kind"] == "stage") {
      EXPECT_NE(dom.find("<h2>Stage " + std::to_string(p["number"].get<int>()) + ": " +
                         p["title"].get<std::string>() + "</h2>"),
                std::string::npos)
          << p["title"];
    }
    if (p["tie_backs"].empty() || p["stations"].empty()) continue;
    ASSERT_LT(table, tables.size());
    const auto& rows = tables[table++];
    if (p["kind"] != "stage") continue;
    const bool si = p["units"]["system"] == "SI";
    const double width = p["wall_width"].get<double>();
    for (const auto& row : rows) {
      // lb per strip of `width` inches -> kip per ft; kN per strip of metres -> kN/m.
      const double H = si ? row[1] / width : row[1] * 12.0 / width / 1000.0;
      const double Fa = si ? row[3] : row[3] / 1000.0;
      for (const auto& [kind, want] : {std::pair{"H", H}, {"Fa", Fa}}) {
        const std::regex cell("<td data-stage=\"" + std::to_string(p["number"].get<int>()) +
                              "\" data-tie-back=\"" + std::to_string(static_cast<int>(row[0])) +
                              "\" data-kind=\"" + kind + "\">([^<]*)</td>");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(dom, m, cell)) << kind << " " << row[0];
        const std::string shown = m[1];
        const std::size_t point = shown.find('.');
        const int decimals = point == std::string::npos ? 0 : static_cast<int>(shown.size() - point - 1);
        EXPECT_NEAR(std::stod(shown), want, 0.5 * std::pow(10.0, -decimals) + std::fabs(want) * 1e-4)
            << "stage " << p["number"] << " tie back " << row[0] << " " << kind;
        ++cells;
      }
    }
  }
  EXPECT_EQ(dom.find("id=\"tie-back-stages\"") != std::string::npos, cells > 0);

  const fs::path shots = fs::path(LUMBOR_TEST_OUTPUT_DIR);
  fs::create_directories(shots);
  const fs::path shot = shots / (GetParam() + ".png");
  fs::remove(shot);
  {
    test_support::HeadlessBrowser::Tab tall(*browser, url, kShotWidth, kShotHeight);
    EXPECT_TRUE(tall.wait_for(kDone, kDrawingLimit));
    tall.screenshot(shot);
  }
  EXPECT_EQ(read_file(shot).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

  // Printed, every problem (and the stages' envelopes) starts a page of its own;
  // the pages are kept as pictures beside the screenshot.
  const fs::path pdf = shots / (GetParam() + ".pdf");
  fs::remove(pdf);
  tab.print(pdf);
  ASSERT_EQ(read_file(pdf).substr(0, 5), "%PDF-");
  if (std::system("command -v pdfinfo >/dev/null 2>&1 && command -v pdftoppm >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "poppler-utils is not installed (tools/ensure-toolchain installs it): "
                    "the printed pages were not counted";
  }
  const std::string info_file = (dir_ / "pdfinfo.txt").string();
  ASSERT_EQ(std::system(("pdfinfo '" + pdf.string() + "' > '" + info_file + "'").c_str()), 0);
  std::smatch pages;
  const std::string info = read_file(info_file);
  ASSERT_TRUE(std::regex_search(info, pages, std::regex("Pages: +([0-9]+)"))) << info;
  const std::size_t sections = doc["problems"].size() + (doc["envelopes"].is_null() ? 0 : 1);
  EXPECT_GE(std::stoul(pages[1]), sections);
  // The pages as pictures, for people to look at.
  EXPECT_EQ(std::system(("pdftoppm -r 40 -png '" + pdf.string() + "' '" +
                         (shots / (GetParam() + "-print")).string() + "'")
                            .c_str()),
            0);
}

// A problem that ended on an input error has no soil profile to draw: its page
// shows the problem and its message, and no empty profile panel, whether the
// error came before the soil data or in them.
TEST(ResultsPageInBrowserInputError, DrawsNoSoilProfile) {
  test_support::HeadlessBrowser* const browser = test_support::HeadlessBrowser::shared();
  if (browser == nullptr) {
    GTEST_SKIP() << test_support::HeadlessBrowser::why() << ": the results page was not rendered";
  }
  const struct {
    const char* name;
    const char* cut_at;       // the input ends before this text ...
    const char* replaced_by;  // ... or it is replaced by this
  } cases[] = {
      {"ends-in-the-wall-data", "0                      / no loads", nullptr},
      {"layer-without-thickness", "1 600.0 ", "1 100.0 "},
  };
  const fs::path dir =
      fs::temp_directory_path() / ("lumbor-page-error-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string example =
      read_file(fs::path(LUMBOR_SOURCE_DIR) / "examples" / "anchored-sheet-pile-layered.dat");
  for (const auto& c : cases) {
    std::string text = example;
    const std::size_t at = text.find(c.cut_at);
    ASSERT_NE(at, std::string::npos) << c.name;
    if (c.replaced_by == nullptr) {
      text.resize(at);
    } else {
      text.replace(at, std::string(c.cut_at).size(), c.replaced_by);
    }
    const fs::path input = dir / (std::string(c.name) + ".dat");
    std::ofstream(input, std::ios::binary) << text;
    const std::string input_name = input.string();
    std::vector<const char*> argv{"lumbor", input_name.c_str(), "--json", "--html", "--quiet"};
    std::ostringstream out, err;
    ASSERT_EQ(run_host(static_cast<int>(argv.size()), argv.data(), out, err), kExitInputError)
        << c.name << ": " << err.str();

    test_support::HeadlessBrowser::Tab tab(
        *browser, "file://" + (dir / (std::string(c.name) + ".html")).string() + "#all", kPageWidth,
        kPageHeight);
    EXPECT_TRUE(tab.wait_for(kDone, kDrawingLimit)) << c.name;
    const std::string dom = tab.dom();
    const json status = json::parse(status_text(dom), nullptr, false);
    ASSERT_FALSE(status.is_discarded()) << c.name << ": " << status_text(dom);
    EXPECT_TRUE(status["errors"].empty()) << c.name << ": " << status["errors"].dump();
    EXPECT_EQ(status["drawn"], 1) << c.name;
    EXPECT_EQ(status["profiles"], 0) << c.name;
    EXPECT_EQ(dom.find("<figcaption>Soil profile</figcaption>"), std::string::npos) << c.name;
    EXPECT_TRUE(dom.find("MORE DATA EXPECTED") != std::string::npos ||
                dom.find("HAS NO THICKNESS") != std::string::npos)
        << c.name << ": the page does not show the input error";
  }
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Examples, ResultsPageInBrowser,
                         ::testing::ValuesIn(bundled_examples()),
                         [](const auto& param_info) {
                           std::string n = param_info.param;
                           for (char& c : n) {
                             if (c == '-') c = '_';
                           }
                           return n;
                         });

}  // namespace
}  // namespace lumbor::host

namespace lumbor::host {
namespace {

// A title holding markup stays text: it can neither end the data element nor
// add an element to the page.
TEST(ResultsPageTest, MarkupInATitleStaysInsideTheData) {
  nlohmann::ordered_json doc{{"problems", {{{"title", "WALL </script><script>alert(1)</script>"}}}}};
  const std::string page = results_page(doc);
  EXPECT_EQ(page.find("alert(1)</script>"), std::string::npos);
  EXPECT_NE(page.find("\\u003c/script>\\u003cscript>alert(1)\\u003c/script>"), std::string::npos);
  // The page holds everything it needs: no file or address outside it is loaded.
  EXPECT_EQ(page.find("src="), std::string::npos);
  EXPECT_EQ(page.find("<link"), std::string::npos);
}

}  // namespace
}  // namespace lumbor::host
