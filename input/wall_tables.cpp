#include "input/wall_tables.h"

#include <array>
#include <cstddef>
#include <string>
#include <tuple>
#include <utility>

#include "common/errors.h"
#include "common/limits.h"
#include "input/control.h"

namespace lumbor::input {
namespace {

// References to `Count` consecutive entries of a table, from index `First`.
template <std::size_t First, std::size_t Count, class T, std::size_t N>
auto entries(std::array<T, N>& table) {
  static_assert(First + Count <= N);
  return [&]<std::size_t... I>(std::index_sequence<I...>) { return std::tie(table[First + I]...); }
  (std::make_index_sequence<Count>{});
}

// One read operation over the fields of several groups of references, in order.
template <class... Groups>
void read_record(common::FreeReader& reader, Groups&&... groups) {
  std::apply([&](auto&... field) { reader.read(field...); },
             std::tuple_cat(std::forward<Groups>(groups)...));
}

// `what` names the table; `where` the count's place in the input.
void check_capacity(const std::string& what, int count, int capacity, const std::string& where) {
  if (count > capacity) throw common::too_much_data(what, count, capacity, where);
}

std::string here(const common::FreeReader& reader) {
  return common::at_line(reader.line_number());
}

// `count` records of five reals: the bars (N7) or the strands (N9) of a section.
std::vector<std::array<double, 5>> read_five_real_records(common::FreeReader& reader, int count) {
  std::vector<std::array<double, 5>> records;
  for (int k = 0; k < count; ++k) {
    std::array<double, 5> r{};
    read_record(reader, entries<0, 5>(r));
    records.push_back(r);
  }
  return records;
}

// `count` records of one real each (N11, N14).
std::vector<double> read_single_reals(common::FreeReader& reader, int count) {
  std::vector<double> values;
  for (int k = 0; k < count; ++k) {
    double v = 0.0;
    reader.read(v);
    values.push_back(v);
  }
  return values;
}

// A point-count record (its first value is not used), checked against `capacity`,
// then that many points, moment first and curvature second.
std::vector<common::CurvaturePoint> read_points(common::FreeReader& reader, int capacity,
                                                const std::string& owner) {
  int unused = 0, count = 0;
  reader.read(unused, count);
  check_capacity("MOMENT-CURVATURE POINTS OF " + owner, count, capacity, here(reader));
  std::vector<common::CurvaturePoint> points;
  for (int k = 0; k < count; ++k) {
    common::CurvaturePoint p;
    reader.read(p.BMOM, p.CURV);
    points.push_back(p);
  }
  return points;
}

void read_elastic(common::FreeReader& reader, common::CrossSection& c) {
  read_record(reader, entries<0, 8>(c.D_top));
  read_record(reader, entries<0, 10>(c.P_top), std::tie(c.SECX_top, c.KTAPER));
  if (c.KTAPER > 0) {
    read_record(reader, entries<0, 8>(c.D_bot));
    read_record(reader, entries<0, 10>(c.P_bot), std::tie(c.SECX_bot));
  } else {
    c.D_bot = c.D_top;
    c.P_bot = c.P_top;
    c.SECX_bot = c.SECX_top;
  }
  reader.read(c.KCAT, c.KCAT2, c.THICK, c.KCAT3, c.KCAT4);
  reader.read(c.CATNAME);
}

// Records N1 to N14; the counted groups N7, N9, N11 and N14 only when their
// counts are positive (N14 also needs K36 positive).
void read_nonlinear(common::FreeReader& reader, common::CrossSection& c, const std::string& name) {
  auto& R = c.R;
  auto& K = c.K;
  read_record(reader, entries<0, 9>(c.N1));                                   // N1
  read_record(reader, std::tie(c.KNLTYPE), entries<1, 10>(R));                // N2
  read_record(reader, entries<11, 6>(R), entries<2, 4>(K));                   // N3
  reader.read(c.steel_name);                                                  // N4
  read_record(reader, entries<6, 5>(K), entries<17, 5>(R), std::tie(K[11]));  // N5
  check_capacity("REINFORCING BARS OF " + name, K[10], common::kMaxBarsPerSection, here(reader));
  read_record(reader, entries<12, 6>(K), entries<22, 4>(R));                          // N6
  c.bars = read_five_real_records(reader, K[10]);                                     // N7
  read_record(reader, entries<18, 5>(K), entries<26, 5>(R), std::tie(R[37], R[38]));  // N8
  check_capacity("STRANDS OF " + name, K[22], common::kMaxBarsPerSection, here(reader));
  c.strands = read_five_real_records(reader, K[22]);                     // N9
  read_record(reader, entries<23, 3>(K), std::tie(R[31], R[32]));        // N10
  c.n11 = read_single_reals(reader, K[23]);                              // N11
  read_record(reader, entries<26, 7>(K), entries<33, 4>(R));             // N12
  read_record(reader, entries<33, 4>(K), std::tie(R[39], R[40]));        // N13
  if (K[35] > 0 && K[36] > 0) c.n14 = read_single_reals(reader, K[35]);  // N14
}

}  // namespace

void read_wall_sections(common::FreeReader& reader, const common::Control& control,
                        common::Wall& wall) {
  wall.sections.clear();
  check_capacity("WALL SECTIONS", control.NWSEC, common::kMaxWallSections,
                 count_place("NWSEC", control));
  for (int k = 1; k <= control.NWSEC; ++k) {
    common::WallSection s;
    reader.read(s.XTOP, s.XBOT, s.ISEC);
    // The stiffness of a depth is looked up down the sections in input order:
    // each must run downward and begin where the one above it ends, or below.
    const std::string where = here(reader);
    if (s.XBOT < s.XTOP) {
      throw common::input_error("ERROR -- WALL SECTION ", k, " HAS ITS BOTTOM ABOVE ITS TOP",
                                where);
    }
    if (!wall.sections.empty() && s.XTOP < wall.sections.back().XBOT) {
      throw common::input_error("ERROR -- WALL SECTIONS ", k - 1, " AND ", k,
                                " OVERLAP OR ARE OUT OF ORDER", where);
    }
    wall.sections.push_back(s);
  }
}

void read_cross_sections(common::FreeReader& reader, const common::Control& control,
                         common::Wall& wall) {
  wall.cross_sections.clear();
  check_capacity("CROSS SECTIONS", control.NCSEC, common::kMaxCrossSections,
                 count_place("NCSEC", control));
  for (int j = 0; j < control.NCSEC; ++j) {
    common::CrossSection c;
    reader.read(c.head1, c.head2, c.KSHAPE, c.KNONL);
    reader.read(c.SECNAME);
    if (c.nonlinear()) {
      read_nonlinear(reader, c, "CROSS SECTION " + std::to_string(j + 1));
    } else {
      read_elastic(reader, c);
    }
    wall.cross_sections.push_back(std::move(c));
  }
}

void read_user_ei_sets(common::FreeReader& reader, const common::Control& control,
                       common::Wall& wall) {
  wall.user_sets.clear();
  if (control.NNLEI <= 0) return;
  check_capacity("USER-DEFINED BENDING-STIFFNESS SETS", control.NNLEI, common::kMaxUserEiSets,
                 count_place("NNLEI", control));
  int unused_header = 0;
  reader.read(unused_header);
  for (int i = 0; i < control.NNLEI; ++i) {
    common::ThrustLevel set;
    reader.read(set.THRUST);
    set.points = read_points(reader, common::kMaxUserEiPoints, "USER EI SET " + std::to_string(i + 1));
    wall.user_sets.push_back(std::move(set));
  }
}

void read_section_tables(common::FreeReader& reader, common::Wall& wall) {
  int j = 0;
  for (common::CrossSection& c : wall.cross_sections) {
    const std::string name = "CROSS SECTION " + std::to_string(++j);
    c.levels.clear();
    int unused = 0, nth = 0;
    reader.read(unused, nth);
    check_capacity("THRUST LEVELS OF " + name, nth, common::kMaxThrustLevels, here(reader));
    for (int t = 0; t < nth; ++t) {
      common::ThrustLevel level;
      reader.read(level.THRUST, level.unused);
      level.points = read_points(reader, common::kMaxLevelPoints,
                                 name + ", THRUST LEVEL " + std::to_string(t + 1));
      c.levels.push_back(std::move(level));
    }
  }
}

}  // namespace lumbor::input
