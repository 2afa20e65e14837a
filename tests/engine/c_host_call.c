/* A host written in C: the library must reject wrong interface constants
 * without touching any file, and report a missing run-control file with code 2. */
#include <stdio.h>

#include "lumbor/lumbor.h"

int main(void) {
  FILE* probe;
  if (ILUMBOR(LUMBOR_INTERFACE_A, LUMBOR_INTERFACE_B + 1) != LUMBOR_WRONG_CONSTANTS) return 1;
  if (ILUMBOR(0, LUMBOR_INTERFACE_B) != LUMBOR_WRONG_CONSTANTS) return 1;
  probe = fopen("NAMES.dat", "r");
  if (probe != NULL) {
    fclose(probe);
    return 0; /* a run-control file exists here; the call would run it */
  }
  if (ILUMBOR(LUMBOR_INTERFACE_A, LUMBOR_INTERFACE_B) != LUMBOR_NOT_RUN) return 1;
  return 0;
}
