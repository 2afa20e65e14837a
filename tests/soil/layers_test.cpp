// The soil layers as given: thicknesses from the bottoms.
#include "soil/layers.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumbor::soil {
namespace {

TEST(LayerThicknesses, FirstFromTheTopThenBetweenBottoms) {
  std::vector<common::SoilLayer> layers(3);
  layers[0].XLAY = 120;
  layers[1].XLAY = 300;
  layers[2].XLAY = 310.5;
  const std::vector<double> t = layer_thicknesses(layers);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0], 120.0);
  EXPECT_EQ(t[1], 180.0);
  EXPECT_EQ(t[2], 10.5);
  EXPECT_TRUE(layer_thicknesses({}).empty());
}

}  // namespace
}  // namespace lumbor::soil
