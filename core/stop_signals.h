// The signals that end a run from outside: SIGINT, SIGTERM and SIGHUP only
// mark the run to stop (and close a message box that is up), and the run
// loop (the tick, the window's loop) then takes the normal stop, so that the backup RAM, the log and the captures
// are saved as at any normal end; a second such signal ends the process at
// once. SIGPIPE is ignored: a console pipe closed early makes console writes
// fail, and the run goes on.
#pragma once

// Ignores SIGPIPE for the whole process. Called first thing at the start.
void vdl_signals_ignore_pipe();
// From now on SIGINT, SIGTERM and SIGHUP only mark the run to stop (until one
// of them has come; after that the next ends the process as the system
// does), whatever the program inherited for them (ignored or blocked).
// Called first thing at the start, so that a signal at any moment of the
// start-up is noticed by the first tick.
void vdl_signals_catch();
// The number of the first stop signal that came, 0 while none has.
int vdl_signal_caught();
// "SIGINT", "SIGTERM", "SIGHUP", or "signal" for another number.
const char* vdl_signal_name(int number);
// Logs, once per process, that the run stops on the signal that came.
void vdl_signal_log_stop();
