// A process number that is surely gone, for the tests of what the program
// does with files that name a process that ended (the temporary files of a
// save or an unpack cut short).
#pragma once
#include <sys/types.h>

// Forks a child that ends at once and reaps it: its number, which no process
// runs under now; -1 when the child could not be made or reaped.
pid_t gone_process();
