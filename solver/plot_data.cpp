/*
 * Writes one results block of the plot file: a free-format header of block number, station count
 * and IUNIT, one fixed-width line of seven values per station, the tie-back count, then one line
 * per tie back. last_full_rows carries the station count of the last valid block from one call to
 * the next.
 */
#include "solver/plot_data.h"

#include "common/report_writer.h"

namespace lumbor::solver {

void write_results_block(std::ostream& plot, const common::Data& data, int block_count,
                         int& last_full_rows) {
  const common::Solution& sol = data.solution;
  common::FreeLine free(plot);
  if (!sol.valid) {
    // A failed solution writes only a header with block 0 and the previous valid block's row
    // count, and leaves last_full_rows as it was.
    free.integer(0).integer(last_full_rows).integer(data.control.IUNIT).end();
    return;
  }
  const int rows = static_cast<int>(sol.stations.size());
  free.integer(block_count).integer(rows).integer(data.control.IUNIT).end();
  common::ReportWriter out(plot);
  {
    // The station lines reach the file in blocks; the free-format lines
    // around them go to the stream directly.
    const common::ReportWriter::HeldLines held(out);
    for (const common::StationResult& r : sol.stations) {
      for (const double v : {r.X, r.w, r.M, r.V, r.F, r.EI, r.soil}) {
        out.blanks(1).scientific(13, 4, v);
      }
      out.end_line();
    }
  }
  const auto& tie_backs = data.supports.tie_backs;
  free.integer(static_cast<long long>(tie_backs.size())).end();
  int k = 0;
  for (const common::TieBack& tb : tie_backs) {
    out.blanks(1).integer(5, ++k).blanks(2).integer(5, tb.station).blanks(2);
    out.scientific(12, 3, tb.XTB);
    for (const double v : {tb.STB, tb.ATB, tb.ANGTB, tb.H, tb.Ft, tb.Fa, tb.PTB}) {
      out.blanks(2).scientific(15, 4, v);
    }
    out.end_line();
  }
  last_full_rows = rows;
}

}  // namespace lumbor::solver
