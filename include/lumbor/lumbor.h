/* lumbor: analysis engine for flexible retaining walls.
 *
 * A host writes the run-control file NAMES.dat and the input data file into
 * its current directory, then calls ILUMBOR once per run with the two
 * interface constants below. */
#ifndef LUMBOR_LUMBOR_H
#define LUMBOR_LUMBOR_H

#include <stdint.h>

#if defined(_WIN32)
#  define LUMBOR_CALL __stdcall
#  if defined(LUMBOR_BUILDING_LIBRARY)
#    define LUMBOR_API __declspec(dllexport)
#  else
#    define LUMBOR_API __declspec(dllimport)
#  endif
#else
#  define LUMBOR_CALL
#  define LUMBOR_API __attribute__((visibility("default")))
#endif

/* The two interface constants a host passes on every call. */
#define LUMBOR_INTERFACE_A 271828
#define LUMBOR_INTERFACE_B 314159

/* Return codes of ILUMBOR. */
#define LUMBOR_RUN_ENDED 0        /* finished, or ended by an input error shown in the report */
#define LUMBOR_WRONG_CONSTANTS 1  /* nothing opened, nothing written */
#define LUMBOR_NOT_RUN 2          /* could not start (run-control file, files) or stopped */

#ifdef __cplusplus
extern "C" {
#endif

LUMBOR_API int32_t LUMBOR_CALL ILUMBOR(int32_t a, int32_t b);

#ifdef __cplusplus
}
#endif

#endif
