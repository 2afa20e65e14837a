#pragma once
// The stiffness and load records (loads table) and the restraint and tie-back
// records (support table). Each record is handed on before the next is read,
// so that it is spread over the stations, and echoed, in the order of the file.
#include <functional>
#include <string>

#include "common/data.h"
#include "common/free_reader.h"

namespace lumbor::input {

struct LoadTableHandlers {
  std::function<void(int nload)> on_count;                        // before the first record
  std::function<void(int k, const common::LoadRow& row)> on_row;  // k = 1 .. NLOAD
};

// Reads NLOAD and the NLOAD load records (KONT, IFROM, ITO, Q, T, P). A negative
// count is an input error; a count beyond kMaxLoadRows is too much data.
void read_load_table(common::FreeReader& reader, const LoadTableHandlers& handlers);

struct SupportTableHandlers {
  std::function<void(int nrest)> on_count;  // before the first record
  std::function<void(int k, const common::RestraintRow& row)> on_restraint;  // k = 1 .. NREST
  // k = 1 .. NTIE; only XTB .. PTB are filled in.
  std::function<void(int k, const common::TieBack& input)> on_tie_back;
};

// Reads NREST, then NREST restraint records (IFROM, ITO, KONT, S, R) and `ntie`
// tie-back records (XTB, ATB, ETB, LTB, ANGTB, STB, PTB). Negative counts are
// input errors; more than 20 restraints or 20 tie backs are too much data, found
// when NREST is read; `ntie_place` says where NTIE was given, for that message.
void read_support_table(common::FreeReader& reader, int ntie, const SupportTableHandlers& handlers,
                        const std::string& ntie_place = "");

}  // namespace lumbor::input
