// Behaviour routines of the object a record uses while no segment runs: a
// track list that plays its key-framed tracks one after the other, and a
// straight move, angles turning evenly, from the record's pose at the start
// to a target pose.
#include "guest/record_behaviours/record_behaviours.h"

using namespace record_behaviours;

namespace {

// Opens the list entry's track into the record's track state at frame 0.
bool open_entry(u32 rec, u32 entry, u32 site) {
  g::wr16(rec + PR_TRACK_ID, u16(entry));
  g::charge(3);
  return gx::call4(kOpenById, site, entry & 0xFFFFu, 0xFFFFFFFFu, rec + PR_TRACK, rec + PR_TRACK_LEN);
}

}  // namespace

// Track-list start: the first entry's track, unless the list is empty.
GUEST_ROUTINE(800A2010, 800A2078) {
  gx::frame fr(24, 16);
  const u32 rec = g::r(g::A0);
  g::pc(0x800A2010u);
  g::wr32(rec + PR_LIST_INDEX, 0);
  const u32 entry = g::rd32(g::rd32(rec + PR_IDLE_OBJECT) + 4);
  g::charge(9);  // the frame, the index's store and the entry's test (the split is an estimate)
  if (s16(entry) == -1) {
    gx::skips(3 + 6 + 4);  // the entry's track opened at frame 0
  } else {
    if (!open_entry(rec, entry, 0x800A2050u)) return;
    g::pc(0x800A2058u);
    g::wr16(rec + PR_TRACK_POS, 0);
    g::wr32(rec + PR_LIST_INDEX, g::rd32(rec + PR_LIST_INDEX) + 1);
    g::charge(4);
  }
  g::charge(3);
  fr.pop();
  g::ret();
}

// Track-list per-frame routine: at the end of a track the next entry's.
GUEST_ROUTINE(800A207C, 800A2154) {
  gx::frame fr(24, 16);
  const u32 rec = g::r(g::A0);
  g::pc(0x800A207Cu);
  const s32 frame = g::rds16(rec + PR_TRACK_POS);
  const s32 last = s32(g::rds16(rec + PR_TRACK_LEN)) - 1;
  const s32 i = g::rds32(rec + PR_LIST_INDEX);
  // The frame, the loads and the end test; then the index's test (the split
  // between the steps is an estimate).
  g::charge(11);
  bool mirror = true;
  if (frame < last)
    gx::skips(3);  // the index's test
  else
    g::charge(3);
  if (frame < last || i <= 0) {
    gx::skips(6 + 2 + 12);  // the list's next entry
  } else {
    mirror = false;
    g::pc(0x800A20B4u);
    const u32 entry = g::rd32(g::rd32(rec + PR_IDLE_OBJECT) + 4 + 4 * u32(i));
    g::charge(6);
    if (s16(entry) == -1) {
      g::wr32(rec + PR_LIST_INDEX, 0);  // the list is finished
      g::charge(2);
      gx::skips(12);  // the entry's track opened
    } else {
      gx::skips(2);  // the list's end
      if (!open_entry(rec, entry, 0x800A20E8u)) return;
      g::pc(0x800A20F0u);
      g::wr16(rec + PR_TRACK_POS, 0);
      g::wr32(rec + PR_LIST_INDEX, u32(i + 1));
      g::charge(3);
    }
  }
  if (mirror) {
    g::pc(0x800A20F0u);
    end_mirror(rec);
  } else {
    gx::skips(8);  // the end mirror
  }
  g::pc(0x800A2110u);
  g::charge(2);
  if (!gx::call4(kTrackEval, 0x800A2128u, u32(s32(g::rds16(rec + PR_TRACK_POS))), rec + PR_TRACK, rec, rec + PR_ANGLES))
    return;
  g::charge(3);
  fr.pop();
  g::ret();
}

// Linear-move start: length (at least 2) from the object, frame 0, the
// present pose kept as the start pose.
GUEST_ROUTINE(800A2158, 800A21B0) {
  const u32 rec = g::r(g::A0);
  g::pc(0x800A2158u);
  const s16 length = g::rds16(g::rd32(rec + PR_IDLE_OBJECT) + LIN_LENGTH + 2);
  g::wr16(rec + PR_TRACK_LEN, u16(length < 2 ? 2 : length));
  g::wr16(rec + PR_TRACK_POS, 0);
  g::charge(8);
  for (u32 k = 0; k < 12; k += 4) g::wr32(rec + PR_START_POS + k, g::rd32(rec + PR_POS + k));
  for (u32 k = 0; k < 6; k += 2) g::wr16(rec + PR_START_ANGLES + k, g::rd16(rec + PR_ANGLES + k));
  g::charge(13);
  g::ret();
}

// Linear-move per-frame routine: the pose at frame / (limit - 1) of the way.
GUEST_ROUTINE(800A21B4, 800A236C) {
  const u32 rec = g::r(g::A0);
  g::pc(0x800A21B4u);
  const u32 object = g::rd32(rec + PR_IDLE_OBJECT);
  // The object's load with the move's load and conversion slots, and two
  // words by the mirror (the split between the steps is an estimate).
  g::charge(22);
  linear_pose(rec, object + LIN_TARGET, object + LIN_ANGLES, 4);
  g::pc(0x800A2340u);
  end_mirror(rec);
  g::charge(2);
  g::ret();
}
