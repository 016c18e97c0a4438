// Link messages 0x4D-0x54 of the state transfer at the start of linked
// play: each of this cabinet's own objects is re-created on the other
// cabinet from the same descriptor with a few of its fields, and three
// game-state blocks are copied across and applied.
#include "guest/linked_play/linked_play.h"

using namespace linked_play;

namespace {

void put24(writer& out, u32 blk) {
  out.b(g::rd16(blk + in_block(OBJ_ALT_HEIGHT)));  // bits 23-16: low byte of the halfword
  out.b(g::rd32(blk + in_block(OBJ_ALT_HEIGHT)) >> 8);
  out.b(g::rd32(blk + in_block(OBJ_ALT_HEIGHT)));
}

// Encoder of a fixed block: opcode and `n` bytes from `from`. The split
// between the steps is an estimate: the opcode's store and the copy's
// pointers and count taken as 7 words.
void encode_block(u32 op, u32 from, u32 n) {
  writer out{g::r(g::A0)};
  out.b(op);
  g::charge(7);
  for (u32 k = 0; k < n; ++k) {
    out.b(g::rd8(from + k));
    gx::counted_pass(k, n, 5);
  }
  give(out.p);
}

// Decoder of a fixed block; then `apply` (0 for none). Operands cut off by
// the end of the incoming stream are not applied.
// The split between the steps is an estimate: the copy's pointers and count
// taken as 4 words, the frame's 4 more where a call follows.
void decode_block(u32 to, u32 n, u32 apply, u32 at) {
  g::pc(at);
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, n)) {
    gx::skips(apply != 0 ? 19 : 9);  // the whole decoder but the return the call counts
    return give(kInEnd);
  }
  // The frame's sp move with ra and s0 kept where a call follows; the
  // copy's destination and count.
  g::charge(apply != 0 ? 4 + 4 : 4);
  for (u32 k = 0; k < n; ++k) {
    g::wr8(to + k, g::rd8(a0 + k));
    gx::counted_pass(k, n, 5);
  }
  if (apply == 0) return give(a0 + n);
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  g::r(g::S0, a0 + n);
  // The call stands where the estimate lays it: after the copy's pass.
  if (!g::call(apply, at + 4 * (4 + 4 + 5))) return;  // applies the block's fields
  g::r(g::V0, g::r(g::S0));
  fr.restore(g::S0, 16);
  g::charge(4);
  fr.pop();
  g::ret();
}

// The object decoders' frame: `read` takes the operands and makes the
// creation call (returning false on an unwind), `write` fills the new
// object's block; v0 = the end of the `n` operands. The decoder's `words`:
// the frame, the descriptor's call, the index's test and the return 18, the
// operands' reads `reads` (all of them before the descriptor's call), the
// creation's call with its `moves` argument moves, and `written` for the new
// object's block (its address among them). The split between the steps is
// an estimate: no addresses inside these decoders are known, and the calls
// stand where the estimate lays them: `create` is handed its call's site,
// `write` the address where its words begin.
template <class Create, class Write>
void decode_object(u32 n, u32 at, int words, int reads, int moves, int written, Create create, Write write) {
  g::pc(at);
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, n)) {
    gx::skips(words - 2);  // the whole decoder but the return the call counts
    return give(kInEnd);
  }
  gx::frame fr(32, 28);
  fr.keep(g::S0, 24);
  g::r(g::S0, a0);
  g::charge(4 + reads);
  const u32 descriptor_site = at + 4 * u32(4 + reads + 2);
  if (!gx::call_args(kDescriptorOf, descriptor_site, 2, u32(reader{a0}.sh()))) return;  // descriptor
  const u32 desc = g::r(g::V0);
  const u32 create_site = descriptor_site + 8 + 4 * u32(moves);
  if (!create(desc, g::r(g::S0), create_site)) return;
  const s32 i = s16(u16(g::r(g::V0)));
  g::charge(4);
  if (object_pool::in_pool(i)) {
    if (!write(pool_block(i), g::r(g::S0), create_site + 8 + 4 * 4)) return;
  } else {
    gx::skips(written);  // the new object's block
  }
  g::r(g::V0, g::r(g::S0) + n);
  fr.restore(g::S0, 24);
  g::charge(4);
  fr.pop();
  g::ret();
}

}  // namespace

// Encoder of 0x4D: id, state words +244 and +248, bytes +252-+255.
GUEST_ROUTINE(800AFAD8, 800AFB74) { encode_state_slots({.opcode = 0x4D, .first = 0x800AFAD8u, .last = 0x800AFB74u}); }

// Decoder of 0x4D: creates the object unless recently created.
GUEST_ROUTINE(800AFB78, 800AFCD8) {
  decode_object(
      14, 0x800AFB78u, 89, 38, 1, 30,
      [](u32 desc, u32, u32 site) { return gx::call_args(kKeyedCreate, site, 1, desc); },
      [](u32 blk, u32 a0, u32) {
        decode_state_slots(blk, a0, 30);
        return true;
      });
}

// Encoder of 0x4E.
GUEST_ROUTINE(800AFCDC, 800AFDB4) {
  g::pc(0x800AFCDCu);
  const u32 blk = g::r(g::A1);
  writer out{g::r(g::A0)};
  out.b(0x4E);
  out.h(g::rd16(blk + in_block(REC_ID)));
  out.h(g::rd16(blk + in_block(OBJ_BOUND_ID)));
  out.h(g::rd16(blk + in_block(OBJ_ANNOUNCE)));
  out.h(g::rd16(blk + in_block(OBJ_PARENT_ID)));
  out.b(g::rd8(blk + in_block(OBJ_PARENT_PART_NO) + 1));
  out.b(g::rd8(blk + (in_block(OBJ_DRAW_FLAGS) + 1)) & 3);
  put24(out, blk);
  out.h(g::rd16(blk + in_block(OBJ_TURN)));
  out.h(g::rd16(blk + in_block(OBJ_TARGET_ID)));
  g::charge(53);
  give(out.p);
}

// Decoder of 0x4E: creates a linked object unless one has the descriptor.
GUEST_ROUTINE(800AFDB8, 800AFF5C) {
  decode_object(
      17, 0x800AFDB8u, 106, 53, 4, 8 + 5 + 16,
      [](u32 desc, u32 a0, u32 site) {
        reader in{a0 + 2};
        const u32 linked = u32(in.sh());
        const u32 mode = g::rd8(a0 + 9);
        return gx::call_args(kSetupLinked, site, 4, linked, desc, mode, 1);
      },
      [](u32 blk, u32 a0, u32 from) {
        reader in{a0 + 4};
        g::wr16(blk + in_block(OBJ_ANNOUNCE), u16(in.h()));
        const u32 bound = u32(in.sh()), binding = in.b();
        g::charge(8);
        if (!gx::call_args(kBindById, from + 4 * (8 + 3), 3, blk, bound, binding)) return false;
        reader rest{g::r(g::S0) + 10};
        g::wr32(blk + in_block(OBJ_ALT_HEIGHT), u32(rest.s24()));
        g::wr16(blk + in_block(OBJ_TURN), u16(rest.h()));
        g::wr16(blk + in_block(OBJ_TARGET_ID), u16(rest.h()));
        g::charge(16);
        return true;
      });
}

// Encoder of 0x4F/0x50, bytes 0-12; runs on into the last three bytes.
namespace {
// Bytes 13-15 of the message at a0; the end of the message, the result.
u32 encode_tail(u32 a0, u32 blk) {
  writer out{a0 + 13};
  out.b(g::rd32(blk + in_block(OBJ_ALT_HEIGHT)));
  out.h(g::rd16(blk + in_block(OBJ_TARGET_ID)));
  return a0 + 16;
}
}  // namespace

GUEST_ROUTINE(800AFF60, 800B0004) {
  g::pc(0x800AFF60u);
  const u32 a0 = g::r(g::A0), blk = g::r(g::A1);
  writer out{a0};
  out.b((g::rd32(blk) & 0x00200000u) ? 0x50 : 0x4F);
  out.h(g::rd16(blk + in_block(REC_ID)));
  out.h(g::rd16(blk + in_block(OBJ_PARTNER_ID)));
  out.h(g::rd16(blk + in_block(OBJ_ANNOUNCE)));
  out.h(g::rd16(blk + in_block(OBJ_PARENT_ID)));
  out.b(g::rd8(blk + in_block(OBJ_PARENT_PART_NO) + 1));
  out.b(0);
  out.b(g::rd16(blk + in_block(OBJ_ALT_HEIGHT)));
  out.b(g::rd32(blk + in_block(OBJ_ALT_HEIGHT)) >> 8);
  g::charge(42);
  const u32 end = encode_tail(a0, blk);
  // The 10 words it runs on into, up to the decoder: the loads and stores,
  // the result and the return with its delay slot, which the call that
  // entered it charges.
  g::charge(8);
  give(end);
}

// The last three bytes of 0x4F/0x50 (a0 = the message's start).
GUEST_ROUTINE(800B0008, 800B002C) {
  g::pc(0x800B0008u);
  const u32 end = encode_tail(g::r(g::A0), g::r(g::A1));
  gx::exit_stretch(0x800B0008u, 0x800B002Cu);
  give(end);
}

// Decoder of 0x4F/0x50: always creates a new object, from whatever the id
// lookup answers, its 0 for an id without a block included. The copy's key
// word (the descriptor) is then what makes the transfer's later 0x51s for
// ids of the same descriptor create nothing: without the copy the first of
// them makes a local object of that key, and for the key 0 its script
// starts at address 0 and runs the words there as commands.
GUEST_ROUTINE(800B0030, 800B01C8) {
  decode_object(
      15, 0x800B0030u, 103, 53, 3, 10 + 5 + 12,
      [](u32 desc, u32 a0, u32 site) {
        const u32 which = (g::rd8(a0 - 1) - 0x4F) & 0xFF;
        return gx::call_args(kCreateCopy, site, 3, desc, g::rd8(a0 + 9), which);
      },
      [](u32 blk, u32 a0, u32 from) {
        reader in{a0 + 2};
        g::wr16(blk + in_block(OBJ_PARTNER_ID), u16(in.h()));
        g::wr16(blk + in_block(OBJ_PARTNER_SPARE), 0);
        g::wr16(blk + in_block(OBJ_ANNOUNCE), u16(in.h()));
        const u32 bound = u32(in.sh()), binding = in.b();
        g::charge(10);
        if (!gx::call_args(kBindById, from + 4 * (10 + 3), 3, blk, bound, binding)) return false;
        reader rest{g::r(g::S0) + 10};
        g::wr32(blk + in_block(OBJ_ALT_HEIGHT), u32(rest.s24()));
        g::wr16(blk + in_block(OBJ_TARGET_ID), u16(rest.h()));
        g::charge(12);
        return true;
      });
}

// Encoder of 0x51: the object id.
GUEST_ROUTINE(800B01CC, 800B01F0) {
  g::pc(0x800B01CCu);
  writer out{g::r(g::A0)};
  out.b(0x51);
  out.h(g::rd16(g::r(g::A1) + in_block(REC_ID)));
  g::charge(8);
  give(out.p);
}

// Decoder of 0x51: creates a plain object unless one has the descriptor.
// It runs straight to the next routine: the creation's result is not used,
// so there is no index to test.
GUEST_ROUTINE(800B01F4, 800B0244) {
  g::pc(0x800B01F4u);
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 2)) return give(kInEnd);
  gx::frame fr(32, 28);
  fr.keep(g::S0, 24);
  g::r(g::S0, a0);
  g::r(g::A0, u32(reader{a0}.sh()));
  gx::stretch(0x800B01F4u, 0x800B0210u);  // the frame, s0 and the object id
  if (!g::call(kDescriptorOf, 0x800B0214u)) return;
  g::r(g::A0, 0xFFFFFFFFu);
  g::r(g::A1, g::r(g::V0));
  gx::stretch(0x800B021Cu, 0x800B0224u);
  if (!g::call(kSetupLocal, 0x800B0228u)) return;
  g::r(g::V0, g::r(g::S0) + 2);
  fr.restore(g::S0, 24);
  gx::exit_stretch(0x800B0230u, 0x800B0244u);
  fr.pop();
  g::ret();
}

GUEST_ROUTINE(800B0248, 800B027C) { encode_block(0x52, kStateBlock52, 32); }
GUEST_ROUTINE(800B0280, 800B02A8) { decode_block(kStateBlock52, 32, 0, 0x800B0280u); }
GUEST_ROUTINE(800B02AC, 800B02E0) { encode_block(0x53, kStateBlock53, 52); }
GUEST_ROUTINE(800B02E4, 800B0334) { decode_block(kStateBlock53, 52, kAfterGameBlock, 0x800B02E4u); }
GUEST_ROUTINE(800B0338, 800B036C) { encode_block(0x54, kStateBlock54, 60); }
GUEST_ROUTINE(800B0370, 800B03C0) { decode_block(kStateBlock54, 60, kAfterViewBlock, 0x800B0370u); }
