// The online code's clock: the window library's millisecond tick unless a
// test has put its own in.
#include "net/clock.h"

#include <SDL.h>

#include <ctime>

static net_clock_fns fake;

u32 net_ticks() { return fake.ticks ? fake.ticks() : u32(SDL_GetTicks()); }

s64 net_wall_seconds() { return fake.wall ? fake.wall() : s64(std::time(nullptr)); }

void net_sleep_ms(u32 ms) {
  if (fake.sleep)
    fake.sleep(ms);
  else
    SDL_Delay(ms);
}

int net_clock_is_platform() { return fake.ticks ? 0 : 1; }

void net_set_clock(const net_clock_fns* fns) {
  if (fns)
    fake = *fns;
  else
    fake = net_clock_fns{};
}
