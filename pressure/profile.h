#pragma once
// The active pressure profile: the working layer table turned into records of
// twelve columns at one step per inch (twenty per metre) down to the wall tip.
#include <span>

#include "common/data.h"
#include "pressure/apparent_envelope.h"
#include "pressure/working_layers.h"

namespace lumbor::pressure {

// How the pressure above the excavation level is laid out.
enum class ProfileKind {
  Generated,         // as the layers give it
  ApparentEnvelope,  // trapezoidal envelopes of the net and earth resultants
  ApparentOptional,  // envelope of the optional coefficient's pressure at the excavation level
};

struct ProfileInput {
  ProfileKind kind = ProfileKind::Generated;
  bool surcharge_in_net = true;  // the surcharge pressure is part of the net pressure
  double GAMW = 0.0;
  double steps_per_length = 1.0;  // 1 per inch, 20 per metre
  double wall_length = 0.0;       // number of increments times the increment length
  double HFREE = 0.0, DWTB = 0.0, DWTE = 0.0, QUNIF = 0.0;
  int IWATER = 0;
  std::span<const common::SurchargeRow> surcharges;
  EnvelopeSupports supports;
  bool soft_clay_on_top = false;  // the first soil layer is soft clay
};

// The records, the first at depth 0, then the steps of each layer. The layers
// are cut at the wall tip and the last one reaches it, so the profile always
// ends at the tip. With the apparent-pressure kinds the records above the
// excavation level carry the envelopes and the record at the excavation level
// follows once more as generated (with the optional coefficient, after a copy
// of the enveloped one).
common::PressureProfile generate_profile(const WorkingLayerTable& table, const ProfileInput& in);

// The pressure that may never be reached: record `index` (from 1) gets
// index x 1e-12, so a floored profile still rises with depth.
double tiny_floor(std::size_t index);

}  // namespace lumbor::pressure
