#include "python/record_bytes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

namespace lumbor::python {
namespace {

// "LMBR", the layout's version, a number whose bytes tell the byte order and
// the CRC-32 of the bytes that follow the header: a record damaged on its way
// (a flipped byte in a stored pickle) is refused rather than read as other
// results.
constexpr char kMagic[4] = {'L', 'M', 'B', 'R'};
constexpr std::uint32_t kLayoutVersion = 2;  // 2: the checksum, the wall width and the tolerance
constexpr std::uint32_t kByteOrder = 0x01020304;
constexpr std::size_t kChecksumAt = 12;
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

std::uint32_t crc32(std::string_view bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (const char b : bytes) c = kCrcTable[(c ^ static_cast<unsigned char>(b)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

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
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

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
    if (item_bytes != 0 && n > (in_.size() - at_) / item_bytes) fail();
    return static_cast<std::size_t>(n);
  }
  std::string text() {
    const std::size_t n = count(1);
    std::string s(in_.substr(at_, n));
    at_ += n;
    return s;
  }
  // A code of an enumeration whose codes run from 0 to `last`.
  template <typename E>
  E code(E last) {
    const int v = integer();
    if (v < 0 || v > static_cast<int>(last)) fail();
    return static_cast<E>(v);
  }
  void magic() {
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
    if (value<std::uint32_t>() != crc32(in_.substr(kHeaderBytes))) {
      throw RecordBytesError("the results' bytes are damaged or cut short: their checksum does not match");
    }
  }
  void end() const {
    if (at_ != in_.size()) fail();
  }

 private:
  void need(std::size_t n) const {
    if (n > in_.size() - at_) fail();
  }
  [[noreturn]] static void fail() {
    throw RecordBytesError("the results' bytes are damaged or cut short");
  }
  std::string_view in_;
  std::size_t at_ = 0;
};

void write_problem(Writer& w, const engine::ProblemRecord& p) {
  w.integer(p.number);
  w.integer(static_cast<int>(p.kind));
  w.integer(p.NSTAGE);
  w.text(p.title);
  w.text(p.heading);
  w.integer(p.IUNIT);
  w.integer(p.N);
  w.real(p.h);
  w.real(p.XEXC);
  w.real(p.WSTRIP);
  w.real(p.DEFTOL);
  for (const auto& level : {p.DWTB, p.DWTE}) {
    w.flag(level.has_value());
    w.real(level.value_or(0.0));
  }
  w.flag(p.solved);
  w.integer(static_cast<int>(p.outcome));
  w.integer(p.iterations);
  w.integer(p.beyond_limit);
  w.count(p.history.size());
  for (const solver::IterationRecord& r : p.history) {
    w.integer(r.iteration);
    w.integer(r.exceeding);
    w.real(r.max_change);
    for (const double d : r.deflections) w.real(d);
  }
  w.count(p.stations.size());
  for (const common::StationResult& r : p.stations) {
    for (const double v : {r.X, r.w, r.slope, r.M, r.V, r.F, r.EI, r.soil}) w.real(v);
  }
  w.count(p.restraints.size());
  for (const solver::RestraintResult& r : p.restraints) {
    w.integer(r.station);
    for (const double v : {r.X, r.force, r.moment}) w.real(v);
  }
  w.count(p.tie_backs.size());
  for (const common::TieBack& t : p.tie_backs) {
    w.integer(t.station);
    for (const double v : {t.XTB, t.ATB, t.ETB, t.LTB, t.ANGTB, t.STB, t.PTB, t.theta, t.spring,
                           t.load, t.H, t.Ft, t.Fa}) {
      w.real(v);
    }
  }
  w.count(p.reactions.size());
  for (const solver::NodeReaction& r : p.reactions) {
    w.integer(r.point);
    w.integer(r.station);
    w.real(r.X);
    w.real(r.force);
  }
  w.count(p.pressure.records.size());
  for (const common::PressureRecord& r : p.pressure.records) {
    for (int k = 1; k <= common::PressureRecord::kColumns; ++k) w.real(r.column(k));
  }
  w.count(p.curves.size());
  for (const common::PyCurve& c : p.curves) {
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
  }
}

engine::ProblemRecord read_problem(Reader& r) {
  engine::ProblemRecord p;
  p.number = r.integer();
  p.kind = r.code(engine::ProblemKind::LongTerm);
  p.NSTAGE = r.integer();
  p.title = r.text();
  p.heading = r.text();
  p.IUNIT = r.integer();
  p.N = r.integer();
  p.h = r.real();
  p.XEXC = r.real();
  p.WSTRIP = r.real();
  p.DEFTOL = r.real();
  for (std::optional<double>* level : {&p.DWTB, &p.DWTE}) {
    const bool present = r.flag();
    const double v = r.real();
    if (present) *level = v;
  }
  p.solved = r.flag();
  p.outcome = r.code(common::Outcome::NotFinite);
  p.iterations = r.integer();
  p.beyond_limit = r.integer();
  p.history.resize(r.count(8 + 8 * (1 + solver::kMonitoredStations)));
  for (solver::IterationRecord& h : p.history) {
    h.iteration = r.integer();
    h.exceeding = r.integer();
    h.max_change = r.real();
    for (double& d : h.deflections) d = r.real();
  }
  p.stations.resize(r.count(8 * 8));
  for (common::StationResult& s : p.stations) {
    for (double* v : {&s.X, &s.w, &s.slope, &s.M, &s.V, &s.F, &s.EI, &s.soil}) *v = r.real();
  }
  p.restraints.resize(r.count(4 + 3 * 8));
  for (solver::RestraintResult& s : p.restraints) {
    s.station = r.integer();
    for (double* v : {&s.X, &s.force, &s.moment}) *v = r.real();
  }
  p.tie_backs.resize(r.count(4 + 13 * 8));
  for (common::TieBack& t : p.tie_backs) {
    t.station = r.integer();
    for (double* v : {&t.XTB, &t.ATB, &t.ETB, &t.LTB, &t.ANGTB, &t.STB, &t.PTB, &t.theta, &t.spring,
                      &t.load, &t.H, &t.Ft, &t.Fa}) {
      *v = r.real();
    }
  }
  p.reactions.resize(r.count(2 * 4 + 2 * 8));
  for (solver::NodeReaction& s : p.reactions) {
    s.point = r.integer();
    s.station = r.integer();
    s.X = r.real();
    s.force = r.real();
  }
  p.pressure.records.resize(r.count(8 * common::PressureRecord::kColumns));
  for (common::PressureRecord& s : p.pressure.records) {
    for (int k = 1; k <= common::PressureRecord::kColumns; ++k) s.column(k) = r.real();
  }
  p.curves.resize(r.count(5 * 4));
  for (common::PyCurve& c : p.curves) {
    for (int* v : {&c.FROM, &c.TO, &c.CONTD, &c.n, &c.line}) *v = r.integer();
    const int n = std::clamp(c.n, 0, static_cast<int>(c.y.size()));
    for (int k = 0; k < n; ++k) {
      c.y[static_cast<std::size_t>(k)] = r.real();
      c.p[static_cast<std::size_t>(k)] = r.real();
    }
  }
  p.messages.resize(r.count(4 + 8));
  for (engine::ResultMessage& m : p.messages) {
    m.kind = r.code(engine::ResultMessage::Kind::Stop);
    m.text = r.text();
  }
  return p;
}

}  // namespace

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

void check_record_bytes(std::string_view bytes) { Reader(bytes).magic(); }

engine::RunOutcome outcome_of_bytes(std::string_view bytes) {
  Reader r(bytes);
  r.magic();
  engine::RunOutcome outcome;
  outcome.end = r.code(engine::RunEnd::Unexpected);
  outcome.code = r.integer();
  outcome.text = r.text();
  // A problem takes at least its fixed fields.
  outcome.record.problems.resize(r.count(64));
  for (engine::ProblemRecord& p : outcome.record.problems) p = read_problem(r);
  r.end();
  return outcome;
}

}  // namespace lumbor::python
