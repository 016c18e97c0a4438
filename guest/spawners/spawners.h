// Guest data of the sound cues and the spawners: the cue jump table, the
// kind table that gives a new record its handler, the replacement slots,
// the side tag, the float constants of each angle, and the shared steps of
// a spawner (record header, angle conversion, elevation and heading,
// the link message that announces a new object).
#pragma once
#include "guest/gx.h"
#include "guest/link_messages/link_messages.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"
#include "guest/sound_interface/sound_interface.h"
#include "guest/pose_maths/pose_maths.h"

namespace spawners {

using namespace object_record;  // the object record's shared layout

using g::fr;
using g::fs;

// ---- routines ---------------------------------------------------------------------------------
using prog::kSoundCue;
using prog::kOrientedSpawner;
constexpr u32 kDirectedSpawner = 0x800838B8u;
constexpr u32 kAnnounceOnly = 0x80083C24u;
using prog::kRandomKindSpawner;
using prog::kParentFrameSpawner;
constexpr u32 kHeading = 0x800850F4u;
constexpr u32 kSpawnKinds11 = 0x8008516Cu;
constexpr u32 kSpawnKinds24 = 0x800851F0u;
constexpr u32 kSpawnKinds26 = 0x80085240u;
constexpr u32 kDirectedSlot1 = 0x80085288u;
constexpr u32 kDirectedSlot0 = 0x80085324u;
constexpr u32 kSpawnKinds36 = 0x800853C0u;
// Other topics.
constexpr u32 kSoundChoose = sound_interface::kVariant;   // (code): v0 = the code or a free alternate
constexpr u32 kQueueMessage = link_messages::kLinkQueue;  // (encoder, argument, completion, flags)
constexpr u32 kEncodeNewObject = 0x800ADFDCu;             // encoder of link command 0x35
constexpr u32 kNewObjectFlags = 0x00030003u;              // priority 3, 3 frames, not acknowledged
using prog::kFollower;
using prog::kSequenceDraw;
using prog::kOffsetSetup;

// ---- data ---------------------------------------------------------------------------------------
constexpr u32 kCueTable = 0x8011B720u;  // eight words: case block of each cue
using prog::kKindTable;
constexpr u32 kSlots = 0x802CE9E8u;  // two s16: last record of each replacement slot
using prog::kSideTag;
constexpr u16 kSideTag0 = 0x08AE, kSideTag1 = 0x1E61;
using prog::kGameFlags;  // bit 0x08: held, nothing is made
using prog::kSide;

// A spawned record is a kind-5 sequence record (SEQ_*); a kind-2 parent's tag is held by its
// owner (PART_OWNER).

// Angle constants: multiplier, divisor and threshold of one conversion.
struct angle_consts {
  u32 mul, div, thr;
};

// The arctangent's result in 16-bit angle units: (t x M) / D, then the
// conversion to an unsigned word against the threshold.
inline u32 to_angle(fs t, const angle_consts& k) {
  const fs u = (t * g::rdf(k.mul)) / g::rdf(k.div);
  const fs thr = g::rdf(k.thr);
  g::charge(10);
  return pose_maths::unsigned_word(u, thr, {.split_charge = 0, .plain_charge = 0});
}
// f0 := atan2(y, x), the arctangent called at `site`.
using pose_maths::arctan;
// Elevation: atan2(y, the horizontal length); heading: atan2(-x, -z).
[[nodiscard]] inline bool elevation(u32 dir, u32 site) {
  const fs x = g::rdf(dir), z = g::rdf(dir + 8);
  const fs t0 = x * x;
  const fs s = t0 + z * z;
  fs h = fs::of_bits(0);
  if (!g::lt(s, fs::of_bits(0))) h = fs::sqrt(s);
  g::charge(10);
  return arctan(g::rdf(dir + 4), h, site);
}
[[nodiscard]] inline bool heading(u32 dir, u32 site) { return arctan(-g::rdf(dir), -g::rdf(dir + 8), site); }

// The header every spawner writes into a new record.
inline void header(u32 rec, s32 index, u16 flags) {
  g::wr16(rec + object_pool::REC_INDEX, u16(index));
  g::wr16(rec + object_pool::REC_FLAGS, flags);
  g::wr16(rec + object_pool::REC_KIND, object_pool::KIND_TYPED);
  for (u32 off = 14; off <= 20; off += 2) g::wr16(rec + off, 0);
  g::wr16(rec + SEQ_PARENT, 0xFFFF);
  g::wr16(rec + 26, 0);
  g::charge(12);
}
inline void from_kind_table(u32 rec, s32 kind) {
  const u32 e = kKindTable + 8u * u32(kind);
  g::wr32(rec + SEQ_TABLE, g::rd32(e));
  g::wr32(rec + object_pool::REC_HANDLER, g::rd32(e + 4));
  g::charge(6);
}
inline void copy3(u32 to, u32 from) {
  for (u32 i = 0; i < 3; ++i) g::wr32(to + 4 * i, g::rd32(from + 4 * i));
  g::charge(6);
}
// The 24-byte argument block of the new-object message.
inline void message_block(u32 block, u16 kind, u32 position, u32 angles, u16 tag) {
  g::wr16(block, kind);
  copy3(block + 4, position);
  for (u32 i = 0; i < 3; ++i) g::wr16(block + 16 + 2 * i, g::rd16(angles + 2 * i));
  g::wr16(block + 22, tag);
  g::charge(8);
}
[[nodiscard]] inline bool announce(u32 block, u32 site) {
  return gx::call4(kQueueMessage, site, kEncodeNewObject, block, 0, kNewObjectFlags);
}
// A parent's matrix, transposed, into nine halfwords at `to`.
inline void transposed(u32 to, u32 m) {
  for (u32 r = 0; r < 3; ++r)
    for (u32 c = 0; c < 3; ++c) g::wr16(to + 2 * (3 * r + c), g::rd16(m + 2 * (3 * c + r)));
  g::charge(18);
}
inline void identity(u32 to) {
  for (u32 i = 0; i < 9; ++i) g::wr16(to + 2 * i, (i % 4 == 0) ? 0x4000 : 0);
  g::charge(9);
}
// Position in a parent's frame: the offset times the frame matrix at `m`
// (the transpose of the parent's), each element scaled by the single at
// `scale`; three words to `out`.
inline void offset_in_frame(u32 out, const s32 d[3], u32 m, u32 scale) {
  const fs sc = g::rdf(scale);
  for (u32 c = 0; c < 3; ++c) {
    const fs f0 = fs::cvt(g::rds16(m + 2 * c)) * sc;
    const fs f1 = fs::cvt(g::rds16(m + 2 * (3 + c))) * sc;
    const fs f2 = fs::cvt(g::rds16(m + 2 * (6 + c))) * sc;
    fs p = fs::cvt(d[0]) * f0;
    p = p + fs::cvt(d[1]) * f1;
    p = p + fs::cvt(d[2]) * f2;
    g::wr32(out + 4 * c, u32(fs::trunc(p)));
    g::charge(20);
  }
}

}  // namespace spawners
