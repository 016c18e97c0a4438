// The call sites the program's descriptions give, as data of their own (a
// change to them relinks the tests and rebuilds none): for each call whose
// site a description states, the address of its jal, the routine whose range
// holds it and the routine it calls (0: the description gives a call there
// without naming what it calls), in the order of the sites; a row of site 0
// for a caller and callee says that the descriptions give only some of the
// sites from which that caller calls that callee. Kept in
// guest/testing/call_sites.cpp, written from the descriptions by
// tools/call_sites/make_call_sites.py.
#pragma once
#include <cstddef>

#include "core/types.h"

namespace call_sites {

struct site {
  u32 at;
  u32 caller;
  u32 callee;
};

extern const site kSites[];
extern const size_t kSitesCount;

}  // namespace call_sites
