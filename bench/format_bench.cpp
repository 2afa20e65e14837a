// The report's number forms written into a line buffer: the time of one number
// in each form, over values of the spread a results table holds.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "common/format.h"

namespace {
namespace common = lumbor::common;

std::vector<double> table_values() {
  std::mt19937_64 random(400);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> decade(-6, 7);
  std::vector<double> values(4096);
  for (double& v : values) v = mantissa(random) * std::pow(10.0, decade(random));
  return values;
}

// Runs `write` over the values, a line of eight numbers at a time, and
// reports the time per number.
template <class Write>
void numbers(benchmark::State& state, Write write) {
  const std::vector<double> values = table_values();
  std::string line;
  line.reserve(256);
  std::size_t i = 0;
  for (auto _ : state) {
    write(line, values[i]);
    i = (i + 1) % values.size();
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
BENCHMARK(BM_Fixed);
BENCHMARK(BM_Exponent);
BENCHMARK(BM_Scientific);
BENCHMARK(BM_DExponent);
BENCHMARK(BM_WriteReal);
BENCHMARK(BM_Integer);
BENCHMARK(BM_FreeReal);

}  // namespace

BENCHMARK_MAIN();
