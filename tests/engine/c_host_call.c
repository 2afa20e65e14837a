/* A host written in C calls the library exactly as any other host would, in a
 * directory of its own: wrong interface constants touch no file, a missing
 * run-control file is reported with code 2, and a run with its run-control file
 * writes a report that closes with "END OF ANALYSIS". */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "lumbor/lumbor.h"

/* Every file a run here can create; cleanup removes each one, and `rmdir` later fails if the run
   left any other file in the directory. */
static const char* const kFiles[] = {"NAMES.dat", "job.dat", "job.out", "job.plt",
                                     "job.log",   "py.tmp",  "ep.tmp"};

/* Returns 1 so callers can pass the result straight back as the process exit status. */
static int failed(const char* what) {
  fprintf(stderr, "c_host_call: %s\n", what);
  return 1;
}

static int write_file(const char* name, const char* text) {
  FILE* f = fopen(name, "w");
  int written;
  if (f == NULL) return 0;
  /* `fputs` returns a nonnegative value on success, and the close result is checked too, since
     buffered text may fail only when flushed. */
  written = fputs(text, f) >= 0;
  return fclose(f) == 0 && written;
}

static int file_exists(const char* name) {
  FILE* f = fopen(name, "r");
  if (f == NULL) return 0;
  fclose(f);
  return 1;
}

/* Nonzero when the file holds `text`. */
static int file_holds(const char* name, const char* text) {
  static char buffer[65536];
  size_t length;
  FILE* f = fopen(name, "r");
  if (f == NULL) return 0;
  /* One byte is kept for the terminator, so only the first 65535 bytes of the file are searched. */
  length = fread(buffer, 1, sizeof buffer - 1, f);
  fclose(f);
  buffer[length] = '\0';
  return strstr(buffer, text) != NULL;
}

/* The order matters: the call without NAMES.dat comes first, and the wrong-constant calls come
   before the good run so that the absence of output files shows they wrote nothing. */
static int calls(void) {
  if (ILUMBOR(LUMBOR_INTERFACE_A, LUMBOR_INTERFACE_B) != LUMBOR_NOT_RUN) {
    return failed("a call without NAMES.dat did not return LUMBOR_NOT_RUN");
  }
  if (!write_file("NAMES.dat", "C HOST\njob.dat\njob.out\njob.plt\njob.log\npy.tmp\nep.tmp\n") ||
      !write_file("job.dat",
                  "C HOST WALL\n1 0 0 0 0 0 3 0 0 0 0 0\n10 12.0 10 0.001 0 12 120 5 0 0\n0\n")) {
    return failed("cannot write the run's files");
  }
  if (ILUMBOR(LUMBOR_INTERFACE_A, LUMBOR_INTERFACE_B + 1) != LUMBOR_WRONG_CONSTANTS ||
      ILUMBOR(0, LUMBOR_INTERFACE_B) != LUMBOR_WRONG_CONSTANTS) {
    return failed("wrong interface constants did not return LUMBOR_WRONG_CONSTANTS");
  }
  if (file_exists("job.out") || file_exists("job.plt") || file_exists("job.log")) {
    return failed("a call with wrong interface constants wrote a file");
  }
  if (ILUMBOR(LUMBOR_INTERFACE_A, LUMBOR_INTERFACE_B) != LUMBOR_RUN_ENDED) {
    return failed("the run did not return LUMBOR_RUN_ENDED");
  }
  if (!file_holds("job.out", "C HOST WALL") || !file_holds("job.out", "END OF ANALYSIS")) {
    return failed("the report does not show the problem and its closing line");
  }
  return 0;
}

int main(void) {
  const char* base = getenv("TMPDIR");
  char directory[4096];
  char previous[4096];
  size_t i;
  int result;
  if (base == NULL || *base == '\0') base = "/tmp";
  /* `snprintf` returns the length it wanted; a result at or above the buffer size means
     truncation, which would cut off the `XXXXXX` that `mkdtemp` needs. */
  if (snprintf(directory, sizeof directory, "%s/lumbor-c-host-XXXXXX", base) >=
      (int)sizeof directory) {
    return failed("TMPDIR is too long");
  }
  if (getcwd(previous, sizeof previous) == NULL || mkdtemp(directory) == NULL ||
      chdir(directory) != 0) {
    return failed("cannot make a directory of its own");
  }
  result = calls();
  /* Files that were never created just make `remove` fail, which is ignored. */
  for (i = 0; i < sizeof kFiles / sizeof kFiles[0]; ++i) remove(kFiles[i]);
  if (chdir(previous) != 0 || rmdir(directory) != 0) result = failed("cannot clean up");
  return result;
}
