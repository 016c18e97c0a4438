// The registry of hand-written guest routines: each registers its address
// range, its function and the interior addresses at which it may be entered.
// Beside it, the plain table of every routine start of the guest program, so
// that "not written yet" can be told from "no such address".
#pragma once
#include "core/runtime.h"

struct kq_routine {
  u32 start;
  u32 last;  // address of its last instruction
  kq_fn fn;
  const u32* entries;  // named entries, the start among them
  u32 n_entries;
};

void kq_register(const kq_routine& r);
// Replaces whatever accepts entry at `addr` (tests' stubs); null removes it.
void kq_override(u32 addr, kq_fn fn);
void kq_overrides_clear();
// The registered routine whose range holds `addr`, or null.
const kq_routine* kq_routine_at(u32 addr);

// Every routine start that the descriptions of the guest program name, in
// ascending order, with the last address where it is known (0 otherwise).
struct kq_known_routine {
  u32 start;
  u32 last;
};
extern const kq_known_routine kq_known_routines[];
extern const u32 kq_known_count;
int kq_is_known_start(u32 addr);

u32 kq_written_count();        // registered routines
u32 kq_known_written_count();  // known routine starts that have their routine
// The i-th registered routine in address order (i < kq_written_count()), or
// null.
const kq_routine* kq_written_routine(u32 i);
void kq_log_written();  // "[VDL] guest routines written: ..." line

struct kq_registrar {
  kq_registrar(u32 start, u32 last, kq_fn fn, const u32* entries, u32 n) {
    kq_register(kq_routine{start, last, fn, entries, n});
  }
};
