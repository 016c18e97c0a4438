// Running a command line from a test, as the whole-program tests start the
// built executable.
#pragma once
#include <string>

// Runs the command through the shell; its exit code, or 128 + the number of
// the signal that ended it (-1 when it could not be run).
int shell_run(const std::string& command);
