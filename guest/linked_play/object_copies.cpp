// Link messages 0x41-0x46: single fields of an object copied to the other
// cabinet (a 24-bit value, two state words and four state bytes, the linked
// object's id, one word of the word array) and requests that make the other
// cabinet run a routine of the shared routine table.
#include "core/log.h"
#include "core/registry.h"
#include "guest/linked_play/linked_play.h"

using namespace linked_play;

namespace {

// Decoder frame of the object messages: the id lookup, `apply` on the
// found data block, v0 = the end of the `n` operands. The frame, the lookup
// and the return take 17 of the range's `words`; `apply` on the found
// object takes the rest (an estimate: no addresses inside these decoders are
// known), the record's address among them.
constexpr int kFrameWords = 17;
template <class F>
void decode_object(u32 n, u32 at, int words, F apply) {
  g::pc(at);
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, n)) {
    gx::skips(words - 2);  // the whole decoder but the return the call counts
    return give(kInEnd);
  }
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  g::r(g::S0, a0);
  g::charge(4);
  if (!gx::call_args(kFindIndex, at + 4 * (4 + 2), 2, u32(reader{a0}.sh()))) return;  // after its moves
  const s32 i = found_index();
  g::charge(3);
  if (i >= 0) {
    apply(pool_block(i), g::r(g::S0));
  } else {
    gx::skips(words - kFrameWords);  // the found object's part
  }
  g::r(g::V0, g::r(g::S0) + n);
  fr.restore(g::S0, 16);
  g::charge(4);
  fr.pop();
  g::ret();
}

// Runs routine `n` of the shared routine table (a call through a
// register). The number comes from the other cabinet: a table word that is
// no routine of the program is not called. `site` is the jalr's address,
// after the table's read.
bool run_shared(u32 n, u32 site) {
  const u32 target = g::rd32(kSharedRoutines + 4u * n);
  g::charge(4);
  if (!kq_is_known_start(target & ~1u)) {
    vdl_log("[LINK] routine request %d: no routine at 0x%08X, ignored\n", s32(n), target);
    gx::skips(2);  // the call's jalr pair
    return true;
  }
  g::pc(site);
  return g::call_ptr(target);
}

}  // namespace

// Encoder of 0x41: object id, low 24 bits of word +220.
GUEST_ROUTINE(800AEFBC, 800AF000) {
  g::pc(0x800AEFBCu);
  const u32 blk = g::r(g::A1);
  writer out{g::r(g::A0)};
  out.b(0x41);
  out.h(g::rd16(blk + in_block(REC_ID)));
  out.w24(g::rd32(blk + in_block(OBJ_ALT_HEIGHT)));
  g::charge(16);
  give(out.p);
}

// Decoder of 0x41: a remote object's value, sign-extended from bit 23 (the
// OR of bits 24-31 taken as 2 words, the store as 1).
GUEST_ROUTINE(800AF004, 800AF0D0) {
  decode_object(5, 0x800AF004u, 52, [](u32 blk, u32 a0) {
    reader in{a0 + 2};
    const s32 v = in.s24();
    g::charge(32);
    if (v < 0) {
      g::charge(2);
    } else {
      gx::skips(2);  // the OR of bits 24-31
    }
    if (g::rd32(blk) & 0x80000000u) {
      g::wr32(blk + in_block(OBJ_ALT_HEIGHT), u32(v));
      g::charge(1);
    } else {
      gx::skips(1);  // the store
    }
  });
}

// Encoder of 0x42: routine number.
GUEST_ROUTINE(800AF0D4, 800AF0F8) {
  g::pc(0x800AF0D4u);
  writer out{g::r(g::A0)};
  out.b(0x42);
  out.h(g::rd16(g::r(g::A1)));
  g::charge(8);
  give(out.p);
}

// Decoder of 0x42: runs routine N of the shared table with no argument of
// its own (a0 still at the operand).
GUEST_ROUTINE(800AF0FC, 800AF14C) {
  g::pc(0x800AF0FCu);
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 2)) {
    gx::skips(19);  // the whole decoder but the return the call counts
    return give(kInEnd);
  }
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  g::r(g::S0, a0);
  g::charge(9);  // the split with the table's read is an estimate
  if (!run_shared(u32(reader{a0}.sh()), 0x800AF0FCu + 4 * (9 + 4))) return;
  g::r(g::V0, g::r(g::S0) + 2);
  fr.restore(g::S0, 16);
  g::charge(4);
  fr.pop();
  g::ret();
}

// Encoder of 0x43: routine number and argument.
GUEST_ROUTINE(800AF150, 800AF18C) {
  g::pc(0x800AF150u);
  const u32 a1 = g::r(g::A1);
  writer out{g::r(g::A0)};
  out.b(0x43);
  out.h(g::rd16(a1));
  out.h(g::rd16(a1 + 2));
  g::charge(14);
  give(out.p);
}

// Decoder of 0x43: runs routine N with a0 = the argument.
GUEST_ROUTINE(800AF190, 800AF1FC) {
  g::pc(0x800AF190u);
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 4)) {
    gx::skips(26);  // the whole decoder but the return the call counts
    return give(kInEnd);
  }
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  g::r(g::S0, a0);
  reader in{a0};
  const u32 n = u32(in.sh());
  g::r(g::A0, u32(in.sh()));
  g::charge(16);  // the split with the table's read is an estimate
  if (!run_shared(n, 0x800AF190u + 4 * (16 + 4))) return;
  g::r(g::V0, g::r(g::S0) + 4);
  fr.restore(g::S0, 16);
  g::charge(4);
  fr.pop();
  g::ret();
}

// Encoder of 0x44: object id, state words +244 and +248, bytes +252-+255.
GUEST_ROUTINE(800AF200, 800AF2A4) { encode_state_slots({.opcode = 0x44, .first = 0x800AF200u, .last = 0x800AF2A4u}); }

// Decoder of 0x44: the state fields of any found object.
GUEST_ROUTINE(800AF2A8, 800AF3D4) {
  decode_object(14, 0x800AF2A8u, 76, [](u32 blk, u32 a0) { decode_state_slots(blk, a0, 76 - kFrameWords); });
}

// Encoder of 0x45: object id, linked object's id.
GUEST_ROUTINE(800AF3D8, 800AF414) {
  g::pc(0x800AF3D8u);
  const u32 blk = g::r(g::A1);
  writer out{g::r(g::A0)};
  out.b(0x45);
  out.h(g::rd16(blk + in_block(REC_ID)));
  out.h(g::rd16(blk + in_block(OBJ_BOUND_ID)));
  g::charge(14);
  give(out.p);
}

// Decoder of 0x45: the linked object's id, without a pool index.
GUEST_ROUTINE(800AF418, 800AF4BC) {
  decode_object(4, 0x800AF418u, 42, [](u32 blk, u32 a0) {
    g::wr16(blk + in_block(OBJ_BOUND_INDEX), 0xFFFF);
    g::wr16(blk + in_block(OBJ_BOUND_ID), u16(reader{a0 + 2}.h()));
    g::charge(42 - kFrameWords);
  });
}

// Encoder of 0x46: object id, slot, value.
GUEST_ROUTINE(800AF4C0, 800AF518) {
  g::pc(0x800AF4C0u);
  const u32 a1 = g::r(g::A1);
  writer out{g::r(g::A0)};
  out.b(0x46);
  out.h(g::rd16(a1));
  out.b(g::rd8(a1 + 2));
  out.w(g::rd32(a1 + 4));
  g::charge(21);
  give(out.p);
}

// Decoder of 0x46: one word of the word array. The slot comes from the
// other cabinet: slots past the array's 16 words are not written (the
// store taken as 1 word).
GUEST_ROUTINE(800AF51C, 800AF5E8) {
  decode_object(7, 0x800AF51Cu, 52, [](u32 blk, u32 a0) {
    reader in{a0 + 2};
    const u32 slot = in.b();
    const u32 v = in.w();
    g::charge(52 - kFrameWords - 1);
    if (slot < kWordSlots) {
      g::wr32(blk + in_block(OBJ_SCRIPT_REGS) + 4 * slot, v);
      g::charge(1);
    } else {
      gx::skips(1);  // the store
    }
  });
}
