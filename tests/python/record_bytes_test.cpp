// The results record as one string of bytes: a record with every table read
// back equal, and bytes of another layout or damaged refused.
#include "python/record_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace lumbor::python {
namespace {

// Builds one outcome in which every table of the problem record has at least one row, so a round
// trip that drops or misreads any table fails the equality check below.
engine::RunOutcome every_table() {
  engine::RunOutcome o;
  o.end = engine::RunEnd::Stopped;
  o.code = 2;
  o.text = "1";
  engine::ProblemRecord& p = o.record.problems.emplace_back();
  p.number = 2;
  p.kind = engine::ProblemKind::Stage;
  p.NSTAGE = 3;
  p.title = "TIED WALL";
  p.heading = "STAGE 2";
  p.IUNIT = 2;
  p.N = 2;
  p.h = 0.5;
  p.XEXC = 3.5;
  p.DWTB = 4.25;
  p.WSTRIP = 1.0;
  p.DEFTOL = 1e-5;
  p.solved = true;
  p.outcome = common::Outcome::Closed;
  p.iterations = 7;
  p.beyond_limit = 1;
  // Two history rows with different counts and residuals, each carrying its own four-value group.
  p.history = {{1, 3, 0.25, {0.1, 0.2, 0.3, 0.4}}, {2, 0, 1e-6, {0.5, 0.6, 0.7, 0.8}}};
  p.stations = {{0.0, 0.01, -0.002, 0.0, 5.0, 5.0, 3e4, -1.0},
                {0.5, 0.008, -0.003, 2.5, -4.0, 1.0, 3e4, 2.0}};
  p.restraints = {{1, 0.5, -20.0, 3.0}};
  p.tie_backs = {{1, 0.5, -80.0, -82.5, -206.25}};
  p.reactions = {{1, 2, 1.0, 12.5}};
  common::PressureRecord r;
  // The pressure columns are numbered from 1, so the row reads 0.5, 1.0, 1.5 and so on up to
  // kColumns.
  for (int k = 1; k <= common::PressureRecord::kColumns; ++k) r.column(k) = 0.5 * k;
  p.pressure.records = {r};
  common::PyCurve c;
  c.FROM = 1;
  c.TO = 2;
  c.n = 2;
  c.line = 40;
  c.y[0] = 0.01;
  c.p[0] = 30.0;
  c.y[1] = 0.02;
  c.p[1] = 45.0;
  p.curves = {c};
  // The first two messages each leave out one of the two optional fields, and the third leaves out
  // both; the round trip must keep the missing ones as missing.
  p.messages = {{engine::ResultMessage::Kind::Warning, "NOT CLOSED AT STATION", 4, std::nullopt},
                {engine::ResultMessage::Kind::Warning, "BEYOND THE PROFILE", std::nullopt, 12.5},
                {engine::ResultMessage::Kind::Stop, "STOP 1"}};
  return o;
}

TEST(RecordBytes, EveryTableReadsBackEqual) {
  const engine::RunOutcome o = every_table();
  const engine::RunOutcome back = outcome_of_bytes(record_bytes(o));
  EXPECT_EQ(back.end, o.end);
  EXPECT_EQ(back.code, o.code);
  EXPECT_EQ(back.text, o.text);
  // Compares the whole record with its equality operator, so every table counts, not only the
  // header fields.
  EXPECT_EQ(back.record, o.record);
}

TEST(RecordBytes, AnotherLayoutOrDamagedBytesAreRefused) {
  const std::string bytes = record_bytes(every_table());
  std::string older = bytes;
  const std::uint32_t version = 2;
  // Writes the integer 2 over bytes 4 to 7 in host byte order; the header check alone must refuse
  // it, without decoding the rest.
  std::memcpy(older.data() + 4, &version, sizeof version);
  EXPECT_THROW(check_record_bytes(older), RecordBytesError);
  std::string flipped = bytes;
  // Flips the lowest bit of one byte inside the body; decoding must notice the damage instead of
  // returning a changed record.
  flipped[40] = static_cast<char>(flipped[40] ^ 1);
  EXPECT_THROW(outcome_of_bytes(flipped), RecordBytesError);
  // Dropping only the last byte must also be refused.
  EXPECT_THROW(outcome_of_bytes(bytes.substr(0, bytes.size() - 1)), RecordBytesError);
}

}  // namespace
}  // namespace lumbor::python
