/*
 * Reads the loads table and the support table as counts followed by records, checking every count
 * for being negative or above its table's capacity before any handler is called. Each record is
 * then passed to its callback with its 1-based number, in file order.
 */
#include "input/support_tables.h"

#include <string>

#include "common/errors.h"
#include "common/limits.h"

namespace lumbor::input {
namespace {

// Only negative counts are refused here; a count of zero passes and reads no records.
void refuse_negative(int count, const char* what) {
  if (count < 0) {
    throw common::input_error("ERROR -- NUMBER OF ", what, " ", count, " IS NEGATIVE");
  }
}

}  // namespace

// One record variable serves the whole table: a field that a record leaves
// empty (or cuts off with a slash) keeps the value of the record before.

void read_load_table(common::FreeReader& reader, const LoadTableHandlers& handlers) {
  int nload = 0;
  reader.read(nload);
  refuse_negative(nload, "LOAD RECORDS");
  if (nload > common::kMaxLoadRows) {
    throw common::too_much_data("LOAD ROWS", nload, common::kMaxLoadRows,
                                common::at_line(reader.line_number()));
  }
  // Called only after both checks pass, so a refused count reaches no handler.
  handlers.on_count(nload);
  common::LoadRow row;
  for (int k = 1; k <= nload; ++k) {
    reader.read(row.KONT, row.IFROM, row.ITO, row.Q, row.T, row.P);
    handlers.on_row(k, row);
  }
}

void read_support_table(common::FreeReader& reader, int ntie, const SupportTableHandlers& handlers,
                        const std::string& ntie_place) {
  int nrest = 0;
  reader.read(nrest);
  refuse_negative(nrest, "RESTRAINT RECORDS");
  // NTIE is checked together with NREST, before on_count and any restraint record, so a bad
  // tie-back count stops the whole table.
  refuse_negative(ntie, "TIE BACKS");
  if (nrest > common::kMaxRestraints) {
    throw common::too_much_data("RESTRAINT ROWS", nrest, common::kMaxRestraints,
                                common::at_line(reader.line_number()));
  }
  if (ntie > common::kMaxTieBacks) {
    throw common::too_much_data("TIE BACKS", ntie, common::kMaxTieBacks, ntie_place);
  }
  handlers.on_count(nrest);
  common::RestraintRow restraint;
  for (int k = 1; k <= nrest; ++k) {
    reader.read(restraint.IFROM, restraint.ITO, restraint.KONT, restraint.S, restraint.R);
    handlers.on_restraint(k, restraint);
  }
  common::TieBack tie_back;
  // Tie-back records come only after all restraint records.
  for (int k = 1; k <= ntie; ++k) {
    reader.read(tie_back.XTB, tie_back.ATB, tie_back.ETB, tie_back.LTB, tie_back.ANGTB,
                tie_back.STB, tie_back.PTB);
    handlers.on_tie_back(k, tie_back);
  }
}

}  // namespace lumbor::input
