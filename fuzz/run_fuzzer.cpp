// libFuzzer entry: a whole lumbor run whose input data file is the fuzz data
// (fuzz/harness.h). Input errors in the report are ordinary outcomes; a crash,
// a sanitizer report, a leak, a hang, an exception the run did not expect, or
// a NaN or infinity in the files of a run that ended normally is a finding.
//
// Each process makes its own working directory (under /dev/shm when there is
// one), removed when the process exits normally; a process ended by a crash or
// a timeout leaves its lumbor-fuzz-PID-* behind.
#include "fuzz/work_directory_entry.h"

LUMBOR_FUZZ_WORK_DIRECTORY_ENTRY(lumbor::fuzz::whole_run_input)
