// The companion object: a record that becomes its linked record's linked
// record, takes over part records of that record's chain, lies dormant until
// a hand-over gives it a track, then steps the track in time with the linked
// record's frame and is placed in the world through the linked record's
// anchors, with its world angles read back from the world matrix.
#include "guest/track_followers/track_followers.h"
#include "guest/object_pool/part_flags.h"

using namespace track_followers;

namespace {

void copy_words(u32 from, u32 to, u32 n) {
  for (u32 i = 0; i < n; ++i) g::wr32(to + 4 * i, g::rd32(from + 4 * i));
}
void copy_halves(u32 from, u32 to, u32 n) {
  for (u32 i = 0; i < n; ++i) g::wr16(to + 2 * i, g::rd16(from + 2 * i));
}

// World placement := local placement, or the other way round.
void world_from_local(u32 rec) {
  copy_words(rec + OBJ_LOCAL_POS, rec + OBJ_WORLD_POS, 3);
  copy_halves(rec + OBJ_LOCAL_ANGLES, rec + OBJ_WORLD_ANGLES, 3);
  copy_halves(rec + OBJ_LOCAL_MATRIX, rec + OBJ_WORLD_MATRIX, 9);
  g::charge(32);
}
void local_from_world(u32 rec) {
  copy_words(rec + OBJ_WORLD_POS, rec + OBJ_LOCAL_POS, 3);
  copy_halves(rec + OBJ_WORLD_ANGLES, rec + OBJ_LOCAL_ANGLES, 3);
  copy_halves(rec + OBJ_WORLD_MATRIX, rec + OBJ_LOCAL_MATRIX, 9);
  g::charge(32);
}

// The local placement carried through an anchor's matrix and point, then the
// world matrix and the world angles.
bool place(u32 rec, u32 mat, u32 point, fs k, u32 site, u32 consts, u32 angle_site) {
  for (u32 j = 0; j < 3; ++j) {
    const fs c0 = fs::cvt(g::rds16(mat + 2 * j)) * k;
    const fs c1 = fs::cvt(g::rds16(mat + 6 + 2 * j)) * k;
    const fs c2 = fs::cvt(g::rds16(mat + 12 + 2 * j)) * k;
    fs s = fs::cvt(g::rds32(rec + OBJ_LOCAL_POS)) * c0;
    const fs py = fs::cvt(g::rds32(rec + OBJ_LOCAL_POS + 4)) * c1;
    s = s + py;
    const fs pz = fs::cvt(g::rds32(rec + OBJ_LOCAL_POS + 8)) * c2;
    s = s + pz;
    s = s + fs::cvt(g::rds32(point + 4 * j));
    g::wr32(rec + OBJ_WORLD_POS + 4 * j, u32(fs::trunc(s)));
    g::charge(30);
  }
  if (!gx::call_args(kMatrixProduct, site, 3, mat, rec + OBJ_LOCAL_MATRIX, rec + OBJ_WORLD_MATRIX)) return false;
  g::pc(site + 8);
  return read_angles(rec + OBJ_WORLD_MATRIX, rec + OBJ_WORLD_ANGLES, consts, angle_site);
}

// Placement through the linked record's anchors.
bool placement(u32 rec, u32 link) {
  g::pc(0x800458C0u);
  // An index outside the pool is none: no anchor, or the primary itself.
  const s32 p = object_pool::pool_index(g::rds16(link + OBJ_PARENT_INDEX));
  g::charge(4);
  if (p < 0) {
    world_from_local(rec);
    return true;
  }
  const s32 q = object_pool::pool_index(g::rds16(link + OBJ_PARENT_PART));
  const u32 primary = pool_record(p);
  g::charge(6);
  if (q == p || q < 0) {
    g::pc(0x800458E4u);
    g::charge(4);
    if (g::rd32(primary + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      local_from_world(rec);
      return true;
    }
    return place(rec, primary + OBJ_WORLD_MATRIX, primary + OBJ_WORLD_POS, g::rdf(kPrimaryK), 0x80045A90u,
                 kPrimaryAngles, 0x80045AB0u);
  }
  g::pc(0x80045E48u);
  const u32 second = pool_record(q);
  g::charge(8);
  if ((g::rd32(primary + OBJ_STATE_FLAGS) & OBJF_REMOVE) || g::rds16(second + REC_KIND) != 2) {
    local_from_world(rec);
    return true;
  }
  return place(rec, second + PART_MATRIX, second + PART_POS, g::rdf(kSecondaryK), 0x800460A4u, kSecondaryAngles,
               0x800460C4u);
}

// First call: creation parameters kept, object block defaults, the link made
// both ways and the part records of the linked record's chain taken over.
bool set_up(u32 rec) {
  g::pc(0x80045110u);
  g::wr16(rec + REC_KIND, 1);
  g::wr32(rec + OBJ_HIT_TEST, g::rd32(rec + PART_HIT_TEST));
  g::wr32(rec + OBJ_HIT_DATA, g::rd32(rec + PART_HIT_DATA));
  g::wr16(rec + OBJ_MODEL, g::rd16(rec + PART_MODEL));
  g::wr16(rec + OBJ_MODEL_LAST, g::rd16(rec + PART_MODEL_ALT));
  // A linked index outside the pool names no record: its count is not
  // read, it is not linked back and no part is taken over.
  const s32 n = g::rds16(rec + PART_OWNER);
  const bool linked = object_pool::in_pool(n);
  const u32 link = pool_record(n);
  s32 c = linked ? g::rds16(link + OBJ_PART_COUNT) : 0;
  g::wr16(rec + OBJ_PART_COUNT, 17);
  g::wr16(rec + OBJ_TRACK_ENTRY, 128);
  g::wr16(rec + OBJ_TRACK_ENTRY_MIRROR, 0);
  g::wr16(rec + OBJ_SKIP_UPDATE, 0);
  g::wr16(rec + OBJ_PARENT_INDEX, 0xFFFF);
  g::wr32(rec + REC_DESCRIPTOR, 0);
  g::charge(34);
  if (!gx::call_args(kInitBody, 0x8004516Cu, 1, rec + OBJ_STATE_FLAGS)) return false;
  g::pc(0x80045174u);
  g::wr16(rec + OBJ_PART_CONTROL, 0);
  g::wr16(rec + OBJ_EXTRA_MODE, 0);
  g::wr16(rec + OBJ_COMPANION, 0xFFFF);
  g::wr16(rec + OBJ_FRAME_STATE, 0);
  g::wr16(rec + OBJ_TRACK_STATE, 0);
  g::wr16(rec + OBJ_DRAW_SELECT, 0);
  g::wr16(rec + OBJ_HIDE_REQUEST, 0);
  g::wr16(rec + OBJ_KIND_STATE, 0);
  g::wr16(rec + ANCHOR_INDEX, u16(n));
  g::wr16(rec + OBJ_TRACK_FRAME, u16(-100));
  g::wr16(rec + OBJ_FRAME_COUNT, u16(-200));
  if (linked) g::wr16(link + ANCHOR_INDEX, g::rd16(rec + REC_INDEX));
  g::charge(26);

  // Part take-over along the pool's next links, the linked record first; a
  // next index outside the pool ends the walk as a negative one does.
  g::pc(0x800451CCu);
  const u16 own = g::rd16(rec + REC_INDEX);
  s32 i = n;
  while (linked) {
    const u32 r = pool_record(i);
    if (g::rds16(r + REC_KIND) == 2) {
      if (17 < g::rds16(r + PART_NO)) {
        g::wr16(r + PART_NO, u16(g::rd16(r + PART_NO) - 17));
        g::wr16(r + PART_TRACK_MIRROR, u16(g::rd16(r + PART_TRACK_MIRROR) - 17));
      } else {
        g::wr16(r + PART_NO, u16(g::rd16(r + PART_NO) + 127));
        g::wr16(r + PART_OWNER, own);
      }
      g::charge(10);
    }
    c -= 1;
    g::charge(8);
    if (c <= 0) break;
    i = object_pool::next_index(r);
    if (i < 0) break;
    g::loop(2);
  }
  if (!linked) g::charge(8);  // the walk's one visit, as the count's end leaves it
  g::pc(0x8004528Cu);
  g::wr16(rec + FOLLOWER_READY, 1);
  g::charge(3);
  return true;
}

// Per-call control: flags from the linked record, the step parameters, the
// hand-over answered, at most one track step.
bool control(u32 rec, u32 sp) {
  g::pc(0x8004529Cu);
  g::wr16(rec + OBJ_DRAW_FLAGS, g::rd16(rec + OBJ_DRAW_FLAGS) | 0x1000);
  // A link index outside the pool names no record: the object hangs on
  // nothing and is left as it stands (no flags taken, no step).
  const s32 li = g::rds16(rec + ANCHOR_INDEX);
  if (!object_pool::in_pool(li)) {
    g::charge(4);
    return true;
  }
  const u32 link = pool_record(li);
  // Bits 0 and 14 kept, the others taken from the link alone.
  const u16 flags = object_pool::merge_part_flags(rec, link, link, {.order = object_pool::STORED_ONCE, .own = 0x4001});
  g::charge(18);
  if (flags & 0x8000) return true;
  g::wr16(rec + OBJ_FRAME_STATE, 0);
  g::charge(4);
  if (g::rds16(rec + OBJ_TRACK_FRAME) < 0 || g::rd16(rec + OBJ_TRACK_STATE) == 0) return true;
  const fs scale = g::rdf(kCompanionScale);
  for (u32 i = 0; i < 3; ++i) g::wrf(rec + OBJ_TRACK_SCALE + 4 * i, scale);
  for (u32 i = 0; i < 4; ++i) g::wr16(rec + OBJ_TURN_STEP + 2 * i, 0);
  g::wr32(rec + OBJ_HEIGHT_OFFSET, 0);
  g::wr16(rec + OBJ_PART_CONTROL, 0);
  if (g::rd16(rec + OBJ_DRAW_FLAGS) & 0x2000) g::wr16(rec + OBJ_PART_CONTROL, 2);
  g::wr16(rec + OBJ_FRAME_STATE, 2);
  g::charge(26);
  if (g::rds16(rec + FOLLOWER_TIMER) < 0 && (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_START_ACTION)) {
    g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & ~OBJF_START_ACTION);
    g::wr16(rec + OBJ_FRAME_STATE, 1);
    g::wr16(rec + FOLLOWER_TIMER, u16(g::rd16(link + OBJ_TRACK_FRAME) - 1));
    g::charge(10);
  }
  g::charge(4);
  if (g::rds16(link + TRANSITION_SPAN) <= 0) {
    g::wr16(rec + OBJ_FRAME_STATE, 0);
    g::wr16(rec + OBJ_TRACK_FRAME, u16(-101));
    g::wr16(rec + FOLLOWER_TIMER, 1);
    g::charge(4);
    return true;
  }
  g::charge(6);
  if (g::rds16(kPause) == 0 && g::rds16(rec + FOLLOWER_TIMER) < g::rds16(link + OBJ_TRACK_FRAME)) {
    g::pc(0x80045404u);
    const fs k = g::rdf(kCompanionK);
    g::wr16(rec + OBJ_TRACK_FRAME, u16(g::rd16(rec + OBJ_TRACK_FRAME) + 1));
    g::wr16(rec + FOLLOWER_TIMER, g::rd16(link + OBJ_TRACK_FRAME));
    const bool mirror = (g::rd16(rec + OBJ_PART_CONTROL) & 2) != 0;
    g::charge(14);
    if (s32(g::rds16(rec + OBJ_FRAME_COUNT)) - 1 < g::rds16(rec + OBJ_TRACK_FRAME)) {
      g::wr16(rec + OBJ_TRACK_FRAME, u16(g::rds16(rec + OBJ_FRAME_COUNT) - 1));
      g::charge(4);
    } else {
      const step_locals loc{sp + 0x10, sp + 0x1C, sp + 0x24};
      if (!track_step(rec, g::rds16(rec + OBJ_TRACK_FRAME), k, mirror, loc, {0x80045464u, 0x80045700u, 12}))
        return false;
    }
  }
  g::pc(0x800458ACu);
  g::charge(5);
  return placement(rec, link);
}

}  // namespace

GUEST_ROUTINE(800450D8, 80046570) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(144, 0x68);
  g::pc(0x80045100u);
  g::charge(14);
  if (g::rds16(rec + FOLLOWER_READY) == 0 && !set_up(rec)) return;
  if (!control(rec, fr.sp())) return;
  g::pc(0x80046544u);
  g::charge(12);
  fr.pop();
  g::ret();
}
