// Whole runs: a 407-increment cantilever sheet-pile wall whose soil is given as
// 200 user p-y curves below the excavation, read, solved to closure and reported;
// and a 400-increment wall in four layers of sand and clay excavated in two
// stages, each stage generating its p-y curves, writing them to the p-y curve
// file and reading them back, with the share of a stage that this takes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/report_writer.h"
#include "common/units.h"
#include "common/working_file.h"
#include "engine/run.h"
#include "input/py_curve_readback.h"
#include "pressure/earth_pressure_file.h"
#include "pressure/generation.h"
#include "soil/py_curve_file.h"
#include "soil/py_generation.h"
#include "soil/py_report.h"

namespace {
namespace fs = std::filesystem;

std::string wall_input(int n, int curves) {
  std::ostringstream in;
  const double h = 1.0;  // inches
  const int excavation = n - curves;
  in << "BENCHMARK WALL\n";
  in << "1 0 1 1 0 0 0 " << curves << " 0 0 0 0\n";
  in << n << " " << h << " 50.0 0.0001 " << excavation * h << " 12.0 " << n * h << " 200 0 0\n";
  in << "0.0 " << n * h / 12.0 << " 1\n";
  in << "1 1 6 0\n'PZ 27'\n0 0 18 12 0 0 0.375 0.375\n0 0 0 184.2 0 0 0 0 29.0E6 0 0 0\n";
  in << "0 0 0 0 0\n'PZ27'\n0 0\n";
  in << "3\n2 0 0 0 0 0\n2 0 " << excavation << " " << 0.05 * excavation << " 0 0\n1 0 " << n
     << " " << 0.05 * excavation << " 0 0\n0\n";
  for (int s = excavation + 1; s <= n; ++s) {
    const double depth = (s - excavation) * h;
    const double pu = 30.0 * depth / 12.0;
    const double yy = pu / (20.0 * depth);
    in << s << " 5 1.0 1.0\n"
       << "-10 " << pu << "\n" << -yy << " " << pu << "\n0 0\n" << yy << " " << -pu << "\n10 " << -pu
       << "\n";
  }
  in << "0\n";
  return in.str();
}

void BM_WholeRun(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / "lumbor-bench-run";
  fs::create_directories(dir);
  std::ofstream(dir / "NAMES.dat") << "BENCH\njob.dat\njob.out\njob.plt\njob.log\npy.tmp\nep.tmp\n";
  std::ofstream(dir / "job.dat") << wall_input(static_cast<int>(state.range(0)), 200);
  std::ostringstream console;
  for (auto _ : state) {
    lumbor::engine::Run run(dir, console, lumbor::engine::AnalysisInstant::fixed(0));
    benchmark::DoNotOptimize(run.execute());
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_WholeRun)->Arg(407)->Unit(benchmark::kMillisecond);

constexpr int kLayeredN = 400;
constexpr double kLayeredH = 1.2;  // in: a 40 ft wall
constexpr double kExcavations[2] = {96.0, 144.0};

// Sand over clay over sand over clay, bottoms at 10, 20, 30 and 50 ft.
const char* const kLayers =
    "4 4 1 0\n"
    "4 120\n0.0694 0 32 0 90 0\n0.0694 0 32 0 90 0\n"
    "1 240\n0.065 5 0 0.02 0 0\n0.065 7 0 0.02 0 0\n"
    "4 360\n0.07 0 34 0 125 0\n0.07 0 34 0 125 0\n"
    "1 600\n0.065 8 0 0.01 0 0\n0.065 12 0 0.01 0 0\n";

std::string layered_input() {
  std::ostringstream in;
  for (int stage = 0; stage < 2; ++stage) {
    const double XEXC = kExcavations[stage];
    in << "LAYERED WALL\n1 0 1 1 0 0 2 0 2 0 0 0\n";
    in << kLayeredN << " " << kLayeredH << " 50.0 0.0001 " << XEXC << " 12.0 "
       << kLayeredN * kLayeredH << " 200 0 0\n";
    in << "0.0 " << kLayeredN * kLayeredH / 12.0 << " 1\n";
    in << "1 1 6 0\n'PZ 27'\n0 0 18 12 0 0 0.375 0.375\n0 0 0 184.2 0 0 0 0 29.0E6 0 0 0\n";
    in << "0 0 0 0 0\n'PZ27'\n0 0\n";
    const int exc = static_cast<int>(XEXC / kLayeredH);
    in << "3\n2 0 0 0 0 0\n2 0 " << exc << " " << 0.05 * exc << " 0 0\n1 0 " << kLayeredN << " "
       << 0.05 * exc << " 0 0\n0\n";
    in << XEXC << " 12 12 1000 1000 1 0 0 0\n0 0 0 0 0 0\n0\n" << kLayers;
    in << stage + 1 << "\n";
  }
  return in.str();
}

// The two stages of the layered wall, run whole.
void BM_LayeredWallStages(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / "lumbor-bench-layered";
  fs::create_directories(dir);
  std::ofstream(dir / "NAMES.dat") << "BENCH\njob.dat\njob.out\njob.plt\njob.log\npy.tmp\nep.tmp\n";
  std::ofstream(dir / "job.dat") << layered_input();
  std::ostringstream console;
  const std::clock_t start = std::clock();
  for (auto _ : state) {
    lumbor::engine::Run run(dir, console, lumbor::engine::AnalysisInstant::fixed(0));
    benchmark::DoNotOptimize(run.execute());
    console.str("");
  }
  // Processor time of one stage; the wall time adds the file system's.
  state.counters["stage_cpu_ms"] = 1000.0 * static_cast<double>(std::clock() - start) /
                                   CLOCKS_PER_SEC / static_cast<double>(state.iterations()) / 2.0;
  fs::remove_all(dir);
}
BENCHMARK(BM_LayeredWallStages)->Unit(benchmark::kMillisecond);

// What one stage of the layered wall spends on its curves: generation with
// its report, the p-y curve file written and closed, and its read-back into
// the curve table. The counter `share_of_stage` sets its processor time
// against that of a whole stage timed beside it.
void BM_LayeredWallCurves(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / "lumbor-bench-curves";
  fs::create_directories(dir);
  std::ofstream(dir / "NAMES.dat") << "BENCH\njob.dat\njob.out\njob.plt\njob.log\npy.tmp\nep.tmp\n";
  std::ofstream(dir / "job.dat") << layered_input();
  std::ostringstream console;
  constexpr int kRuns = 20;
  const std::clock_t runs_start = std::clock();
  for (int i = 0; i < kRuns; ++i) {
    lumbor::engine::Run run(dir, console, lumbor::engine::AnalysisInstant::fixed(0));
    benchmark::DoNotOptimize(run.execute());
  }
  const double stage = static_cast<double>(std::clock() - runs_start) / kRuns / 2.0;

  lumbor::common::Soil soil;
  std::istringstream layers(kLayers);
  lumbor::common::FreeReader reader(layers);
  int NLAY = 0;
  reader.read(NLAY, soil.KSTAT, soil.NCYC);
  soil.layers.resize(static_cast<std::size_t>(NLAY));
  for (auto& layer : soil.layers) {
    reader.read(layer.LTYPE, layer.XLAY);
    for (auto* v : {&layer.top, &layer.bottom}) {
      reader.read(v->gamma, v->strength, v->phi, v->E50, v->KPY, v->sixth);
    }
  }
  soil.HFREE = kExcavations[0];
  soil.WA = soil.WP = 12.0;
  soil.DWTB = soil.DWTE = 1000.0;
  const auto units = lumbor::common::UnitSystem::of(1);
  lumbor::soil::GenerationInput in;
  in.soil = &soil;
  in.XEXC = soil.HFREE;
  in.N = kLayeredN;
  in.h = kLayeredH;
  in.gamma_water = units.water_unit_weight;
  in.offset = units.small_depth_offset;
  in.reference_width = units.one_foot;
  lumbor::common::Control control;
  control.HINC = kLayeredH;
  control.NINC = kLayeredN;
  lumbor::common::Curves curves;
  std::ostringstream report_text, plot;
  lumbor::common::ReportWriter report(report_text);
  double parts[4] = {0.0, 0.0, 0.0, 0.0};  // generate, report, write, read back
  const std::clock_t start = std::clock();
  for (auto _ : state) {
    const std::clock_t t0 = std::clock();
    const lumbor::soil::Generation g = lumbor::soil::generate_curves(in);
    const std::clock_t t1 = std::clock();
    lumbor::soil::write_soil_report(report, units, g, soil.HFREE);
    lumbor::soil::write_curves(report, units, g);
    const std::clock_t t2 = std::clock();
    lumbor::common::WorkingFileWriter writer(dir / "py.tmp", lumbor::common::kPyCurveFile);
    lumbor::soil::write_curve_file(writer, {}, g);
    writer.close();
    const std::clock_t t3 = std::clock();
    lumbor::common::WorkingFileReader file(dir / "py.tmp", lumbor::common::kPyCurveFile);
    lumbor::input::read_back_py_curves(file, report, plot, console, control, 0, curves);
    const std::clock_t t4 = std::clock();
    parts[0] += static_cast<double>(t1 - t0);
    parts[1] += static_cast<double>(t2 - t1);
    parts[2] += static_cast<double>(t3 - t2);
    parts[3] += static_cast<double>(t4 - t3);
    report_text.str("");
    plot.str("");
    console.str("");
  }
  const double n = static_cast<double>(state.iterations());
  const double each = static_cast<double>(std::clock() - start) / n;
  const char* names[4] = {"generate_us", "report_us", "write_us", "read_back_us"};
  for (int i = 0; i < 4; ++i) state.counters[names[i]] = 1e6 * parts[i] / CLOCKS_PER_SEC / n;
  state.counters["curves"] = static_cast<double>(curves.table.size());
  state.counters["share_of_stage"] = each / stage;
  fs::remove_all(dir);
}
BENCHMARK(BM_LayeredWallCurves)->Unit(benchmark::kMillisecond);

// The bundled three-stage excavation (dig, tie back, dig again) of a 40 ft wall
// with earth pressure and p-y curves generated in every stage: a third of the
// time is one stage.
void BM_StagedExcavation(benchmark::State& state) {
  const fs::path dir =
      fs::temp_directory_path() / ("lumbor-bench-staged-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "NAMES.dat") << "BENCH\njob.dat\njob.out\njob.plt\njob.log\npy.tmp\nep.tmp\n";
  fs::copy_file(fs::path(LUMBOR_SOURCE_DIR) / "examples" / "staged-excavation-tied.dat",
                dir / "job.dat", fs::copy_options::overwrite_existing);
  std::ostringstream console;
  for (auto _ : state) {
    console.str("");
    lumbor::engine::Run run(dir, console, lumbor::engine::AnalysisInstant::fixed(0));
    benchmark::DoNotOptimize(run.execute());
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_StagedExcavation)->Unit(benchmark::kMillisecond);

// The earth pressure of one stage alone, for a wall of state.range(0) inches
// (480: the staged example; 720: a 60 ft wall): the generation (its report
// sections go to a string), the earth-pressure file written and read back.
void BM_EarthPressureStage(benchmark::State& state) {
  const fs::path dir =
      fs::temp_directory_path() / ("lumbor-bench-ep-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  lumbor::common::Soil soil;
  soil.HFREE = 240;
  soil.WA = soil.WP = 12;
  soil.DWTB = 144;
  soil.DWTE = 1000;
  soil.AMOD = 1;
  const double wall = static_cast<double>(state.range(0));
  for (double bottom : {216.0, wall}) {
    lumbor::common::SoilLayer layer;
    layer.LTYPE = 4;
    layer.XLAY = bottom;
    layer.top = layer.bottom = {0.0694, 0, 32, 0, 90, 0};
    soil.layers.push_back(layer);
  }
  const lumbor::common::UnitSystem units = lumbor::common::UnitSystem::of(1);
  std::ostringstream text;
  lumbor::common::ReportWriter report(text);
  for (auto _ : state) {
    text.str("");
    const lumbor::common::PressureProfile profile = lumbor::pressure::generate_earth_pressure(
        {soil, units, lumbor::pressure::ProfileKind::Generated, true, wall, {}},
        {report, report, text});
    lumbor::pressure::write_earth_pressure_file(dir / "ep.tmp", profile);
    benchmark::DoNotOptimize(lumbor::pressure::read_earth_pressure_file(dir / "ep.tmp"));
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_EarthPressureStage)->Arg(480)->Arg(720)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
