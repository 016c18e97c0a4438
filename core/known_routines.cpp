// STUB: replaced by the table of the guest program's routine starts.
#include "core/registry.h"
const kq_known_routine kq_known_routines[] = {{0xBFC00000u, 0}};
const u32 kq_known_count = 1;
