// The signals that end a run from outside: SIGINT, SIGTERM and SIGHUP only
// mark the run to stop (and close a message box that is up), and the run
// loop (the tick, the window's loop) then takes the normal stop, so that the
// backup RAM, the log and the captures are saved as at any normal end.
// Supervisors often send one request more than once (GNU `timeout` signals
// the program and then its process group; a terminal's hang-up comes from
// the system and from the shell): a repeat that comes before the stop had
// its chance is the same request. Only a deliberate second stop ends the
// process at once, as the system would end it, with a line in the log.
// SIGPIPE is ignored: a console pipe closed early makes console writes
// fail, and the run goes on.
#pragma once

// Ignores SIGPIPE for the whole process. Called first thing at the start.
void vdl_signals_ignore_pipe();
// From now on SIGINT, SIGTERM and SIGHUP only mark the run to stop, whatever
// the program inherited for them (ignored or blocked); a deliberate second
// stop (vdl_stop_take) ends the process at once. Called first thing at the
// start, so that a signal at any moment of the start-up is noticed by the
// first tick.
void vdl_signals_catch();
// The number of the first stop signal that came, 0 while none has.
int vdl_signal_caught();
// "SIGINT", "SIGTERM", "SIGHUP", or "signal" for another number.
const char* vdl_signal_name(int number);
// Logs, once per process, that the run stops on the signal that came.
void vdl_signal_log_stop();

// What the handler keeps of the stop signals that came. A fresh record
// (all zero) has seen none.
struct vdl_stop_request {
  int number;       // the first stop signal, 0 while none has come
  long long at_ns;  // when it came, on the monotonic clock
  // The process that sent the latest stop signal with kill(), 0 when the
  // system, a terminal or this process's own thread sent it.
  int sender;
  int copy_taken;  // 1 once the next signal of that sender was taken as its copy to the group
};
// What vdl_stop_take makes of a stop signal.
enum : int {
  STOP_FIRST = 1,   // the first: the run stops in order
  STOP_SAME = 0,    // a repeat of the same request: nothing more happens
  STOP_AGAIN = -1,  // a deliberate second stop: the process ends at once
};
// Takes the stop signal `number` that came at `at_ns` (monotonic clock)
// from `sender` (as in the record) into the record. After the first, a
// signal is the same request when it is the first one's signal and either
// comes less than a second after the first, or comes from the sender of
// the one just before it, once: that sender's copy to the process group
// after the one to the process, however late it is delivered. Every other
// stop signal is a deliberate second stop.
int vdl_stop_take(vdl_stop_request* request, int number, long long at_ns, int sender);
