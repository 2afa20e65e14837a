// The report's number forms written into a line buffer: the time of one number
// in each form, over values of the spread a results table holds.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/format.h"
#include "common/free_reader.h"

namespace {
namespace common = lumbor::common;

// A power of two, so that the walk over the values wraps with a mask rather
// than a division, which would take a good part of the time measured.
constexpr std::size_t kValueCount = 4096;

std::vector<double> table_values() {
  std::mt19937_64 random(400);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> decade(-6, 7);
  std::vector<double> values(kValueCount);
  for (double& v : values) v = mantissa(random) * std::pow(10.0, decade(random));
  return values;
}

// The same values as an input file gives them: ten significant digits, as a
// user's p-y curve holds its points.
std::vector<double> input_values() {
  std::vector<double> values = table_values();
  for (double& v : values) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9e", v);
    v = std::strtod(text, nullptr);
  }
  return values;
}

// Runs `write` over the values, a line of eight numbers at a time, and
// reports the time per number.
template <class Write>
void numbers(benchmark::State& state, Write write,
             const std::vector<double>& values = table_values()) {
  std::string line;
  line.reserve(256);
  std::size_t i = 0;
  for (auto _ : state) {
    write(line, values[i]);
    i = (i + 1) & (kValueCount - 1);
    if (i % 8 == 0) {
      benchmark::DoNotOptimize(line.data());
      line.clear();
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Fixed(benchmark::State& state) {
  numbers(state, [](std::string& line, double x) { common::append_fixed(line, 14, 4, x); });
}
void BM_Exponent(benchmark::State& state) {
  numbers(state, [](std::string& line, double x) { common::append_exponent(line, 12, 4, x); });
}
void BM_Scientific(benchmark::State& state) {
  numbers(state, [](std::string& line, double x) { common::append_scientific(line, 13, 4, x); });
}
void BM_DExponent(benchmark::State& state) {
  numbers(state, [](std::string& line, double x) { common::append_d_exponent(line, 12, 4, x); });
}
void BM_WriteReal(benchmark::State& state) {
  numbers(state, [](std::string& line, double x) { common::append_write_real(line, 13, 5, x); });
}
void BM_Integer(benchmark::State& state) {
  numbers(state, [](std::string& line, double x) {
    common::append_integer(line, 6, static_cast<long long>(x));
  });
}
void BM_FreeReal(benchmark::State& state) {
  numbers(state, [](std::string& line, double x) { common::append_free_real(line, x); });
}
void BM_FreeRealInputValues(benchmark::State& state) {
  numbers(
      state, [](std::string& line, double x) { common::append_free_real(line, x); },
      input_values());
}
// A results row's 1PE12.3 fields written straight into a line buffer, as the
// report's line writer writes them.
void BM_ScientificField(benchmark::State& state) {
  const std::vector<double> values = table_values();
  char line[256];
  std::size_t i = 0;
  std::size_t length = 0;
  for (auto _ : state) {
    length = static_cast<std::size_t>(
        common::write_scientific_field(line + length, 12, 3, values[i]) - line);
    i = (i + 1) & (kValueCount - 1);
    if (i % 8 == 0) {
      benchmark::DoNotOptimize(line);
      length = 0;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
// The input values read back from a file of p-y curve points, two reals to
// a line in the scientific form with ten digits: the time of one value.
void BM_ReadReals(benchmark::State& state) {
  std::string file;
  const std::vector<double> values = table_values();
  for (std::size_t i = 0; i < kValueCount; i += 2) {
    char text[64];
    std::snprintf(text, sizeof text, "%16.9e %16.9e\n", values[i], values[i + 1]);
    file += text;
  }
  std::size_t read = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::istringstream in(file);
    common::FreeReader reader(in);
    state.ResumeTiming();
    for (std::size_t i = 0; i < kValueCount; i += 2) {
      double y = 0.0, p = 0.0;
      reader.read(y, p);
      benchmark::DoNotOptimize(y);
      benchmark::DoNotOptimize(p);
    }
    read += kValueCount;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(read));
}
// The standard library's shortest conversion of the same values, for scale.
void BM_FreeRealLibrary(benchmark::State& state) {
  numbers(state, [](std::string& line, double x) {
    char buffer[common::kFreeRealRoom];
    line.append(buffer, static_cast<std::size_t>(
                            std::to_chars(buffer, buffer + sizeof buffer, x).ptr - buffer));
  });
}
BENCHMARK(BM_Fixed);
BENCHMARK(BM_Exponent);
BENCHMARK(BM_Scientific);
BENCHMARK(BM_DExponent);
BENCHMARK(BM_WriteReal);
BENCHMARK(BM_Integer);
BENCHMARK(BM_FreeReal);
BENCHMARK(BM_FreeRealInputValues);
BENCHMARK(BM_ScientificField);
BENCHMARK(BM_FreeRealLibrary);
BENCHMARK(BM_ReadReals);

}  // namespace

BENCHMARK_MAIN();
