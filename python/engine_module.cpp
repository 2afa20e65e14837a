// The Python extension lumbor._engine: runs the engine in memory and hands its
// results record back as one string of bytes (python/record_bytes.h), which the
// package's Result carries, pickles and sends between processes. From those
// bytes it makes the plain Python data of the problems (dicts, lists, NumPy
// arrays) when they are looked at, and the texts of a run (the JSON document,
// the summary, the summary rows) by the command line's own code.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <exception>
#include <cstddef>
#include <optional>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/memory_run.h"
#include "engine/results_fields.h"
#include "engine/results_record.h"
#include "host/batch_summary.h"
#include "host/results_json.h"
#include "host/run_summary.h"
#include "python/record_bytes.h"

namespace py = pybind11;

namespace lumbor::python {
namespace {

using engine::ProblemRecord;
using engine::ResultMessage;
using engine::RunRecord;

// Texts that come from the input data file (titles, messages, the report) are
// bytes as the engine read them, not always UTF-8 (an old file may hold a
// Latin-1 title): they reach Python with each undecodable byte kept as an
// escape. Inputs and file names from Python go to the engine the same way, so
// a text read with that escape (os.fsdecode) gives back its bytes.
py::str decoded(const std::string& s) {
  PyObject* text =
      PyUnicode_DecodeUTF8(s.data(), static_cast<py::ssize_t>(s.size()), "surrogateescape");
  if (text == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(text);
}

std::string encoded(const py::handle& text, const char* what) {
  if (py::isinstance<py::bytes>(text)) return text.cast<std::string>();
  if (!py::isinstance<py::str>(text)) {
    throw py::type_error(std::string(what) + " must be a str or bytes");
  }
  PyObject* bytes = PyUnicode_AsEncodedString(text.ptr(), "utf-8", "surrogateescape");
  if (bytes == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::bytes>(bytes).cast<std::string>();
}

std::string trimmed(const std::string& s) {
  const std::size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// ---- record to Python ------------------------------------------------------------------

using Array = py::array_t<double>;
using IntArray = py::array_t<int>;

// One column of a table of records as a NumPy array of `Value`.
template <typename Value, typename Row, typename Get>
py::array_t<Value> column(const std::vector<Row>& rows, Get get) {
  py::array_t<Value> a(static_cast<py::ssize_t>(rows.size()));
  Value* out = a.mutable_data();
  for (const Row& r : rows) *out++ = get(r);
  return a;
}

py::dict units_dict(int IUNIT) {
  const common::UnitSystem units = common::UnitSystem::of(IUNIT);
  py::dict d;
  d["system"] = std::string(units.name);
  d["IUNIT"] = IUNIT;
  for (std::size_t q = 1; q < common::kQuantities; ++q) {
    const auto quantity = static_cast<common::Quantity>(q);
    d[py::str(std::string(common::quantity_name(quantity)))] = std::string(units.label(quantity));
  }
  return d;
}

// A field of one row as Python data: an int, a float, or None for an absent value.
template <typename Row>
py::object field_value(const engine::Field<Row>& f, const Row& row, std::size_t index,
                       const engine::TablePlace& place) {
  if (f.is_whole()) return py::int_(engine::shown_whole(f, row, index));
  const std::optional<double> v = engine::shown_real(f, row, place);
  return v ? py::object(py::float_(*v)) : py::object(py::none());
}

// The fields of one row into `d`; those of a solution only where the problem has one.
template <typename Row>
void put_fields(py::dict& d, std::span<const engine::Field<Row>> fields, const Row& row,
                std::size_t index, const engine::TablePlace& place, bool valid) {
  for (const engine::Field<Row>& f : fields) {
    if (f.solution_only && !valid) continue;
    d[py::str(std::string(f.name))] = field_value(f, row, index, place);
  }
}

// A table as one list of dicts, a dict per row.
template <typename Row>
py::list row_dicts(std::span<const engine::Field<Row>> fields, const std::vector<Row>& rows,
                   const ProblemRecord& p, const common::UnitSystem& units) {
  const engine::TablePlace place{units, p.h};
  py::list out;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    py::dict d;
    put_fields(d, fields, rows[k], k, place, p.valid());
    out.append(d);
  }
  return out;
}

// A table as one dict of NumPy arrays, an array per field.
template <typename Row>
py::dict columns(std::span<const engine::Field<Row>> fields, const std::vector<Row>& rows,
                 const ProblemRecord& p, const common::UnitSystem& units) {
  const engine::TablePlace place{units, p.h};
  py::dict d;
  for (const engine::Field<Row>& f : fields) {
    if (f.solution_only && !p.valid()) continue;
    py::str name(std::string(f.name));
    if (f.is_whole()) {
      IntArray a(static_cast<py::ssize_t>(rows.size()));
      for (std::size_t k = 0; k < rows.size(); ++k) {
        a.mutable_at(static_cast<py::ssize_t>(k)) =
            static_cast<int>(engine::shown_whole(f, rows[k], k));
      }
      d[name] = a;
    } else {
      Array a(static_cast<py::ssize_t>(rows.size()));
      for (std::size_t k = 0; k < rows.size(); ++k) {
        a.mutable_at(static_cast<py::ssize_t>(k)) =
            engine::shown_real(f, rows[k], place).value_or(std::nan(""));
      }
      d[name] = a;
    }
  }
  return d;
}

py::list curve_list(const ProblemRecord& p) {
  py::list curves;
  for (const common::PyCurve& c : p.curves) {
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(c.n, 0)), c.y.size());
    Array y(static_cast<py::ssize_t>(n)), pv(static_cast<py::ssize_t>(n));
    for (std::size_t k = 0; k < n; ++k) {
      y.mutable_at(static_cast<py::ssize_t>(k)) = c.y[k];
      pv.mutable_at(static_cast<py::ssize_t>(k)) = c.p[k];
    }
    py::dict d;
    d["station"] = c.FROM;
    d["to_station"] = c.TO;
    d["continued"] = c.CONTD != 0;
    d["depth"] = host::shown_depth(p.IUNIT, c.FROM * p.h);
    d["y"] = y;
    d["p"] = pv;
    curves.append(d);
  }
  return curves;
}

py::object extreme(const ProblemRecord& p, double common::StationResult::*member) {
  const std::optional<engine::Extreme> e = engine::largest(p.stations, member);
  if (!e) return py::none();
  py::dict d;
  d["value"] = e->value;
  d["station"] = e->station;
  d["depth"] = host::shown_depth(p.IUNIT, e->X);
  return d;
}

py::dict problem_dict(const ProblemRecord& p) {
  const common::UnitSystem units = common::UnitSystem::of(p.IUNIT);
  py::dict d;
  d["number"] = p.number;
  d["kind"] = host::kind_name(p.kind);
  d["NSTAGE"] = p.NSTAGE;
  d["title"] = decoded(trimmed(p.title));
  d["heading"] = decoded(trimmed(p.heading));
  d["units"] = units_dict(p.IUNIT);
  put_fields(d, engine::problem_fields(), p, 0, {units, p.h}, p.valid());
  d["solved"] = p.valid();  // as the JSON document: the problem has a solution
  d["valid"] = p.valid();
  d["outcome"] = p.solved ? py::object(py::str(host::outcome_name(p.outcome))) : py::none();
  d["iterations"] = p.iterations;
  d["stations_beyond_limit"] = p.solved && p.outcome == common::Outcome::DeflectionLimit
                                   ? py::object(py::int_(p.beyond_limit))
                                   : py::none();
  engine::visit_tables(p, [&](std::string_view name, auto fields, const auto& rows,
                              engine::TableShape shape) {
    d[py::str(std::string(name))] = shape == engine::TableShape::Columns
                                        ? py::object(columns(fields, rows, p, units))
                                        : py::object(row_dicts(fields, rows, p, units));
  });
  d["curves"] = curve_list(p);

  py::list messages;
  for (const ResultMessage& m : p.messages) {
    py::dict row;
    row["kind"] = host::message_kind(m.kind);
    row["text"] = decoded(m.text);
    messages.append(row);
  }
  d["messages"] = messages;

  py::dict extremes;
  for (const engine::ExtremeColumn& e : engine::extreme_columns()) {
    extremes[py::str(std::string(e.name))] = extreme(p, e.column);
  }
  d["extremes"] = extremes;
  return d;
}

py::dict envelope_column(const std::vector<engine::EnvelopeRow>& rows,
                         engine::EnvelopeValue engine::EnvelopeRow::*member) {
  using R = engine::EnvelopeRow;
  py::dict d;
  d["max"] = column<double>(rows, [member](const R& r) { return (r.*member).max; });
  d["max_stage"] = column<int>(rows, [member](const R& r) { return (r.*member).max_stage; });
  d["min"] = column<double>(rows, [member](const R& r) { return (r.*member).min; });
  d["min_stage"] = column<int>(rows, [member](const R& r) { return (r.*member).min_stage; });
  return d;
}

py::object envelopes_dict(const RunRecord& record) {
  const std::optional<engine::Envelopes> env = engine::stage_envelopes(record);
  if (!env) return py::none();
  const int IUNIT = record.problems.empty() ? 1 : record.problems.front().IUNIT;
  using R = engine::EnvelopeRow;
  py::dict d;
  d["stages"] = env->stages;
  d["stages_on_another_grid"] = env->left_out;
  d["station"] = column<int>(env->rows, [](const R& r) { return r.station; });
  d["depth"] =
      column<double>(env->rows, [IUNIT](const R& r) { return host::shown_depth(IUNIT, r.X); });
  for (const engine::EnvelopeColumn& c : engine::envelope_columns()) {
    d[py::str(std::string(c.name))] = envelope_column(env->rows, c.column);
  }
  return d;
}

// ---- the interpreter lock ---------------------------------------------------------------

// Runs `work` without the interpreter lock and takes the lock back in this
// frame, not in a destructor. A daemon thread that takes the lock back while
// the interpreter shuts down is ended by an unwinding of its stack; through a
// destructor, which may not throw, that unwinding would abort the process,
// while through plain frames it only ends the thread.
template <typename Work>
auto without_lock(Work&& work) -> decltype(work()) {
  using Result = decltype(work());
  PyThreadState* const state = PyEval_SaveThread();
  std::optional<Result> result;
  std::exception_ptr failure;
  try {
    result.emplace(work());
  } catch (...) {
    failure = std::current_exception();
  }
  PyEval_RestoreThread(state);
  if (failure) std::rethrow_exception(failure);
  return std::move(*result);
}

// The rows of `lumbor batch --summary` as dicts by column name.
py::list rows_list(const std::vector<host::SummaryRow>& found) {
  py::list rows;
  for (const host::SummaryRow& row : found) {
    py::dict d;
    for (std::size_t k = 0; k < row.size(); ++k) {
      const py::str name{std::string(host::kSummaryColumns[k])};
      std::visit(
          [&d, &name](const auto& cell) {
            using Cell = std::decay_t<decltype(cell)>;
            if constexpr (std::is_same_v<Cell, std::monostate>) {
              d[name] = py::none();
            } else if constexpr (std::is_same_v<Cell, std::string>) {
              d[name] = decoded(cell);
            } else {
              d[name] = cell;
            }
          },
          row[k]);
    }
    rows.append(d);
  }
  return rows;
}

// ---- the functions of the module -------------------------------------------------------

py::dict run(const py::object& input, const py::object& input_name, const py::object& report_name,
             const py::object& plot_name, const py::object& log_name, bool keep_report,
             bool keep_plot, bool keep_log, const std::optional<std::string>& source_date_epoch,
             bool strict_epoch, const py::object& summary_file) {
  // The input as the bytes of a file: text is taken as UTF-8.
  const std::string text = encoded(input, "the input");
  engine::MemoryRunRequest request;
  request.input = text;
  request.input_name = encoded(input_name, "a file name");
  request.report_name = encoded(report_name, "a file name");
  request.plot_name = encoded(plot_name, "a file name");
  request.log_name = encoded(log_name, "a file name");
  request.keep_report = keep_report;
  request.keep_plot = keep_plot;
  request.keep_log = keep_log;
  // A value the caller gave must show a date; one from the environment falls
  // back to the local clock, as for the command line.
  if (source_date_epoch) {
    request.instant = engine::AnalysisInstant::from_source_date_epoch(source_date_epoch->c_str());
    if (strict_epoch && !request.instant.is_fixed()) {
      throw py::value_error("source_date_epoch " + *source_date_epoch +
                            " is no whole number of seconds since 1970 that a date can show");
    }
  }
  // Everything but making the Python objects runs without the interpreter
  // lock, the freeing of the record included, so that threads run side by side.
  // The summary rows, when asked for, are made with the run: a batch on
  // threads then lets go of the interpreter once per run, not for every short
  // piece of work (each time it takes the interpreter back it waits for other
  // threads' Python).
  const std::optional<std::string> rows_file =
      summary_file.is_none() ? std::nullopt
                             : std::optional<std::string>(encoded(summary_file, "a file name"));
  std::vector<host::SummaryRow> rows;
  engine::RunEnd end{};
  int code = 0;
  std::string end_text, record, console, report, plot, log;
  without_lock([&] {
    engine::MemoryRunResult result = engine::run_in_memory(request);
    if (rows_file) rows = host::summary_rows(result.outcome, *rows_file);
    end = result.outcome.end;
    code = result.outcome.code;
    record = record_bytes(result.outcome);
    end_text = std::move(result.outcome.text);
    console = std::move(result.console);
    report = std::move(result.report);
    plot = std::move(result.plot);
    log = std::move(result.log);
    return true;
  });
  py::dict d;
  d["end"] = host::run_end_name(end);
  d["code"] = code;
  d["text"] = decoded(end_text);
  d["record"] = py::bytes(record);
  d["console"] = decoded(console);
  d["report"] = keep_report ? py::object(decoded(report)) : py::none();
  d["plot"] = keep_plot ? py::object(decoded(plot)) : py::none();
  d["log"] = keep_log ? py::object(decoded(log)) : py::none();
  if (rows_file) d["summary_rows"] = rows_list(rows);
  return d;
}

host::RunFiles files_from(const py::dict& files) {
  host::RunFiles f;
  f.input = encoded(files["input"], "a file name");
  f.report = encoded(files["report"], "a file name");
  f.plot = encoded(files["plot_data"], "a file name");
  f.log = encoded(files["iteration_log"], "a file name");
  return f;
}

// The outcome that `record` holds; the bytes are read without the interpreter.
engine::RunOutcome outcome_of(const py::bytes& record) {
  const std::string_view bytes(record);
  return without_lock([bytes] { return outcome_of_bytes(bytes); });
}

py::list problems(const py::bytes& record) {
  const engine::RunOutcome outcome = outcome_of(record);
  py::list list;
  for (const ProblemRecord& p : outcome.record.problems) list.append(problem_dict(p));
  return list;
}

py::object envelopes(const py::bytes& record) { return envelopes_dict(outcome_of(record).record); }

std::string document(const py::bytes& record, const py::dict& files) {
  const engine::RunOutcome outcome = outcome_of(record);
  const host::RunFiles f = files_from(files);
  return without_lock([&] { return host::results_json_text(host::results_document(outcome, f)); });
}

py::str summary(const py::bytes& record) {
  const engine::RunOutcome outcome = outcome_of(record);
  std::ostringstream out;
  host::write_problem_summary(out, outcome.record);
  return decoded(out.str());
}

py::list summary_rows(const py::bytes& record, const py::object& file) {
  const engine::RunOutcome outcome = outcome_of(record);
  return rows_list(host::summary_rows(outcome, encoded(file, "a file name")));
}

}  // namespace

void add_design(py::module_& m);  // python/design_binding.cpp

}  // namespace lumbor::python

PYBIND11_MODULE(_engine, m) {
  using namespace lumbor::python;
  m.doc() = "The lumbor engine, run in memory; use the package lumbor rather than this module.";
  // A process that imports the engine runs many runs on its threads (a batch,
  // a Dask worker): each keeps the memory the one before freed.
  lumbor::engine::keep_freed_memory_for_next_runs();
  m.def("run", &run, py::arg("input"), py::arg("input_name"), py::arg("report_name"),
        py::arg("plot_name"), py::arg("log_name"), py::arg("keep_report") = false,
        py::arg("keep_plot") = false, py::arg("keep_log") = false,
        py::arg("source_date_epoch") = py::none(), py::arg("strict_epoch") = false,
        py::arg("summary_file") = py::none(),
        "Runs the engine on the text of an input data file; returns the results as plain data "
        "(with summary_file, also the summary rows naming that file).");
  m.def("problems", &problems, py::arg("record"),
        "The problems of a run's results as dicts of plain data and NumPy arrays.");
  m.def("envelopes", &envelopes, py::arg("record"),
        "The stage envelopes of a run's results, or None.");
  m.def("document", &document, py::arg("record"), py::arg("files"),
        "The JSON document of a run, as `lumbor INPUT --json` writes it.");
  m.def("summary", &summary, py::arg("record"),
        "The problems' part of the summary that `lumbor INPUT` prints.");
  m.def(
      "check_record",
      [](const py::bytes& record) {
        const std::string_view bytes(record);
        without_lock([bytes] {
          check_record_bytes(bytes);
          return true;
        });
      },
      py::arg("record"),
      "Raises RecordBytesError (a ValueError) unless the record is whole and undamaged.");
  m.def("summary_rows", &summary_rows, py::arg("record"), py::arg("file"),
        "The rows of `lumbor batch --summary`, one per problem.");
  py::register_exception<RecordBytesError>(m, "RecordBytesError", PyExc_ValueError);
  add_design(m);
}
