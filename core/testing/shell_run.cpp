/*
 * Turns the wait status of std::system into one number: exit 3 gives 3, SIGKILL 137.
 */
#include "core/testing/shell_run.h"

#include <sys/wait.h>

#include <cstdlib>

int shell_run(const std::string& command) {
  const int st = std::system(command.c_str());
  if (st == -1) return -1;
  if (WIFEXITED(st)) return WEXITSTATUS(st);
  return WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1;
}
