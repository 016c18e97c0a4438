// Time for the online code: the 32-bit millisecond tick of the platform (all
// differences taken modulo 2^32), the wall clock for chat stamps and seeds,
// and a short sleep. Tests put their own clock in so that no timeout needs
// real waiting.
#pragma once
#include "core/types.h"

u32 net_ticks();
// Seconds since the epoch.
s64 net_wall_seconds();
void net_sleep_ms(u32 ms);

struct net_clock_fns {
  u32 (*ticks)();
  s64 (*wall)();
  void (*sleep)(u32 ms);
};
// Replaces the clock; null (or a null member) restores the platform's.
void net_set_clock(const net_clock_fns* fns);
// 1 while the platform's tick is in force: only then does a time the system
// measured (a datagram's wait for its receive) hold against net_ticks().
int net_clock_is_platform();

// a is at or after b on the wrapping tick scale.
inline int net_time_reached(u32 a, u32 b) { return s32(a - b) >= 0; }
