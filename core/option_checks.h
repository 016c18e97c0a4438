// Checks of the values a start is given on the command line and through the
// environment settings that the options set. A bad value stops the start
// before anything runs; its message names the option, the value and what is
// allowed.
#pragma once
#include <cstddef>

#include "core/types.h"

// 1 when "VDL_INSTANCE" (set by "--instance") is unset or a copy number
// from 1 to 99 (decimal); 0 with the message otherwise, an empty value too.
int opt_check_instance(const char* value, char* msg, size_t size);

// The arguments that reach start-up after the process entry took its own:
// argv[1] is "--window" for window mode, anything else a run without window
// whose argv[2], when given, is the instruction limit. Checks every further
// word, "VDL_MAX_FRAMES" ("--frames") and "VDL_REPLAY" ("--replay"); on
// success *limit holds the instruction limit of a run without window (left
// alone when none is given).
// OPT_START_OK when all are usable; otherwise the message of the first bad
// one, with OPT_START_UNKNOWN when that is a word the mode does not take
// (the message then names every option of opt_table, by mode) and
// OPT_START_BAD for a bad value.
enum : int { OPT_START_BAD = 0, OPT_START_OK = 1, OPT_START_UNKNOWN = 2 };
int opt_check_start(int argc, char** argv, u64* limit, char* msg, size_t size);

// The largest window size, width or height of window mode's
// "--window [size]".
constexpr int kWindowSizeMax = 2147483647;
// 1 with the size when the word is a window size: a decimal number from 0
// to kWindowSizeMax, or WIDTHxHEIGHT ("800x600", also "800X600") with each
// a decimal number from 1 to kWindowSizeMax, whose width *size holds.
int opt_window_size(const char* word, u64* size);

// The modes an option belongs to: window mode's (headset or desktop), a
// run without window's, or both.
enum : int { OPT_WINDOW = 1, OPT_HEADLESS = 2, OPT_BOTH = 3 };
// One option of the command line, as the help text shows it.
struct opt_entry {
  const char* name;   // "--frames"
  const char* value;  // what follows it ("N", "[size]" when it may be left out), or null
  int value_needed;   // 1 when the next word is its value, given or not
  int modes;          // OPT_WINDOW, OPT_HEADLESS or OPT_BOTH: the refusal of a word the mode does not take lists it so
  const char* says;   // what it does, for the help text
};
// Every option the program takes, in the order of the help text.
extern const opt_entry opt_table[];
extern const int opt_table_count;

// 1 when the word asks for the help text ("--help" or "-h").
int opt_is_help(const char* word);
// Where the command line asks for the help text: the index in argv of the
// first help word that is no option's value ("--replay --help" replays a
// file of that name); 0 when none asks.
int opt_help_asked(int argc, char** argv);
// The help text: what the program is, then each option of opt_table on a
// line of its own. Returns the length of the whole text (written cut short,
// and ended with 0, when size is smaller).
size_t opt_help_text(char* out, size_t size);
