#pragma once
// The results of a run as one string of bytes: what a Python Result carries
// and pickles, so that a result crosses threads and processes as one object
// and its tables become Python data only when they are looked at. Made and read
// by the same build on machines of the same kind (a Dask cluster); bytes that
// do not read back whole are refused, never read past.
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/guarded_run.h"

namespace lumbor::python {

// Bytes that are no results of this kind of build, or are cut short.
class RecordBytesError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The run's end, return code, end text and results record.
std::string record_bytes(const engine::RunOutcome& outcome);
engine::RunOutcome outcome_of_bytes(std::string_view bytes);
// Throws RecordBytesError unless `bytes` carry this build's header and their
// checksum matches: a cheap look, made as a record is loaded.
void check_record_bytes(std::string_view bytes);

}  // namespace lumbor::python
