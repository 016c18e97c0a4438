// Every call a family's tests see is held to the call sites the program's
// descriptions give (guest/testing/call_sites.h): where the descriptions
// give the sites from which a routine calls another, each call it makes of
// that routine comes from one of them (or from a site they give for a call
// without naming what it calls), and a call from a site the descriptions
// give goes to the routine they name there. The charge check hands each call
// it sees here (guest/testing/charge_check.h), with the site of its jal (the
// callee's return address less 8). Kept in guest/testing/call_site_check.cpp
// (a change to it rebuilds no test).
#pragma once
#include <string>

#include "core/types.h"

namespace call_site_check {

// Calls held against the table since the program started, and those of
// them made from a site the table does not give them.
extern u64 compared, wrong;

// A call of `callee` by the routine `caller` (its start; `range` the start
// of the range it is held to, where it was entered at an entry the ranges
// give as a routine of its own) from the jal at `site`: empty where the
// table holds it or says nothing of it, else what is wrong.
std::string seen(u32 caller, u32 range, u32 callee, u32 site);

}  // namespace call_site_check
