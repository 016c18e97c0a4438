// The system sound library's own error lines: where the window library
// plays through ALSA and the machine has no sound card, ALSA's default
// handler prints a line to the console for each step of its search for a
// device ("ALSA lib confmisc.c:855:(parse_card) cannot find card '0'", eight
// of them), before the window library gives up with an error that the
// program logs in one line of its own ("[VDL] no audio device: ...").
#pragma once

// Hands ALSA a handler that prints nothing, where the machine has the
// library (loaded here, and kept: the window library loads the same one).
// 1 when the handler is in place, 0 when there is no ALSA. Call it before
// the window library's sound starts; calling it again does nothing more.
int vdl_alsa_errors_quiet();
