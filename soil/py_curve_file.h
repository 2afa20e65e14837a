#pragma once
// The p-y curve file that carries the curves of a problem to the solution: a
// count, then every curve as a heading and its point lines. User curves come
// first (heading: station and point count; points in free format), then the
// generated curves in depth order (heading: depth below the top of the wall
// and 34; points 1 to 17 the excavation side, 18 to 34 the backfill side, in
// fixed columns with four significant digits, three for silt and weak rock, a
// rounding the solution keeps).
#include <cstddef>
#include <vector>

#include "common/data.h"
#include "soil/property_lines.h"
#include "soil/py_generation.h"

namespace lumbor::soil {

// The number of curves the file holds.
inline int curve_file_count(const std::vector<common::UserCurve>& user, const Generation& g) {
  return static_cast<int>(user.size() + g.curves.size());
}

// Writes the file through `out`, a working-file writer (free-format integer
// and real, fixed-column integer, exponent and scientific, blanks, end_line).
template <class Writer>
void write_curve_file(Writer& out, const std::vector<common::UserCurve>& user,
                      const Generation& g) {
  out.integer(curve_file_count(user, g)).end_line();
  for (const common::UserCurve& curve : user) {
    out.integer(curve.station).integer(static_cast<long long>(curve.y.size())).end_line();
    for (std::size_t k = 0; k < curve.y.size(); ++k) {
      out.integer(static_cast<long long>(k) + 1).real(curve.p[k]).real(curve.y[k]).end_line();
    }
  }
  for (const GeneratedCurve& curve : g.curves) {
    out.real(curve.X).integer(2 * kSidePoints).end_line();
    int number = 0;
    for (const SideCurve* side : {&curve.excavation.curve, &curve.backfill.curve}) {
      const bool exponent_form = file_points_in_exponent_form(side->properties);
      for (std::size_t k = 0; k < side->y.size(); ++k) {
        out.fixed_integer(5, ++number);
        if (exponent_form) {
          out.blanks(2).exponent(10, 3, side->p[k]).blanks(2).exponent(10, 3, side->y[k]);
        } else {
          out.blanks(1).scientific(10, 3, side->p[k]).blanks(1).scientific(10, 3, side->y[k]);
        }
        out.end_line();
      }
    }
  }
}

}  // namespace lumbor::soil
