// The short link messages: one-byte player-state messages that change bits
// of a player record's flag word on the other cabinet, the two watchers that
// prepare the change notices of the player block and their decoders, the
// message that marks both player records, and the messages that create an
// object from a script table entry on both cabinets.
#include "guest/link_codecs/link_codecs.h"

using namespace link_codecs;

namespace {

// A one-byte per-frame message at the stream pointer.
void put_opcode(u32 op) {
  const u32 p = g::rd32(kStreamPtr);
  g::wr8(p, u8(op));
  g::wr32(kStreamPtr, p + 1);
  g::charge(5);
  g::ret();
}

// Player-state decoders: the first player record's flag word takes the
// masks unless the record is driven by the other cabinet. v0 = a0. The
// store takes `store` words: the members' masks take one word more or fewer
// to load (the split between the test and the store is an estimate).
void player_state(u32 clear, u32 set, int store) {
  const u32 a0 = g::r(g::A0);
  const u32 w = g::rd32(kRecords + PR_FLAGS);
  g::charge(6);
  if (!(w & kLinkDrivenBit)) {
    g::wr32(kRecords + PR_FLAGS, (w & ~clear) | set);
    g::charge(store);
  } else {
    gx::skips(store);  // the masked store
  }
  give(a0);
}

// Object creation from a table entry (0x11, 0x12): a0 = operands (value A,
// entry id, selector byte); `remote` tells whether the new copy is driven by
// the other cabinet. v0 = a0 + 5.
void create_from_entry(u32 remote, u32 at) {
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 5, 35)) return give(kInEnd);
  gx::frame fr(32, 24);
  reader in{a0};
  const s32 a = in.sh();
  const s32 id = in.sh();
  const u32 sel = in.b();
  // The split between the steps is an estimate, and so are the call sites
  // placed by it: the frame keeps a0, A and S across the first call.
  g::charge(18);
  if (!gx::call_args(kDescriptorOf, at, 1, u32(id))) return;  // id -> table entry
  const u32 entry = g::r(g::V0);
  if (!gx::call4(kSetupLinked, at + 0x18, u32(a), entry, sel, remote)) return;
  g::r(g::V0, a0 + 5);
  g::charge(6);
  fr.pop();
  g::ret();
}

// Encoders of 0x11 and 0x12: a1 = {halfword A, word entry address, word
// selector}; stores opcode, A, the entry's id and the selector's low byte.
void encode_entry(u32 op) {
  writer out{g::r(g::A0)};
  const u32 blk = g::r(g::A1);
  out.b(op);
  out.h(g::rd16(blk));
  out.h(g::rd16(g::rd32(blk + 4)));
  out.b(g::rd8(blk + 11));
  g::charge(19);
  give(out.p);
}

}  // namespace

// ---- one-byte per-frame encoders ----------------------------------------------------------------
GUEST_ROUTINE(800AB5AC, 800AB5C4) { put_opcode(0x09); }
GUEST_ROUTINE(800AB5C8, 800AB5E0) { put_opcode(0x0A); }
GUEST_ROUTINE(800AB5E4, 800AB5FC) { put_opcode(0x0B); }
GUEST_ROUTINE(800AB600, 800AB618) { put_opcode(0x0C); }
GUEST_ROUTINE(800AB688, 800AB6A0) { put_opcode(0x0E); }

// ---- watchers of the change notices ------------------------------------------------------------------
// Item 0x0D: while the second record's value differs from the notice, the
// notice takes the halfword its pointer names and is sent for 32 frames.
// The split between the test and the stores is an estimate.
GUEST_ROUTINE(800AB61C, 800AB64C) {
  g::pc(0x800AB61Cu);
  g::charge(5);
  if (g::rds16(kRecord1 + PR_NODE_ID) != g::rds16(kNotice0D)) {
    g::wr16(kNotice0D, g::rd16(g::rd32(kRecord1 + PR_NODE)));
    g::wr32(kCount0D, kNoticeFrames);
    g::charge(6);
  } else {
    gx::skips(6);  // the notice and its countdown
  }
  g::ret();
}

// Item 0x0F: while the second record's value differs from its notice value,
// that value is sent for 32 frames and item 0x0D stops. The split between
// the test and the stores is an estimate.
GUEST_ROUTINE(800AB650, 800AB684) {
  g::pc(0x800AB650u);
  g::charge(6);
  const s32 notice = g::rds16(kRecord1 + PR_JUMP_ID);
  if (g::rds16(kRecord1 + PR_NODE_ID) != notice) {
    g::wr16(kNotice0F, u16(notice));
    g::wr32(kCount0F, kNoticeFrames);
    g::wr32(kCount0D, 0);
    g::charge(6);
  } else {
    gx::skips(6);  // the notice and the two countdowns
  }
  g::ret();
}

// ---- player-state decoders -----------------------------------------------------------------------------
// 13, 16, 15 and 15 words: no set mask, a set mask of two halves, and of one.
GUEST_ROUTINE(800AB6A4, 800AB6D4) {
  player_state(kTakeBranchBit | kTakeAltBit | kDecisionsOpenBit | kAltTakenBit, 0, 5);
}
GUEST_ROUTINE(800AB6D8, 800AB714) { player_state(kTakeBranchBit | kDecisionsOpenBit, kTakeAltBit | kAltTakenBit, 8); }
GUEST_ROUTINE(800AB718, 800AB750) { player_state(kTakeAltBit | kDecisionsOpenBit | kAltTakenBit, kTakeBranchBit, 7); }
GUEST_ROUTINE(800AB754, 800AB78C) { player_state(kTakeAltBit | kDecisionsOpenBit | kAltTakenBit, kTakeBranchBit, 7); }

// 0x0D: the first record's value seen by the other cabinet; a match sets
// kAdvanceBit. v0 = a0 + 2.
// The split between the steps is an estimate: 12 words to read X and test
// bit 30, 3 to compare, 5 to set the bit.
GUEST_ROUTINE(800AB790, 800AB7E4) {
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 2, 22)) return give(kInEnd);
  const s32 x = reader{a0}.sh();
  const u32 w = g::rd32(kRecords + PR_FLAGS);
  g::charge(12);
  if (w & kLinkDrivenBit) {
    gx::skips(3 + 5);  // the compare and the set
    return give(a0 + 2);
  }
  g::charge(3);
  if (g::rds16(kRecords + PR_NODE_ID) == x) {
    g::wr32(kRecords + PR_FLAGS, g::rd32(kRecords + PR_FLAGS) | kAdvanceBit);
    g::charge(5);
  } else {
    gx::skips(5);  // the set
  }
  give(a0 + 2);
}

// 0x0F: a value that differs from the first record's sets kJumpBit and is
// kept in +864. v0 = a0 + 2.
// The split between the steps is an estimate: 12 words to read X and test
// bit 30, 3 to compare, 6 to set the bit and keep X.
GUEST_ROUTINE(800AB7E8, 800AB840) {
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 2, 23)) return give(kInEnd);
  const s32 x = reader{a0}.sh();
  const u32 w = g::rd32(kRecords + PR_FLAGS);
  g::charge(12);
  if (w & kLinkDrivenBit) {
    gx::skips(3 + 6);  // the compare, the set and the store
    return give(a0 + 2);
  }
  g::charge(3);
  if (g::rds16(kRecords + PR_NODE_ID) != x) {
    g::wr32(kRecords + PR_FLAGS, g::rd32(kRecords + PR_FLAGS) | kJumpBit);
    g::wr16(kRecords + PR_JUMP_ID, u16(x));
    g::charge(6);
  } else {
    gx::skips(6);  // the set and the store
  }
  give(a0 + 2);
}

// 0x0E: the second record gains kAdvanceBit when it has both kNodeDoneBit
// and kAtEndBit. The split between the test and the set is an estimate.
GUEST_ROUTINE(800AB844, 800AB870) {
  const u32 a0 = g::r(g::A0);
  const u32 w = g::rd32(kRecord1 + PR_FLAGS);
  g::charge(6);
  if ((w & (kNodeDoneBit | kAtEndBit)) == (kNodeDoneBit | kAtEndBit)) {
    g::wr32(kRecord1 + PR_FLAGS, w | kAdvanceBit);
    g::charge(4);
  } else {
    gx::skips(4);  // the set
  }
  give(a0);
}

// ---- message 0x10 -----------------------------------------------------------------------------------------------
GUEST_ROUTINE(800AB874, 800AB880) {
  const u32 a0 = g::r(g::A0);
  g::wr8(a0, 0x10);
  gx::exit_stretch(0x800AB874u, 0x800AB880u);
  give(a0 + 1);
}

// Marks both player records. v0 = a0. The split between the steps is an
// estimate, and so are the call sites placed by it: the frame keeps a0, each
// record's address takes two words.
GUEST_ROUTINE(800AB884, 800AB8C8) {
  gx::frame fr(24, 20);
  const u32 a0 = g::r(g::A0);
  g::charge(5);
  if (!gx::call_args(kReloadRequest, 0x800AB89Cu, 1, kRecords)) return;  // sets bit 1 of +890
  g::charge(1);
  if (!gx::call_args(kReloadRequest, 0x800AB8ACu, 1, kRecord1)) return;
  g::r(g::V0, a0);
  g::charge(4);
  fr.pop();
  g::ret();
}

// ---- messages 0x11 to 0x13 ----------------------------------------------------------------------------------------
GUEST_ROUTINE(800AB8CC, 800AB91C) { encode_entry(0x11); }
GUEST_ROUTINE(800AB920, 800AB970) { encode_entry(0x12); }
// Sent when the sender's copy is driven by the other cabinet: ours drives.
GUEST_ROUTINE(800AB974, 800AB9FC) { create_from_entry(0, 0x800AB9C0u); }
GUEST_ROUTINE(800ABA00, 800ABA88) { create_from_entry(1, 0x800ABA4Cu); }

// a1 = {halfword (not sent), word entry address}: stores 0x13 and the
// entry's id. v0 = a0 + 3.
GUEST_ROUTINE(800ABA8C, 800ABAB8) {
  writer out{g::r(g::A0)};
  const u32 blk = g::r(g::A1);
  out.b(0x13);
  out.h(g::rd16(g::rd32(blk + 4)));
  g::charge(10);
  give(out.p);
}

// Creates this cabinet's object for the entry the id names. v0 = a0 + 2.
GUEST_ROUTINE(800ABABC, 800ABB0C) {
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 2, 21)) return give(kInEnd);
  gx::frame fr(24, 20);
  const s32 id = reader{a0}.sh();
  g::charge(8);
  if (!gx::call_args(kDescriptorOf, 0x800ABAE0u, 1, u32(id))) return;  // id -> table entry
  if (!gx::call_args(kSetupLocal, 0x800ABAF0u, 2, 0xFFFFFFFFu, g::r(g::V0))) return;
  g::r(g::V0, a0 + 2);
  g::charge(4);
  fr.pop();
  g::ret();
}
