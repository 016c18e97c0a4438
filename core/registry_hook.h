// Test-only observation of the routine registry: when set, the hook is
// called with every guest address the registry resolves to a routine for the
// first time at its cache slot (so at least once for every address that is
// entered). Nothing outside tests sets it.
#pragma once
#include "core/types.h"

extern void (*kq_resolve_hook)(u32 target);

// Test-only: when set, every entry of a registered routine (not a test's
// override) runs `wrap` with the entry pc in its place; the wrapper finds the
// routine with kq_routine_at and runs it. Setting it empties the cache.
using kq_entry_fn = void (*)(u32 pc);
void kq_set_entry_wrap(kq_entry_fn wrap);
