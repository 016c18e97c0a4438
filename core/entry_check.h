// Test-only: a check run around every entry of a registered routine (not a
// test's override), outside the entry wrap of core/registry_hook.h, so that
// the two can be set in either order. The check runs the entry through
// kq_run_entry. Setting it empties the cache; nothing outside tests sets it.
#pragma once
#include "core/registry_hook.h"

void kq_set_entry_check(kq_entry_fn check);
// Runs the entry at `pc` as it runs without the check: through the entry
// wrap when one is set, else the routine itself.
void kq_run_entry(u32 pc);
