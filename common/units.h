#pragma once
// Unit labels of the report headings, chosen once per problem from IUNIT.
#include <string>

namespace lumbor::common {

struct UnitLabels {
  std::string length;         // " IN" / "  M"
  std::string force;          // " LBS" / "  KN"
  std::string length_short;   // "IN" / " M"
  std::string force_short;    // "LBS" / " KN"
  std::string depth;          // " FT" / "  M" (the three characters shown)
  std::string depth_short;    // "FT" / " M"
  std::string section_dim;    // "IN" / "MM"
  std::string section_force;  // "LBS" / " KN"
};

// IUNIT 2 selects SI, anything else the English labels.
UnitLabels unit_labels(int iunit);

}  // namespace lumbor::common
