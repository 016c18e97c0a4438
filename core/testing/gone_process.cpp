// A process number that is surely gone: a child that ended and was reaped.
#include "core/testing/gone_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

pid_t gone_process() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  if (child < 0) return -1;
  int status = 0;
  while (waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return child;
}
