/*
 * Finds the supports above the excavation, derives the envelope's breakpoints from the shallowest
 * and deepest of them, sizes its plateau from a resultant and evaluates it at a depth.
 * envelope_shape and envelope_ordinate both take the EnvelopeSupports that envelope_supports
 * returns.
 */
#include "pressure/apparent_envelope.h"

#include <algorithm>

namespace lumbor::pressure {

EnvelopeSupports envelope_supports(const common::Supports& supports, double h, double HFREE) {
  EnvelopeSupports s;
  const auto add = [&](int station) {
    const double depth = station * h;
    // The negated less-than skips a NaN depth as well as one at or below HFREE.
    if (!(depth < HFREE)) return;
    // The first support sets both z1 and zn, and later ones only widen the range: stations 4 then
    // 2 at h = 1.5 give depths 6 and 3, so z1 = 3, zn = 6, ns = 2.
    s.z1 = s.ns == 0 ? depth : std::min(s.z1, depth);
    s.zn = s.ns == 0 ? depth : std::max(s.zn, depth);
    ++s.ns;
  };
  for (const common::RestraintRow& row : supports.restraints) {
    if (row.IFROM == row.ITO) add(row.IFROM);
  }
  for (const common::TieBack& tie : supports.tie_backs) add(tie.station);
  return s;
}

EnvelopeShape envelope_shape(const EnvelopeSupports& s, double H, bool soft_clay) {
  EnvelopeShape shape;
  shape.rise_end = 2.0 * s.z1 / 3.0;
  if (s.ns < 2) {
    shape.plateau_end = H / 3.0 + shape.rise_end;
    shape.fall = 2.0 * (H - s.z1) / 3.0;
  } else {
    shape.fall = 2.0 * (H - s.zn) / 3.0;
    shape.plateau_end = H - shape.fall;
  }
  if (soft_clay) {
    shape.rise_end = H / 4.0;
    shape.plateau_end = H;
  }
  return shape;
}

double envelope_ordinate(const EnvelopeSupports& s, double H, double R) {
  if (s.ns == 0) return 0.0;
  if (s.ns == 1) return 3.9 * R / (2.0 * H);
  // With supports at 3 and 6 in H = 12 this is 1.3 R / (12 - 1 - 2) = 1.3 R / 9.
  return 1.3 * R / (H - s.z1 / 3.0 - (H - s.zn) / 3.0);
}

double envelope_value(const EnvelopeShape& shape, double q, double z) {
  // The value climbs linearly from 0 up to rise_end, and past plateau_end it drops by q over
  // `fall`, reaching 0 at plateau_end + fall.
  if (z < shape.rise_end) return q * z / shape.rise_end;
  if (z <= shape.plateau_end) return q;
  return q - (z - shape.plateau_end) * q / shape.fall;
}

}  // namespace lumbor::pressure
