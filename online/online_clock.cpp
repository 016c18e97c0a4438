// The online layer's clocks, from the network's millisecond tick (the
// network client's own clock, so that both keep one time), SDL's
// performance counters and the system's wall clock.
#include <SDL.h>

#include <ctime>

#include "net/clock.h"
#include "online/online_clock.h"

namespace {
const u32* fake_ms;
const s64* fake_t48;
const s64* fake_wall;
}  // namespace

u32 online_ms() { return fake_ms ? *fake_ms : net_ticks(); }

s64 online_t48() {
  if (fake_t48) return *fake_t48;
  const u64 c = SDL_GetPerformanceCounter();
  const u64 f = SDL_GetPerformanceFrequency();
  return s64((c / f) * 48000u + ((c % f) * 48000u) / f);
}

u64 online_perf() { return SDL_GetPerformanceCounter(); }
u64 online_perf_freq() { return SDL_GetPerformanceFrequency(); }

void online_clock_override(const u32* ms, const s64* t48) {
  fake_ms = ms;
  fake_t48 = t48;
}

s64 online_wall_seconds() { return fake_wall ? *fake_wall : s64(std::time(nullptr)); }

void online_wall_override(const s64* seconds) { fake_wall = seconds; }
