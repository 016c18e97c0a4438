// Object state messages: once a frame the cabinet that drives an object
// sends its state (a short or long form chosen from the object word's bits),
// and the other cabinet copies it into its own copy of the object; a copy
// the other cabinet drives only reports its id back.
#include "guest/link_codecs/link_codecs.h"

using namespace link_codecs;

namespace {

// The 26-byte object body of 0x17-0x19, from record `rec`.
void put_body(writer& out, u32 rec) {
  out.h(g::rd16(rec + REC_ID));
  out.h(g::rd16(rec + OBJ_TRACK_SELECT));
  out.h(g::rd16(rec + OBJ_TRACK_FRAME));
  out.w24(g::rd32(rec + OBJ_LOCAL_POS));
  out.w24(g::rd32(rec + (OBJ_LOCAL_POS + 4)));
  out.w24(g::rd32(rec + (OBJ_LOCAL_POS + 8)));
  for (u32 k = 0; k < 3; ++k) out.h(g::rd16(rec + OBJ_LOCAL_ANGLES + 2 * k));
  out.h(g::rd16(rec + OBJ_COUNT16));
  out.b(g::rd8(rec + OBJ_COUNT8));
  out.h(g::rd16(rec + OBJ_DRAW_FLAGS));
  g::charge(58);
}

// The short form 0x14/0x16: id, state halfword, state byte.
void put_short(writer& out, u32 op, u32 rec) {
  out.b(op);
  out.h(g::rd16(rec + REC_ID));
  out.h(g::rd16(rec + OBJ_COUNT16));
  out.b(g::rd8(rec + OBJ_COUNT8));
  g::charge(15);
}

struct body {
  u32 id, action, frame;
  s32 x, y, z;
  u32 angle[3];
  u32 state, state_byte, flags;
};
body read_body(reader& in) {
  body v{};
  v.id = in.h();
  v.action = in.h();
  v.frame = in.h();
  v.x = in.s24();
  v.y = in.s24();
  v.z = in.s24();
  for (u32& a : v.angle) a = in.h();
  v.state = in.h();
  v.state_byte = in.b();
  v.flags = in.h();
  g::charge(90);
  return v;
}

// The remote copy of object `id`, its state-message counter restarted; 0
// when the id names no object here or this cabinet drives it, which leaves
// out the message's `apply` words. The decoders' lookup sites are placed by
// their steps' estimated words: after the operands' words and the id's move.
u32 remote_copy(u32 id, u32 site, bool* ok, int apply) {
  *ok = false;
  if (!gx::call_args(kFindBody, site, 1, u32(s32(s16(u16(id)))))) return 0;
  *ok = true;
  const u32 d = g::r(g::V0);
  g::charge(3);
  if (d == 0xFFFFFFFFu) {
    gx::skips(3 + 4 + apply);  // the flag's test, the counter and the message
    return 0;
  }
  g::charge(3);
  if (!(g::rd32(d) & OBJF_LINK_FED)) {
    gx::skips(4 + apply);  // the counter and the message
    return 0;
  }
  const u32 rec = d - OBJ_STATE_FLAGS;
  g::wr8(rec + OBJ_COUNTDOWNS, u8(g::rd8(rec + OBJ_COUNTDOWNS) & 0xE0));
  g::charge(4);
  return rec;
}

// The action of a body and the word's bits (0x17-0x19, first steps).
void take_action(u32 rec, const body& v) {
  const u32 w1 = g::rd32(rec + OBJ_STATE_FLAGS) | OBJF_ASK;
  g::wr32(rec + OBJ_STATE_FLAGS, w1);
  g::charge(5);
  if (w1 & OBJF_TARGETABLE) {
    if ((g::rd16(rec + OBJ_TRACK_SELECT) & TRACKSEL_NUMBER) != (v.action & 0x3FF)) {
      g::wr32(rec + OBJ_STATE_FLAGS, w1 | OBJF_START_ACTION);
      g::charge(2);
    } else {
      gx::skips(2);  // bit 1's store
    }
    g::wr16(rec + OBJ_TRACK_SELECT, u16(v.action));
    g::charge(7);
  } else {
    gx::skips(2 + 7);  // the action's compare and stores
  }
}
constexpr int kTakeAction = 5 + 2 + 7;
// The rest of a body (0x17-0x19, last step).
void take_body(u32 rec, const body& v) {
  g::wr16(rec + OBJ_TRACK_FRAME, u16(v.frame));
  g::wr32(rec + OBJ_LOCAL_POS, u32(v.x));
  g::wr32(rec + (OBJ_LOCAL_POS + 4), u32(v.y));
  g::wr32(rec + (OBJ_LOCAL_POS + 8), u32(v.z));
  for (u32 k = 0; k < 3; ++k) g::wr16(rec + OBJ_LOCAL_ANGLES + 2 * k, u16(v.angle[k]));
  g::wr16(rec + OBJ_COUNT16, u16(v.state));
  g::wr8(rec + OBJ_COUNT8, u8(v.state_byte));
  g::wr16(rec + OBJ_DRAW_FLAGS, u16(v.flags));
  g::charge(20);  // with the values reloaded from the frame
}
constexpr int kTakeBody = 20;

// The decoders' common end: v0 = a0 + n.
void done(const gx::frame& fr, u32 v0) {
  g::r(g::V0, v0);
  g::charge(3);
  fr.pop();
  g::ret();
}
// The body decoders' frame keeps s0-s7 (8 words each way).
void keep_body_registers() { g::charge(8); }
void done_body(const gx::frame& fr, u32 v0) {
  g::charge(8);
  done(fr, v0);
}

// 0x14 and 0x16: id, state halfword, state byte. v0 = a0 + 5.
void take_short(u32 site) {
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 5, 41)) return give(kInEnd);
  gx::frame fr(32, 24);
  reader in{a0};
  const u32 id = in.h(), state = in.h(), sb = in.b();
  g::charge(20);
  bool ok;
  const u32 rec = remote_copy(id, site, &ok, 3);
  if (!ok) return;
  if (rec) {
    g::wr16(rec + OBJ_COUNT16, u16(state));
    g::wr8(rec + OBJ_COUNT8, u8(sb));
    g::charge(3);
  }
  done(fr, a0 + 5);
}

}  // namespace

// a0 = object block of an object this cabinet drives: its state message at
// the stream pointer, chosen from the object word. The split between the
// steps is an estimate: 6 words to the bit-4 test; 3 for the count's test,
// 41 for 0x15, 15 for 0x14; 5 for the send bits' test and 2 for its
// return, 3 for the bit-6 test, 15 for 0x16, 4 for the bit-20 test, 12 for
// the opcode and word of 0x18, 4 for the bit-23 test, 10 for the opcode,
// id and byte of 0x19, 2 for the opcode of 0x17, 58 for the body they
// share; 4 to store the pointer and return.
GUEST_ROUTINE(800ABB10, 800ABDEC) {
  constexpr int kDriven = 3 + 41 + 15;
  constexpr int kBody = 58, k0x16 = 15, k0x18 = 12, k0x19 = 10, k0x17 = 2;
  constexpr int kLocal = 5 + 2 + 3 + k0x16 + 4 + k0x18 + 4 + k0x19 + k0x17 + kBody;
  g::pc(0x800ABB10u);
  const u32 d = g::r(g::A0), rec = d - OBJ_STATE_FLAGS;
  const u32 w = g::rd32(d);
  writer out{g::rd32(kStreamPtr)};
  g::charge(6);
  if (!(w & OBJF_LOCAL)) {
    gx::skips(kLocal);  // the messages of an object with bit 4 set
    const s32 n = g::rds16(rec + OBJ_STATE_REPEATS);
    g::charge(3);
    if (n > 0) {
      g::wr16(rec + OBJ_STATE_REPEATS, u16(n - 1));
      out.b(0x15);
      out.w(g::rd32(rec + OBJ_STATE_SLOT_A));
      out.w(g::rd32(rec + OBJ_STATE_SLOT_B));
      for (u32 k = 0; k < 4; ++k) out.b(g::rd8(rec + OBJ_STATE_SLOT_BYTES + k));
      out.h(g::rd16(rec + REC_ID));
      out.h(g::rd16(rec + OBJ_COUNT16));
      out.b(g::rd8(rec + OBJ_COUNT8));
      g::charge(41);
      gx::skips(15);  // 0x14
    } else {
      put_short(out, 0x14, rec);
      gx::skips(41);  // 0x15
    }
  } else {
    gx::skips(kDriven);  // the messages of an object with bit 4 clear
    g::charge(5);
    if (!(w & (OBJF_SHARED | OBJF_BOUND))) {
      gx::skips(kLocal - 5 - 2 + 4);  // every message and the pointer's store
      return g::ret();
    }
    gx::skips(2);  // the return without a message
    g::charge(3);
    if (!(w & OBJF_TARGETABLE)) {
      put_short(out, 0x16, rec);
      gx::skips(4 + k0x18 + 4 + k0x19 + k0x17 + kBody);  // the body messages
    } else {
      gx::skips(k0x16);
      g::charge(4);
      if (w & OBJF_LINK_WORD) {
        out.b(0x18);
        out.w(g::rd32(rec + OBJ_STATE_REPEATS));
        g::charge(k0x18);
        gx::skips(4 + k0x19 + k0x17);  // the starts of 0x19 and 0x17
      } else {
        gx::skips(k0x18);
        g::charge(4);
        if (w & OBJF_SHARED) {
          out.b(0x19);
          out.h(g::rd16(rec + OBJ_PARENT_ID));
          out.b(g::rd8(rec + OBJ_PARENT_PART_NO + 1));
          g::charge(k0x19);
          gx::skips(k0x17);
        } else {
          out.b(0x17);
          g::charge(k0x17);
          gx::skips(k0x19);
        }
      }
      put_body(out, rec);
    }
  }
  g::pc(0x800ABDE0u);
  g::wr32(kStreamPtr, out.p);
  g::charge(2);
  g::ret();
}

// a0 = object block: 0x1A and its id at the stream pointer.
GUEST_ROUTINE(800ABDF0, 800ABE20) {
  const u32 d = g::r(g::A0);
  writer out{g::rd32(kStreamPtr)};
  out.b(0x1A);
  out.h(g::rd16(d + in_block(REC_ID)));
  g::wr32(kStreamPtr, out.p);
  g::charge(11);
  g::ret();
}

GUEST_ROUTINE(800ABE24, 800ABEC4) { take_short(0x800ABE78u); }
GUEST_ROUTINE(800AC044, 800AC0E4) { take_short(0x800AC098u); }

// 0x15: two words, four bytes, id, state halfword, state byte. v0 = a0 + 17.
GUEST_ROUTINE(800ABEC8, 800AC040) {
  // The split between the steps is an estimate: 60 words to read the
  // operands, 17 to apply them (the four bytes reloaded from the frame).
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 17, 95)) return give(kInEnd);
  gx::frame fr(40, 32);
  reader in{a0};
  const u32 wa = in.w(), wb = in.w();
  u32 bytes[4];
  for (u32& x : bytes) x = in.b();
  const u32 id = in.h(), state = in.h(), sb = in.b();
  g::charge(60);
  bool ok;
  const u32 rec = remote_copy(id, 0x800ABEC8u + 4u * (60 + 1), &ok, 17);
  if (!ok) return;
  if (rec) {
    g::wr16(rec + OBJ_COUNT16, u16(state));
    g::wr8(rec + OBJ_COUNT8, u8(sb));
    g::wr32(rec + OBJ_STATE_SLOT_A, wa);
    g::wr32(rec + OBJ_STATE_SLOT_B, wb);
    for (u32 k = 0; k < 4; ++k) g::wr8(rec + OBJ_STATE_SLOT_BYTES + k, u8(bytes[k]));
    g::charge(17);
  }
  done(fr, a0 + 17);
}

// 0x17: the object body. v0 = a0 + 26.
GUEST_ROUTINE(800AC0E8, 800AC35C) {
  // The split between the steps is an estimate (as in 0x18 and 0x19): 90
  // words to read the body, 14 for the action, 20 for the body's stores.
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 26, 158)) return give(kInEnd);
  gx::frame fr(40, 32);
  keep_body_registers();
  reader in{a0};
  const body v = read_body(in);
  bool ok;
  const u32 rec = remote_copy(v.id, 0x800AC0E8u + 4u * (8 + 90 + 1), &ok, kTakeAction + kTakeBody);
  if (!ok) return;
  if (rec) {
    take_action(rec, v);
    take_body(rec, v);
  }
  done_body(fr, a0 + 26);
}

// 0x18: a word, then the body; the word is kept only while the copy's bit 20
// is set. v0 = a0 + 30.
GUEST_ROUTINE(800AC360, 800AC61C) {
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 30, 176)) return give(kInEnd);
  gx::frame fr(40, 32);
  keep_body_registers();
  reader in{a0};
  const u32 word = in.w();
  const body v = read_body(in);
  g::charge(12);
  bool ok;
  const u32 rec = remote_copy(v.id, 0x800AC360u + 4u * (8 + 90 + 12 + 1), &ok, kTakeAction + 4 + 2 + kTakeBody);
  if (!ok) return;
  if (rec) {
    take_action(rec, v);
    g::charge(4);
    if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_LINK_WORD) {
      g::wr32(rec + OBJ_STATE_REPEATS, word);
      g::charge(2);
    } else {
      gx::skips(2);  // the word's store
    }
    take_body(rec, v);
  }
  done_body(fr, a0 + 30);
}

// 0x19: bound id, binding byte, then the body. v0 = a0 + 29.
GUEST_ROUTINE(800AC620, 800AC8CC) {
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 29, 172)) return give(kInEnd);
  gx::frame fr(40, 32);
  keep_body_registers();
  reader in{a0};
  const u32 bound = in.h(), binding = in.b();
  const body v = read_body(in);
  g::charge(9);
  bool ok;
  const u32 rec = remote_copy(v.id, 0x800AC620u + 4u * (8 + 90 + 9 + 1), &ok, kTakeAction + 5 + kTakeBody);
  if (!ok) return;
  if (rec) {
    take_action(rec, v);
    g::wr16(rec + OBJ_PARENT_ID, u16(bound));
    g::wr16(rec + OBJ_PARENT_PART_NO, u16(binding));
    g::charge(5);
    take_body(rec, v);
  }
  done_body(fr, a0 + 29);
}

// 0x1A: the id of a copy the other cabinet holds. v0 = a0 + 2.
GUEST_ROUTINE(800AC8D0, 800AC914) {
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 2, 18)) return give(kInEnd);
  gx::frame fr(24, 16);
  const s32 id = reader{a0}.sh();
  g::charge(10);                                                          // with a0 kept across the call
  if (!gx::call_args(kHandoverRequest, 0x800AC8FCu, 1, u32(id))) return;  // notes the id
  done(fr, a0 + 2);
}
