// The registers the calling convention keeps for a caller: s0-s7, fp, sp and
// gp come back from every call of a written routine as they went in. While
// the check is armed, each entry of a routine takes the kept registers at
// the entry and compares them at the exit, when the routine returned to its
// caller by a return of its own (an unwind or a long jump that began below
// it is none, whether it ends at its caller or further out: what it leaves
// is its maker's concern). The entries whose design hands a caller other
// values in some of them are listed in kept_registers.cpp with the registers
// they leave changed.
//
// A register restored from the wrong slot of a frame shows only where the
// registers that share the frame held different values at the entry: the
// fixture's arm gives each kept register a value of its own before a case
// sets what it needs, and the hostile-state runs draw them at random.
#pragma once
#include <string>
#include <vector>

#include "core/types.h"

namespace kept_registers {

// Checks every entry from here on, around the registry's entry wrap (the
// charge check's, in the guest fixture). With `seeded`, gives s0-s7, fp and
// gp the values of seed(). What an earlier row of a case left is reported
// first.
void arm(bool seeded);
// Reports what is left and stops checking.
void disarm();
// s0-s7, fp and gp set to distinct values, far from any address, count or
// float a routine works with.
void seed();
// Told by a stub that its return went past its own caller, to the
// shadow-stack entry `target`: the routines it passes through and the one
// whose caller it reaches made no return of their own.
void unwinding(int target);
// The faults seen since arm() or the last take(), handed over and cleared:
// one line for each entry that came back with a kept register changed.
std::vector<std::string> take();
// The registers an entry may leave changed (bits in the order s0-s7, fp,
// sp, gp), 0 for any entry not listed.
u32 exempt_of(u32 entry);

}  // namespace kept_registers
