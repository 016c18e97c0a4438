// Test-only observation of the routine registry: when set, the hook is
// called with every guest address the registry resolves to a routine for the
// first time at its cache slot (so at least once for every address that is
// entered). Nothing outside tests sets it.
#pragma once
#include "core/types.h"

extern void (*kq_resolve_hook)(u32 target);
