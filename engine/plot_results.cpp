#include "engine/plot_results.h"

#include <algorithm>
#include <vector>

#include "common/report_writer.h"
#include "engine/results_fields.h"

namespace lumbor::engine {
namespace {

// The fields of a table that the plot data carry, in their columns' order.
template <typename Row>
std::vector<double Row::*> plotted(std::span<const Field<Row>> fields) {
  std::vector<const Field<Row>*> chosen;
  for (const Field<Row>& f : fields) {
    if (f.plot_column > 0) chosen.push_back(&f);
  }
  std::sort(chosen.begin(), chosen.end(), [](const Field<Row>* a, const Field<Row>* b) {
    return a->plot_column < b->plot_column;
  });
  std::vector<double Row::*> members;
  for (const Field<Row>* f : chosen) members.push_back(f->real);
  return members;
}

}  // namespace

void write_results_block(std::ostream& plot, const common::Data& data, int block_count,
                         int& last_full_rows) {
  const common::Solution& sol = data.solution;
  common::FreeLine free(plot);
  if (!sol.valid) {
    free.integer(0).integer(last_full_rows).integer(data.control.IUNIT).end();
    return;
  }
  const int rows = static_cast<int>(sol.stations.size());
  free.integer(block_count).integer(rows).integer(data.control.IUNIT).end();
  common::ReportWriter out(plot);
  {
    // The station lines reach the file in blocks; the free-format lines
    // around them go to the stream directly. The values are as held: the
    // depth as an internal length.
    const auto columns = plotted(station_fields());
    const common::ReportWriter::HeldLines held(out);
    for (const common::StationResult& r : sol.stations) {
      for (const auto column : columns) out.blanks(1).scientific(13, 4, r.*column);
      out.end_line();
    }
  }
  // A tie back's line: its number, station and depth, the spacing, area and
  // angle given, its forces, and the prestress given.
  const auto& tie_backs = data.supports.tie_backs;
  const auto forces = plotted(tie_back_fields());
  free.integer(static_cast<long long>(tie_backs.size())).end();
  for (std::size_t k = 0; k < tie_backs.size() && k < sol.tie_backs.size(); ++k) {
    const common::TieBack& tb = tie_backs[k];
    const common::TieBackResult& result = sol.tie_backs[k];
    out.blanks(1).integer(5, static_cast<long long>(k) + 1).blanks(2).integer(5, tb.station);
    out.blanks(2).scientific(12, 3, tb.XTB);
    for (const double v : {tb.STB, tb.ATB, tb.ANGTB}) out.blanks(2).scientific(15, 4, v);
    for (const auto force : forces) out.blanks(2).scientific(15, 4, result.*force);
    out.blanks(2).scientific(15, 4, tb.PTB);
    out.end_line();
  }
  last_full_rows = rows;
}

}  // namespace lumbor::engine
