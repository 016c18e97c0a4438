// Maps the entry of a handler of the first family of spawned-record handlers
// to its counterpart in the second family, so that records spawned by the
// caller run the counterpart instead; any other address maps to itself.
#include "guest/spawning_attachments/spawning_attachments.h"

namespace {

struct pair {
  u32 key, value;
};
// Tested in this order; the time of a call grows with the row that matches.
constexpr pair kPairs[] = {
    {0x8008778Cu, 0x8008900Cu}, {0x80087E34u, 0x80089530u}, {0x80088180u, 0x80089A70u}, {0x800881D8u, 0x80089AC8u},
    {0x80088388u, 0x80089B58u}, {0x80088538u, 0x80089BE8u}, {0x80088208u, 0x80089AF8u}, {0x800883B8u, 0x80089B88u},
    {0x80088568u, 0x80089C18u}, {0x80088238u, 0x80089B28u}, {0x800883E8u, 0x80089BB8u}, {0x80088598u, 0x80089C48u},
};

}  // namespace

// a0 = a handler address; v0 = its counterpart, or a0.
// The twelve tests take 4 words each; the split of the other 48 words is an
// estimate: 4 for a match's load of v0, 2 for the fall-through's, 2 for the
// return, the rest lying in the other rows' bodies.
GUEST_ROUTINE(8006A6E4, 8006A860) {
  constexpr int kRange = 96, kTest = 4, kMatch = 4, kEnd = 2, kRet = 2;
  const u64 a0 = g::r64(g::A0);
  u32 at = 0x8006A6E4u;
  int run = 0;
  for (const pair& p : kPairs) {
    g::pc(at);
    // The key built in v0 and compared with the whole register.
    g::r(g::V0, p.key);
    g::charge(kTest);
    run += kTest;
    if (a0 == u64(s64(s32(p.key)))) {
      g::r(g::V0, p.value);
      g::charge(kMatch);
      gx::skips(kRange - run - kMatch - kRet);  // the later tests and the other bodies
      g::pc(0x8006A85Cu);
      g::ret();
      return;
    }
    at += 16;
  }
  g::pc(0x8006A85Cu - 4 * kEnd);  // the fall-through's words before the return
  g::r64(g::V0, a0);
  g::charge(kEnd);
  gx::skips(kRange - run - kEnd - kRet);  // the rows' bodies
  g::ret();
}
