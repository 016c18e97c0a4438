// Directed spawner: an object with a fixed handler at a world position,
// pointing along a direction, hung on an optional parent, kept in one of two
// replacement slots (the slot's previous object is marked replaced) and,
// for slot 1, announced to the other cabinet. Two wrappers hold it while the
// game is held; a message-only member announces without making a record.
#include "guest/spawners/spawners.h"

using namespace spawners;

namespace {

constexpr angle_consts kFullHeading{0x802C0FCCu, 0x802C0FD0u, 0x802C0FD4u};
constexpr angle_consts kElevation{0x802C0FD8u, 0x802C0FDCu, 0x802C0FE0u};
constexpr angle_consts kHeadingK{0x802C0FE4u, 0x802C0FE8u, 0x802C0FECu};
constexpr angle_consts kAnnounceElevation{0x802C0FF0u, 0x802C0FF4u, 0x802C0FF8u};
constexpr angle_consts kAnnounceHeading{0x802C0FFCu, 0x802C1000u, 0x802C1004u};
enum : u32 { F_ANGLES = 16, F_BLOCK = 24 };
enum : u16 { FLAG_SLOT_CURRENT = 0x0008, FLAG_REPLACED = 0x0080 };

// The tag under which the other cabinet knows the parent, -1 for none (a
// kind-2 parent's tag is its owner's: an owner outside the pool names none);
// a kind-1 or kind-2 parent's index goes to `rec`'s parent field when `rec`
// is not 0. The split between the steps is an estimate: the parent's test 3
// words, the kind's tests 4, the kind-1 tag 3, the kind-2 tag 7 (the owner's
// index, its record's address, the tag), the parent index's copy 2.
u16 parent_tag(u32 parent, u32 rec) {
  enum { KIND1 = 3, KIND2 = 7 };
  const int copy = rec ? 2 : 0;
  g::charge(3);
  if (parent == 0) {
    gx::skips(4 + KIND1 + KIND2 + copy);  // the kind's tests, both tags and the copy
    return 0xFFFF;
  }
  const s16 kind = g::rds16(parent + object_pool::REC_KIND);
  g::charge(4);
  if (kind != 1 && kind != 2) {
    gx::skips(KIND1 + KIND2 + copy);  // both tags and the copy
    return 0xFFFF;
  }
  const s32 owner = kind == 1 ? 0 : g::rds16(parent + PART_OWNER);
  const u16 tag = kind == 1                     ? g::rd16(parent + REC_ID)
                  : object_pool::in_pool(owner) ? g::rd16(object_pool::record(owner) + REC_ID)
                                                : u16(0xFFFF);
  gx::skips(kind == 1 ? KIND2 : KIND1);  // the other kind's tag
  if (rec) g::wr16(rec + SEQ_PARENT, g::rd16(parent + object_pool::REC_INDEX));
  g::charge((kind == 1 ? KIND1 : KIND2) + copy);
  return tag;
}

void wrapper(u32 slot, const angle_consts& k, u32 flags_pc, u32 site, u32 atan_site) {
  gx::frame fr(32, 24, gx::charged);
  g::pc(flags_pc);
  const u8 flags = g::rd8(kGameFlags);
  g::charge(5);
  // The spawner's call stands at its given site, near the end: the heading's
  // side comes first, 23 words (the vector's loads, the sign flips, the
  // call's pair, the conversion, the branch past the other side), then the
  // spawner's side, 4 (the slot's load and store, the call's pair), which
  // runs on into the shared end (the result's shifts, the return). The split
  // between the steps is an estimate.
  if (!(flags & 0x08u)) {
    gx::skips(23);  // the heading's side
    g::wr32(fr.sp() + 16, slot);
    g::charge(2);
    if (!g::call(kDirectedSpawner, site)) return;
    g::r(g::V0, u32(s32(s16(g::r(g::V0)))));
  } else {
    g::charge(2);
    if (!heading(g::r(g::A1), atan_site)) return;
    g::r(g::V0, u32(s32(s16(to_angle(g::f(0), k)))));
    g::charge(5 + 2);  // with the branch past the spawner's side
    gx::skips(4);      // the spawner's side
  }
  g::charge(2);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800838B8, 80083C20) {
  const u32 slot_arg = gx::arg(4);
  gx::frame fr(72, 68);
  const int kept[5] = {g::S4, g::S3, g::S2, g::S1, g::S0};
  for (int i = 0; i < 5; ++i) fr.keep(kept[i], 64 - 4 * u32(i));
  g::r(g::S3, g::r(g::A0));
  g::r(g::S1, g::r(g::A1));
  g::r(g::S4, slot_arg);
  g::r(g::S2, g::r(g::A3));
  g::charge(12);
  if (!g::call(object_pool::kAlloc, 0x800838E8u)) return;
  const s32 index = g::rs(g::V0);
  const u32 sp = fr.sp();
  g::charge(2);
  // The full pool's side 22 words (the vector's loads and sign flips 4, the
  // call's moves and pair 4, the conversion 10, the result's shifts 2, the
  // branch to the end 2), the record's side 171.
  if (!object_pool::in_pool(index)) {  // a full pool (or an answer outside it)
    gx::skips(171);                    // the record's side
    g::charge(4);
    if (!heading(g::r(g::S1), 0x80083910u)) return;
    g::r(g::V0, u32(s32(s16(to_angle(g::f(0), kFullHeading)))));
    g::charge(4);
  } else {
    gx::skips(22);  // the full pool's side
    const u32 rec = object_pool::record(index);
    g::r(g::S0, rec);
    g::wr16(rec + object_pool::REC_INDEX, u16(index));
    // Replacement slot: the slot's previous object is marked replaced while
    // it is still that slot's current object.
    const u32 slot = kSlots + 2u * (g::r(g::S4) & 1u);
    // A slot index outside the pool names no previous object: nothing is
    // marked.
    const s32 old_index = g::rds16(slot);
    if (object_pool::in_pool(old_index)) {
      const u32 old = object_pool::record(old_index);
      const u16 old_flags = g::rd16(old + object_pool::REC_FLAGS);
      if (old_flags & FLAG_SLOT_CURRENT) {
        g::wr16(old + object_pool::REC_FLAGS, u16(old_flags | FLAG_REPLACED));
        g::charge(2);
      } else {
        gx::skips(2);  // the mark's OR and store
      }
    } else {
      gx::skips(2);  // the mark's OR and store
    }
    g::wr16(slot, g::rd16(rec + object_pool::REC_INDEX));
    // With 16 of the record side's 41 words that no step of the description
    // places (an estimate: the range's words less those of its named steps);
    // the other 25 after the heading, where both slot sides go on.
    g::charge(12 + 16);
    header(rec, index, 0x4000 | FLAG_SLOT_CURRENT);
    g::wr32(rec + object_pool::REC_HANDLER, kOffsetSetup);
    g::charge(3);
    copy3(rec + SEQ_POS, g::r(g::S3));
    if (!elevation(g::r(g::S1), 0x800839F8u)) return;
    g::wr16(sp + F_ANGLES, u16(to_angle(g::f(0), kElevation)));
    g::charge(5);  // the angle's store; the vector's loads and sign flips
    if (!heading(g::r(g::S1), 0x80083A44u)) return;
    g::wr16(sp + F_ANGLES + 2, u16(to_angle(g::f(0), kHeadingK)));
    g::wr16(sp + F_ANGLES + 4, 0);
    g::charge(2 + 25);
    const u16 tag = parent_tag(g::r(g::S2), g::r(g::S0));
    g::charge(2);                         // the slot argument's test
    if (g::r(g::S4) == 0) gx::skips(28);  // the random byte and the message
    if (g::r(g::S4) != 0) {
      if (!g::call(prog::kRandomByte, 0x80083B30u)) return;
      g::wr16(sp + F_ANGLES + 4, u16(g::r(g::V0) << 8));
      const u16 kind = g::rds32(kSide) == 0 ? 0x14 : 0x15;
      g::charge(6);
      message_block(sp + F_BLOCK, kind, g::r(g::S3), sp + F_ANGLES, tag);
      if (!announce(sp + F_BLOCK, 0x80083BF0u)) return;
    }
    g::r(g::V0, u32(s32(g::rds16(sp + F_ANGLES + 2))));
    g::charge(1);
  }
  for (int i = 0; i < 5; ++i) fr.restore(kept[i], 64 - 4 * u32(i));
  g::charge(8);
  fr.pop();
  g::ret();
}

GUEST_ROUTINE(80083C24, 80083E28) {
  gx::frame fr(64, 60);
  fr.keep(g::S2, 56);
  fr.keep(g::S1, 52);
  fr.keep(g::S0, 48);
  g::r(g::S2, g::r(g::A0));
  g::r(g::S0, g::r(g::A1));
  g::r(g::S1, g::r(g::A3));
  const u32 sp = fr.sp();
  g::charge(8);
  if (!elevation(g::r(g::S0), 0x80083C7Cu)) return;
  g::wr16(sp + F_ANGLES, u16(to_angle(g::f(0), kAnnounceElevation)));
  g::charge(5);  // the angle's store; the vector's loads and sign flips
  if (!heading(g::r(g::S0), 0x80083CC8u)) return;
  g::wr16(sp + F_ANGLES + 2, u16(to_angle(g::f(0), kAnnounceHeading)));
  g::charge(1);  // the angle's store
  if (!g::call(prog::kRandomByte, 0x80083D04u)) return;
  g::wr16(sp + F_ANGLES + 4, u16(g::r(g::V0) << 8));
  g::charge(2);
  const u16 tag = parent_tag(g::r(g::S1), 0);
  // The side word's test and this side's tag and kind; the other side's
  // three words are passed over.
  gx::skips(3);
  u16 kind;
  if (g::rds32(kSide) == 0) {
    g::wr16(kSideTag, kSideTag0);
    kind = 0x16;
  } else {
    g::wr16(kSideTag, kSideTag1);
    kind = 0x17;
  }
  // With the message block's 20 words that no step of the description
  // places (an estimate: the range's words less those of its named steps).
  g::charge(6 + 20);
  message_block(sp + F_BLOCK, kind, g::r(g::S2), sp + F_ANGLES, tag);
  if (!announce(sp + F_BLOCK, 0x80083DF8u)) return;
  g::r(g::V0, u32(s32(g::rds16(sp + F_ANGLES + 2))));
  fr.restore(g::S2, 56);
  fr.restore(g::S1, 52);
  fr.restore(g::S0, 48);
  g::charge(6);
  fr.pop();
  g::ret();
}

GUEST_ROUTINE(80085288, 80085320) {
  wrapper(1, {0x802C1040u, 0x802C1044u, 0x802C1048u}, 0x80085290u, 0x80085308u, 0x800852B4u);
}
GUEST_ROUTINE(80085324, 800853BC) {
  wrapper(0, {0x802C104Cu, 0x802C1050u, 0x802C1054u}, 0x8008532Cu, 0x800853A4u, 0x80085350u);
}
