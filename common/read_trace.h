#pragma once
// What a reader read, read operation by read operation, for the tools that
// name every value of an input file (the check command, the test that holds the
// readers to the description of the input). A reader fills it only when one is
// handed to it; a run without one pays a pointer test per read.
#include <string>
#include <variant>
#include <vector>

namespace lumbor::common {

struct TracedRead {
  using Value = std::variant<int, double, std::string>;
  int first_line = 0;         // the line the read began on (1 for the first)
  int last_line = 0;          // the last line it took
  bool title = false;         // read by columns, not in free format
  std::vector<Value> values;  // every field of the read, in order, as the reader left it
};

struct ReadTrace {
  std::vector<TracedRead> reads;
};

}  // namespace lumbor::common
