#pragma once
// A per-station array over stations -3 .. N+3 of the finite-difference grid.
#include <cstddef>
#include <vector>

namespace lumbor::common {

class StationArray {
 public:
  static constexpr int kFirst = -3;  // first station held

  // Sizes the array for n increments (stations -3 .. n+3) and sets it to zero.
  void reset(int n) { values_.assign(static_cast<std::size_t>(n) + 7, 0.0); }
  void fill(double v) { values_.assign(values_.size(), v); }
  int last_station() const { return static_cast<int>(values_.size()) + kFirst - 1; }
  bool holds(int s) const { return s >= kFirst && s <= last_station(); }
  bool empty() const { return values_.empty(); }

  double& operator[](int s) { return values_[static_cast<std::size_t>(s - kFirst)]; }
  double operator[](int s) const { return values_[static_cast<std::size_t>(s - kFirst)]; }

  bool operator==(const StationArray&) const = default;

 private:
  std::vector<double> values_;
};

}  // namespace lumbor::common
