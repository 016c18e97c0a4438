// The online layer's clocks: the 32-bit millisecond tick of the network's
// clock (net_ticks: the platform's unless a test put its own in; wrapping
// differences) and the 48 kHz sample timeline taken from the
// performance counter that voice chat places microphone and loudspeaker on.
// Tests replace both with values they step themselves.
#pragma once
#include "core/types.h"

u32 online_ms();
s64 online_t48();
// Performance-counter ticks and their frequency (cost measurements).
u64 online_perf();
u64 online_perf_freq();
// Tests: read the clocks from these variables instead (null: the network's
// millisecond tick and the real sample timeline).
void online_clock_override(const u32* ms, const s64* t48);
// Seconds since 1970 (the age of a remembered room); a test may read it from
// its own variable instead (null: the system clock).
s64 online_wall_seconds();
void online_wall_override(const s64* seconds);
