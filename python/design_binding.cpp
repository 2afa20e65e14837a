// lumbor.design: the design answers of an input text, handed to Python as the
// "design" section of the results document (host/results.schema.json).
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <map>
#include <optional>
#include <string>

#include "design/design.h"
#include "host/design_json.h"

namespace py = pybind11;

namespace lumbor::python {
namespace {

std::string design_text(const std::string& input, bool fos, std::optional<double> target,
                        const std::map<int, double>& yield, const std::map<int, double>& capacity) {
  design::DesignRequest request;
  request.input = input;
  request.factor_of_safety = fos;
  request.embedment_target = target;
  request.yield = yield;
  request.anchor_capacity = capacity;
  request.as_given.instant = engine::AnalysisInstant::fixed(0);
  design::DesignAnswers answers;
  {
    // Only the answering runs without the interpreter lock, so other Python threads can run
    // meanwhile; the JSON is made after the lock is taken back.
    py::gil_scoped_release unlocked;
    answers = design::answer(request);
  }
  // The JSON is written without indentation, and invalid UTF-8 in a text is replaced rather than
  // thrown on.
  return host::design_section(answers).dump(-1, ' ', false,
                                            nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

void add_design(py::module_& m) {
  // The Python arguments yield_stress and anchor_capacity fill the yield and capacity maps; all
  // five arguments must be given.
  m.def("design", &design_text, py::arg("input"), py::arg("fos"), py::arg("target"),
        py::arg("yield_stress"), py::arg("anchor_capacity"),
        "The design answers of an input text, as the JSON of the results document's design "
        "section.");
}

}  // namespace lumbor::python
