// Script commands that bring objects into play from set-up entries (at a
// start time, or a whole list) and release objects by key, telling the other
// cabinet through link messages.
#include "guest/object_scripts/object_scripts.h"
#include "guest/program_addresses.h"

using namespace object_scripts;

namespace {

constexpr u32 kEncode11 = 0x800AB8CCu, kEncode12 = 0x800AB920u, kEncode13 = 0x800ABA8Cu;
using prog::kSetupLinked;
using prog::kSetupLocal;
using prog::kRemoveByOwner;

bool waits_for_start(u32 b, u32 w0) { return g::rds16(b + in_block(OBJ_AGE)) < s16(u16(w0 >> 16)); }

// Queues message 0x13 for a key with the block at `block`; false on a
// refused message (in `refused`) or an unwind (return value).
[[nodiscard]] bool announce_13(u32 b, u32 block, u32 key, u32 site, bool& refused) {
  g::wr16(block, g::rd16(b + in_block(OBJ_BOUND_ID)));
  g::wr32(block + 4, key);
  g::charge(5);
  if (!gx::call4(kLinkQueue, site, kEncode13, block, 0, 0x01000020u)) return false;
  refused = g::rs(g::V0) < 0;
  g::charge(2);
  return true;
}

// Starts or resumes a list walk: the waiting bit marks a walk in progress,
// body +92 counts the elements done.
void start_walk(u32 b) {
  const u32 w = g::rd32(b + in_block(OBJ_STATE_FLAGS));
  g::charge(3);
  if (!(w & OBJF_WAITING)) {
    g::wr32(b + in_block(OBJ_STATE_FLAGS), w | OBJF_WAITING);
    g::wr32(b + 92, 0);
    g::charge(4);
  } else {
    gx::skips(4);  // a new walk's start
  }
}
void end_walk(u32 b) {
  g::wr32(b + in_block(OBJ_STATE_FLAGS), g::rd32(b + in_block(OBJ_STATE_FLAGS)) & ~OBJF_WAITING);
  advance(b, 8);
  g::charge(7);
}

}  // namespace

// The calls' places below are laid out from the estimates, word after word.

// Create with side choice at a start time.
GUEST_ROUTINE(800B9A64, 800B9B88) {
  gx::frame fr(56, 52);
  const u32 b = g::r(g::A0);
  // The split between the steps is an estimate: no addresses inside; the
  // frame's 7 words before the first step, 9 before each return.
  g::charge(7);
  g::pc(0x800B9A80u);
  const u32 at = cmd(b), w0 = g::rd32(at);
  g::wr32(b + in_block(OBJ_SCRIPT_CONT), at);
  g::charge(12);
  if (waits_for_start(b, w0)) {
    gx::skips(44);  // steps 3 to 8
    g::charge(9);
    fr.pop();
    g::ret();
    return;
  }
  g::charge(5);
  if (!is_shared(g::rd32(b + in_block(OBJ_STATE_FLAGS)))) {
    advance(b, 8);
    g::charge(3);
    gx::skips(36);  // steps 4 to 8
    g::charge(9);
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(3);  // the unshared object's advance
  const u32 bit9 = (w0 >> 9) & 1u;
  u32 side = 0;
  if (g::rds32(prog::kLinkTimeout) > 0) side = g::rd32(prog::kSide) == 0 ? bit9 : 1u - bit9;
  const u32 p = u32(s32(w0) >> 8);
  const u32 w1 = g::rd32(at + 4);
  const u32 block = fr.sp() + 16;
  g::wr16(block, g::rd16(b + in_block(OBJ_BOUND_ID)));
  g::wr32(block + 4, w1);
  g::wr32(block + 8, p);
  g::charge(18);
  if (!gx::call4(kLinkQueue, 0x800B9B28u, side ? kEncode11 : kEncode12, block, 0, 0x01000020u)) return;
  g::charge(2);
  if (g::rs(g::V0) < 0) {
    gx::skips(10);  // steps 7 and 8
    g::charge(9);
    fr.pop();
    g::ret();
    return;
  }
  if (!gx::call4(kSetupLinked, 0x800B9B48u, u32(s32(g::rds16(b + in_block(OBJ_BOUND_ID)))), w1, p, side)) return;
  advance(b, 8);
  g::charge(4 + 9);
  fr.pop();
  g::ret();
}

// Create at a start time.
GUEST_ROUTINE(800B9B8C, 800B9C48) {
  gx::frame fr(40, 36);
  const u32 b = g::r(g::A0);
  // The split between the steps is an estimate: no addresses inside; the
  // frame's 4 words before the first step, 6 before each return.
  g::charge(4);
  g::pc(0x800B9B9Cu);
  const u32 at = cmd(b), w0 = g::rd32(at);
  g::wr32(b + in_block(OBJ_SCRIPT_CONT), at);
  g::charge(10);
  if (waits_for_start(b, w0)) {
    gx::skips(26);  // steps 3 to 5
    g::charge(6);
    fr.pop();
    g::ret();
    return;
  }
  const u32 w1 = g::rd32(at + 4);
  g::charge(5);
  if (is_shared(g::rd32(b + in_block(OBJ_STATE_FLAGS)))) {
    bool refused = false;
    if (!announce_13(b, fr.sp() + 16, w1, 0x800B9BFCu, refused)) return;
    if (refused) {
      gx::skips(8);  // steps 4 and 5
      g::charge(6);
      fr.pop();
      g::ret();
      return;
    }
  } else {
    gx::skips(13);  // the message's queueing
  }
  if (!gx::call2(kSetupLocal, 0x800B9C14u, u32(s32(g::rds16(b + in_block(OBJ_BOUND_ID)))), w1)) return;
  advance(b, 8);
  g::charge(4 + 6);
  fr.pop();
  g::ret();
}

// Create every entry of a list, resuming where a refused message stopped.
GUEST_ROUTINE(800B9C4C, 800B9D84) {
  gx::frame fr(48, 44);
  const u32 b = g::r(g::A0);
  // The split between the steps is an estimate: no addresses inside; the
  // frame's 4 words before the first step, 18 before each return. A pass of
  // the walk is 32 words: the element's load and test (6), the shared test
  // (5), the message (13), the set-up's call (4) and the count's step (4).
  g::charge(4);
  g::pc(0x800B9C5Cu);
  g::wr32(b + in_block(OBJ_SCRIPT_CONT), cmd(b) + 8);
  g::charge(6);
  start_walk(b);
  const u32 list = g::rd32(cmd(b) + 4);
  g::charge(3);
  if (list != 0xFFFFFFFFu) {
    for (;;) {
      const u32 e = g::rd32(list + 4u * g::rd32(b + 92));
      g::charge(6);
      if (e == 0xFFFFFFFFu) {
        gx::skips(26);  // the rest of the pass
        break;
      }
      g::charge(5);
      if (is_shared(g::rd32(b + in_block(OBJ_STATE_FLAGS)))) {
        bool refused = false;
        if (!announce_13(b, fr.sp() + 16, e, 0x800B9CECu, refused)) return;
        if (refused) {
          gx::skips(15);  // the pass's set-up and count (8), step 5 (7)
          g::charge(18);
          fr.pop();
          g::ret();
          return;
        }
      } else {
        gx::skips(13);  // the message's queueing
      }
      if (!gx::call2(kSetupLocal, 0x800B9D04u, u32(s32(g::rds16(b + in_block(OBJ_BOUND_ID)))), e)) return;
      g::wr32(b + 92, g::rd32(b + 92) + 1);
      gx::loop_pass(4, 32);
    }
  } else {
    gx::skips(32);  // the walk's pass
  }
  end_walk(b);
  g::charge(18);
  fr.pop();
  g::ret();
}

// Release every live object of a key list (objects made by the set-up).
GUEST_ROUTINE(800B9D88, 800B9F24) {
  gx::frame fr(40, 36);
  const u32 b = g::r(g::A0);
  // The split between the steps is an estimate: no addresses inside; the
  // frame's 4 words before the first step, 20 before each return. A pass of
  // the walk is 55 words: the key's load and test (6), the lookup (3) and
  // its test (3), the found body's address and bit 4's test (14), the two
  // shared tests (14), the message (8), the removal's call (3) and the
  // count's step (4).
  g::charge(4);
  g::pc(0x800B9D98u);
  g::wr32(b + in_block(OBJ_SCRIPT_CONT), cmd(b) + 8);
  g::charge(6);
  start_walk(b);
  const u32 list = g::rd32(cmd(b) + 4);
  g::charge(3);
  if (list != 0xFFFFFFFFu) {
    for (;;) {
      const u32 k = g::rd32(list + 4u * g::rd32(b + 92));
      g::charge(6);
      if (k == 0xFFFFFFFFu) {
        gx::skips(49);  // the rest of the pass
        break;
      }
      if (!gx::call1(kFindByKey, 0x800B9DF4u, k)) return;
      const s16 i = s16(g::r(g::V0));
      g::charge(3);
      if (i >= 0) {
        const u32 f = body_of(i);
        g::charge(14);
        if (g::rd32(f + in_block(OBJ_STATE_FLAGS)) & 0x10u) {
          g::charge(14);
          if (is_shared(g::rd32(b + in_block(OBJ_STATE_FLAGS))) && !is_shared(g::rd32(f + in_block(OBJ_STATE_FLAGS)))) {
            if (!gx::call4(kLinkQueue, 0x800B9E88u, kEncodeRemove, f, 0, 4)) return;
            g::charge(2);
            if (g::rs(g::V0) < 0) {
              gx::skips(14);  // the pass's removal and count (7), step 4 (7)
              g::charge(20);
              fr.pop();
              g::ret();
              return;
            }
          } else {
            gx::skips(8);  // the message
          }
          if (!gx::call1(kRemoveByOwner, 0x800B9E9Cu, f)) return;
        } else {
          gx::skips(25);  // steps 3.3 and 3.4
        }
      } else {
        gx::skips(39);  // steps 3.2 to 3.4
      }
      g::wr32(b + 92, g::rd32(b + 92) + 1);
      gx::loop_pass(4, 55);
    }
  } else {
    gx::skips(55);  // the walk's pass
  }
  end_walk(b);
  g::charge(20);
  fr.pop();
  g::ret();
}
