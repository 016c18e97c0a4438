// Linux side of the platform layer: CPU time of the calling thread, for
// benchmarks that must tell one thread's cost from the rest of the process.
#include <time.h>

#include "core/platform.h"

double plat_thread_cpu_seconds() {
  timespec ts;
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0) return 0.0;
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}
