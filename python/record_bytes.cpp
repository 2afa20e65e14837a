/*
 * Turns a run outcome into one string of bytes and back. record_bytes writes a 16-byte header
 * through Writer: the magic, the layout version, the byte-order mark and a checksum slot. It then
 * writes the outcome's end, code, text and each problem, and patches the CRC-32 of everything
 * after the header into the slot last. outcome_of_bytes reads the same order through Reader, which
 * checks the header first. Reader then refuses any read past the end, any count the remaining
 * bytes cannot hold and any enumeration code out of range, so write_problem and read_problem must
 * stay in step value by value. Values keep the machine's own byte order.
 */
#include "python/record_bytes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "engine/results_fields.h"

namespace lumbor::python {
namespace {

// "LMBR", the layout's version, a number whose bytes tell the byte order and
// the CRC-32 of the bytes that follow the header: a record damaged on its way
// (a flipped byte in a stored pickle) is refused rather than read as other
// results.
constexpr char kMagic[4] = {'L', 'M', 'B', 'R'};
// 2: the checksum, the wall width and the tolerance; 3: the tables as their
// description lists their fields, tie backs as their results, what a message names.
constexpr std::uint32_t kLayoutVersion = 3;
// A machine of the other byte order reads this as 0x04030201 and is refused.
constexpr std::uint32_t kByteOrder = 0x01020304;
constexpr std::size_t kChecksumAt = 12;
// The header is the 4 magic bytes and three 32-bit values, with the checksum last at byte 12; the
// checksum covers only the bytes from here on.
constexpr std::size_t kHeaderBytes = 16;

// The CRC-32 of ZIP and PNG (reflected polynomial 0xEDB88320), a table at a time.
constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();

// Starts from all ones, takes one table lookup per byte and inverts the result at the end; the
// empty string gives 0.
std::uint32_t crc32(std::string_view bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (const char b : bytes) c = kCrcTable[(c ^ static_cast<unsigned char>(b)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Appends each value's raw bytes as the machine holds them, copied with memcpy so no alignment is
// needed. Integers get fixed widths (int as 32 bits, sizes as 64, a bool as one byte 0 or 1), so
// the layout does not follow the platform's int or size_t.
class Writer {
 public:
  template <typename T>
  void value(T v) {
    static_assert(std::is_arithmetic_v<T>);
    char raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));
    out_.append(raw, sizeof(T));
  }
  void integer(int v) { value<std::int32_t>(v); }
  void real(double v) { value<double>(v); }
  void flag(bool v) { value<std::uint8_t>(v ? 1 : 0); }
  void count(std::size_t n) { value<std::uint64_t>(n); }
  void text(const std::string& s) {
    count(s.size());
    out_.append(s);
  }
  // Moves the buffer out; call it once, after the last write.
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

// Reads in the order Writer wrote, with at_ the offset of the next unread byte. Each read first
// checks that enough bytes remain, so damaged input throws RecordBytesError instead of reading
// past the view. The view does not own the bytes, which must outlive the Reader.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  template <typename T>
  T value() {
    static_assert(std::is_arithmetic_v<T>);
    need(sizeof(T));
    T v;
    std::memcpy(&v, in_.data() + at_, sizeof(T));
    at_ += sizeof(T);
    return v;
  }
  int integer() { return value<std::int32_t>(); }
  double real() { return value<double>(); }
  bool flag() { return value<std::uint8_t>() != 0; }
  // A count of items, each at least `item_bytes` long: more than the bytes left
  // can hold means the bytes are damaged.
  std::size_t count(std::size_t item_bytes) {
    const std::uint64_t n = value<std::uint64_t>();
    // Example: with 100 bytes left and items of at least 9 bytes, a count above 11 fails. Checking
    // before the caller resizes keeps a damaged count from asking for a huge vector; an item size
    // of 0 skips the check.
    if (item_bytes != 0 && n > (in_.size() - at_) / item_bytes) fail();
    return static_cast<std::size_t>(n);
  }
  std::string text() {
    // count(1) has already made sure n bytes remain, so substr takes exactly n.
    const std::size_t n = count(1);
    std::string s(in_.substr(at_, n));
    at_ += n;
    return s;
  }
  // A code of an enumeration whose codes run from 0 to `last`.
  template <typename E>
  E code(E last) {
    const int v = integer();
    // A code is accepted only if every value from 0 to last is an enumerator.
    if (v < 0 || v > static_cast<int>(last)) fail();
    return static_cast<E>(v);
  }
  void magic() {
    // Once the three header values below are read, at_ is 16, so the substring from the header's
    // end is always in range.
    need(sizeof kMagic);
    if (std::memcmp(in_.data(), kMagic, sizeof kMagic) != 0) {
      throw RecordBytesError("these bytes are no results of lumbor");
    }
    at_ += sizeof kMagic;
    if (value<std::uint32_t>() != kLayoutVersion || value<std::uint32_t>() != kByteOrder) {
      throw RecordBytesError(
          "these results were made by another version of lumbor or on another kind of "
          "machine: run the input again");
    }
    // The stored checksum is compared with a CRC of the whole body before any field of it is read.
    if (value<std::uint32_t>() != crc32(in_.substr(kHeaderBytes))) {
      throw RecordBytesError("the results' bytes are damaged or cut short: their checksum does not match");
    }
  }
  void end() const {
    // Bytes left over after the last field mean the counts do not match the body, and the record
    // is refused.
    if (at_ != in_.size()) fail();
  }

 private:
  void need(std::size_t n) const {
    // Subtracting from the remaining bytes, instead of adding n to at_, cannot overflow for a
    // large n.
    if (n > in_.size() - at_) fail();
  }
  [[noreturn]] static void fail() {
    throw RecordBytesError("the results' bytes are damaged or cut short");
  }
  std::string_view in_;
  std::size_t at_ = 0;
};

// The fields of a row that the row holds, in the order of its description.
template <typename Row>
void write_fields(Writer& w, std::span<const engine::Field<Row>> fields, const Row& row) {
  // Each descriptor names one member pointer. A whole is written as 4 bytes, a real as 8, and an
  // optional as a presence flag and 8 bytes; a descriptor with none of them writes nothing.
  // field_bytes must agree with these sizes.
  for (const engine::Field<Row>& f : fields) {
    if (f.whole != nullptr) {
      w.integer(row.*f.whole);
    } else if (f.real != nullptr) {
      w.real(row.*f.real);
    } else if (f.optional != nullptr) {
      w.flag((row.*f.optional).has_value());
      // An absent value still writes 0.0, so an optional field always takes 9 bytes.
      w.real((row.*f.optional).value_or(0.0));
    }
  }
}

// Mirrors write_fields; an optional read as absent drops its stored 8 bytes.
template <typename Row>
void read_fields(Reader& r, std::span<const engine::Field<Row>> fields, Row& row) {
  for (const engine::Field<Row>& f : fields) {
    if (f.whole != nullptr) {
      row.*f.whole = r.integer();
    } else if (f.real != nullptr) {
      row.*f.real = r.real();
    } else if (f.optional != nullptr) {
      const bool present = r.flag();
      const double v = r.real();
      row.*f.optional = present ? std::optional<double>(v) : std::nullopt;
    }
  }
}

// The bytes a row's fields take.
template <typename Row>
std::size_t field_bytes(std::span<const engine::Field<Row>> fields) {
  std::size_t n = 0;
  for (const engine::Field<Row>& f : fields) {
    // Example: a whole, a real and an optional field give 4 + 8 + 9 = 21 bytes per row.
    n += f.whole != nullptr ? 4 : f.real != nullptr ? 8 : f.optional != nullptr ? 9 : 0;
  }
  return n;
}

template <typename Row>
void write_table(Writer& w, std::span<const engine::Field<Row>> fields,
                 const std::vector<Row>& rows) {
  w.count(rows.size());
  for (const Row& row : rows) write_fields(w, fields, row);
}

template <typename Row>
void read_table(Reader& r, std::span<const engine::Field<Row>> fields, std::vector<Row>& rows) {
  // The count is bounded by the least row size before the vector is resized.
  rows.resize(r.count(field_bytes(fields)));
  for (Row& row : rows) read_fields(r, fields, row);
}

// The write order here is the read order of read_problem, so any value added, removed or moved in
// one needs the same change in the other. A changed layout that keeps kLayoutVersion would still
// pass the header check of older bytes.
void write_problem(Writer& w, const engine::ProblemRecord& p) {
  w.integer(p.number);
  w.integer(static_cast<int>(p.kind));
  w.integer(p.NSTAGE);
  w.text(p.title);
  w.text(p.heading);
  w.integer(p.IUNIT);
  write_fields(w, engine::problem_fields(), p);
  w.flag(p.solved);
  w.integer(static_cast<int>(p.outcome));
  w.integer(p.iterations);
  w.integer(p.beyond_limit);
  // The monitored deflections follow each line of the history.
  w.count(p.history.size());
  for (const solver::IterationRecord& r : p.history) {
    write_fields(w, engine::history_fields(), r);
    // The deflections carry no count of their own, so the reader relies on every record having the
    // same fixed number of them.
    for (const double d : r.deflections) w.real(d);
  }
  write_table(w, engine::station_fields(), p.stations);
  write_table(w, engine::restraint_fields(), p.restraints);
  write_table(w, engine::tie_back_fields(), p.tie_backs);
  write_table(w, engine::reaction_fields(), p.reactions);
  // Every column of the profile, as the earth-pressure file numbers them.
  w.count(p.pressure.records.size());
  for (const common::PressureRecord& r : p.pressure.records) {
    // Columns are numbered from 1 to kColumns, each written as 8 bytes.
    for (int k = 1; k <= common::PressureRecord::kColumns; ++k) w.real(r.column(k));
  }
  w.count(p.curves.size());
  for (const common::PyCurve& c : p.curves) {
    // Only the first n points are written, with n clamped into 0 to the size of y, so a negative
    // or too large n never indexes past the arrays; the unclamped n is still written and read
    // back.
    const int n = std::clamp(c.n, 0, static_cast<int>(c.y.size()));
    for (const int v : {c.FROM, c.TO, c.CONTD, c.n, c.line}) w.integer(v);
    for (int k = 0; k < n; ++k) {
      w.real(c.y[static_cast<std::size_t>(k)]);
      w.real(c.p[static_cast<std::size_t>(k)]);
    }
  }
  w.count(p.messages.size());
  for (const engine::ResultMessage& m : p.messages) {
    w.integer(static_cast<int>(m.kind));
    w.text(m.text);
    w.flag(m.station.has_value());
    // An absent station or depth still writes a 0 after its flag, keeping each message's layout
    // fixed apart from its text.
    w.integer(m.station.value_or(0));
    w.flag(m.depth.has_value());
    w.real(m.depth.value_or(0.0));
  }
}

engine::ProblemRecord read_problem(Reader& r) {
  engine::ProblemRecord p;
  p.number = r.integer();
  // The last enumerator passed to code bounds the accepted codes.
  p.kind = r.code(engine::ProblemKind::LongTerm);
  p.NSTAGE = r.integer();
  p.title = r.text();
  p.heading = r.text();
  p.IUNIT = r.integer();
  read_fields(r, engine::problem_fields(), p);
  p.solved = r.flag();
  p.outcome = r.code(common::Outcome::NotFinite);
  p.iterations = r.integer();
  p.beyond_limit = r.integer();
  // The least bytes per history line: its fields plus 8 for each monitored deflection.
  p.history.resize(
      r.count(field_bytes(engine::history_fields()) + 8 * solver::kMonitoredStations));
  for (solver::IterationRecord& h : p.history) {
    read_fields(r, engine::history_fields(), h);
    for (double& d : h.deflections) d = r.real();
  }
  read_table(r, engine::station_fields(), p.stations);
  read_table(r, engine::restraint_fields(), p.restraints);
  read_table(r, engine::tie_back_fields(), p.tie_backs);
  read_table(r, engine::reaction_fields(), p.reactions);
  p.pressure.records.resize(r.count(8 * common::PressureRecord::kColumns));
  for (common::PressureRecord& s : p.pressure.records) {
    for (int k = 1; k <= common::PressureRecord::kColumns; ++k) s.column(k) = r.real();
  }
  // Five 32-bit integers are the least a curve takes, since it may have no points.
  p.curves.resize(r.count(5 * 4));
  for (common::PyCurve& c : p.curves) {
    for (int* v : {&c.FROM, &c.TO, &c.CONTD, &c.n, &c.line}) *v = r.integer();
    // Clamped exactly as on writing, so the same number of point pairs is read as was written.
    const int n = std::clamp(c.n, 0, static_cast<int>(c.y.size()));
    for (int k = 0; k < n; ++k) {
      c.y[static_cast<std::size_t>(k)] = r.real();
      c.p[static_cast<std::size_t>(k)] = r.real();
    }
  }
  // A message's least size: kind, text length, station flag and value, depth flag and value, with
  // an empty text.
  p.messages.resize(r.count(4 + 8 + 1 + 4 + 1 + 8));
  for (engine::ResultMessage& m : p.messages) {
    m.kind = r.code(engine::ResultMessage::Kind::Stop);
    m.text = r.text();
    const bool has_station = r.flag();
    const int station = r.integer();
    // Station and depth are always read so the position stays in step, and kept only when flagged
    // present.
    if (has_station) m.station = station;
    const bool has_depth = r.flag();
    const double depth = r.real();
    if (has_depth) m.depth = depth;
  }
  return p;
}

}  // namespace

// The header goes in with a zero checksum and the body after it; only then is the CRC of the
// finished body copied over byte 12, since an earlier CRC would miss the later bytes.
std::string record_bytes(const engine::RunOutcome& outcome) {
  Writer w;
  for (const char c : kMagic) w.value(c);
  w.value(kLayoutVersion);
  w.value(kByteOrder);
  w.value(std::uint32_t{0});  // the checksum, once the rest is written
  w.integer(static_cast<int>(outcome.end));
  w.integer(outcome.code);
  w.text(outcome.text);
  w.count(outcome.record.problems.size());
  for (const engine::ProblemRecord& p : outcome.record.problems) write_problem(w, p);
  std::string bytes = w.take();
  const std::uint32_t checksum = crc32(std::string_view(bytes).substr(kHeaderBytes));
  std::memcpy(bytes.data() + kChecksumAt, &checksum, sizeof checksum);
  return bytes;
}

// Reads only the header and the body's checksum; a body whose counts do not fit passes here and is
// refused only by outcome_of_bytes.
void check_record_bytes(std::string_view bytes) { Reader(bytes).magic(); }

engine::RunOutcome outcome_of_bytes(std::string_view bytes) {
  Reader r(bytes);
  r.magic();
  engine::RunOutcome outcome;
  // RunEnd codes are accepted from 0 up to Unexpected.
  outcome.end = r.code(engine::RunEnd::Unexpected);
  outcome.code = r.integer();
  outcome.text = r.text();
  // A problem takes at least its fixed fields.
  outcome.record.problems.resize(r.count(64));
  for (engine::ProblemRecord& p : outcome.record.problems) p = read_problem(r);
  // Refuses trailing bytes, so an outcome is returned only when every byte was consumed.
  r.end();
  return outcome;
}

}  // namespace lumbor::python
