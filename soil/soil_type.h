#pragma once
// The soil type code of a layer: the text the soil report prints for it and the
// family of p-y curves that is generated for it.
#include <string_view>

namespace lumbor::soil {

enum class SoilType {
  SoftClay = 1,
  StiffClayWithFreeWater = 2,
  StiffClayWithoutFreeWater = 3,
  Sand = 4,
  Silt = 5,
  Rock = 6,
  WeakRock = 7,
};

// The family generated for a layer's type code; a code outside 1 to 7 is
// generated as soft clay.
constexpr SoilType soil_type(int LTYPE) {
  return LTYPE >= 1 && LTYPE <= 7 ? static_cast<SoilType>(LTYPE) : SoilType::SoftClay;
}

constexpr int code(SoilType type) { return static_cast<int>(type); }

// The line of the soil report that names the soil of a layer.
constexpr std::string_view soil_type_text(SoilType type) {
  switch (type) {
    case SoilType::SoftClay: return "THE SOIL IS A SOFT CLAY";
    case SoilType::StiffClayWithFreeWater: return "THE SOIL IS A STIFF CLAY WITH FREE WATER      ";
    case SoilType::StiffClayWithoutFreeWater: return "THE SOIL IS A STIFF CLAY WITHOUT FREE WATER   ";
    case SoilType::Sand: return "THE SOIL IS A SAND";
    case SoilType::Silt: return "THE SOIL IS A SILT";
    case SoilType::Rock: return "THE LAYER IS ROCK";
    case SoilType::WeakRock: return "THE LAYER IS WEAK ROCK";
  }
  return "";
}

// The soils whose curves have a cyclic model (the report says so under cyclic
// loading): the clays, the sand and the silt, by their input code.
constexpr bool has_cyclic_model(int LTYPE) { return LTYPE >= 1 && LTYPE <= 5; }

}  // namespace lumbor::soil
