#pragma once
// The trapezoidal apparent-pressure envelope of a supported wall above the
// excavation level.
#include "common/data.h"

namespace lumbor::pressure {

// The supports that shape the envelope: the one-station rows of the support
// table (tie backs, and restraints whose FROM equals TO) lying above the
// excavation level HFREE. z1 is the shallowest of their depths, zn the
// deepest, ns their number.
struct EnvelopeSupports {
  double z1 = 0.0, zn = 0.0;
  int ns = 0;
};
EnvelopeSupports envelope_supports(const common::Supports& supports, double h, double HFREE);

// The envelope's shape: rising linearly to `rise_end`, level to `plateau_end`,
// then falling to zero over `fall`.
struct EnvelopeShape {
  double rise_end = 0.0, plateau_end = 0.0, fall = 0.0;
};

// The shape for a free height H: the rise ends at 2 z1 / 3; one support gives
// a plateau to H/3 + 2 z1/3 and a fall of 2 (H - z1)/3, more supports a fall
// of 2 (H - zn)/3 ending at H. With `soft_clay` the rise ends at H/4 and the
// plateau lasts to H.
EnvelopeShape envelope_shape(const EnvelopeSupports& s, double H, bool soft_clay);

// The plateau pressure that spreads the resultant R: 1.3 R over two thirds of
// H with one support, 1.3 R over H - z1/3 - (H - zn)/3 with more, 0 without.
double envelope_ordinate(const EnvelopeSupports& s, double H, double R);

// The envelope of plateau pressure q at depth z.
double envelope_value(const EnvelopeShape& shape, double q, double z);

}  // namespace lumbor::pressure
