#include "common/units.h"

namespace lumbor::common {

UnitLabels unit_labels(int iunit) {
  if (iunit == 2) return {"  M", "  KN", " M", " KN", "  M", " M", "MM", " KN"};
  return {" IN", " LBS", "IN", "LBS", " FT", "FT", "IN", "LBS"};
}

}  // namespace lumbor::common
