// The spawner of flying debris: a kind-12 record at the spawning record's
// position, launched up (at rest, or at a random odd speed) and forward with
// a spin; in modes 3 and 4 it also carries the zone test of player 1 or 2.
#include "guest/tumbling_debris/tumbling_debris.h"

using namespace tumbling_debris;

// The split of the 92 words between the steps is an estimate: six of the
// frame and the moves, three of the answer's test, 34 of the record's fields,
// three of each mode's test, six of mode 3's stores with their jump past mode
// 4's, five of mode 4's, 22 of the position, the angles and the launch; six
// of the end.
GUEST_ROUTINE(800D5AEC, 800D5C58) {
  constexpr int kMode3 = 6 + 2, kMode4 = 5, kModes = 3 + kMode3 + 3 + kMode4, kRecord = 34 + kModes + 22;
  gx::frame fr(32, 24);
  fr.keep(g::S1, 20);
  fr.keep(g::S0, 16);
  const u32 src = g::r(g::A0);
  g::r(g::S0, src);
  g::r(g::S1, g::r(g::A1));
  // The split between the steps is an estimate, and so are the places it
  // lays them at: the frame 6, the allocation's call, the index's test 3,
  // the record's fields 34, the modes 19, the position, angles and links 10,
  // the launch's singles 12 from 0x800D5C14, the frame's close 4.
  g::charge(6);
  if (!g::call(kAlloc, 0x800D5B04u)) return;  // a pool record from the free list
  g::pc(0x800D5B0Cu);
  const s32 index = g::rs(g::V0);
  g::r(g::A0, u32(index));
  g::r(g::V0, u32(index) + u32(index));
  g::charge(3);
  if (object_pool::in_pool(index)) {  // else a full pool (or an answer outside it)
    const u32 rec = kPool + kRecordSize * u32(index);
    g::wr16(rec + REC_INDEX, u16(index));
    g::wr16(rec + REC_FLAGS, 0x4002);
    g::wr16(rec + REC_KIND, u16(KIND_BALLISTIC));
    for (u32 i = 0; i < 4; ++i) g::wr16(rec + REC_WORK + 2 * i, 0);
    g::wr32(rec + REC_HANDLER, kFlyingDebris);
    g::wr32(rec + FLIGHT_OWNER, g::rd32(src + PART_ORDER_TAG));
    g::wr32(rec + FLIGHT_HIT_TEST, kSphereHit);
    g::wr32(rec + FLIGHT_HIT_DATA, kSphereData);
    g::wr32(rec + FLIGHT_STATE, 0);
    g::wr16(rec + FLIGHT_ACTION, 2);
    g::wr32(rec + FLIGHT_ARRIVAL, 0);
    g::wr32(rec + FLIGHT_DRIFT, 0);
    g::charge(34);
    const s32 mode = g::rds32(src + PART_ORDER_CODE);
    g::charge(3);
    if (mode == 3) {
      g::wr32(rec + FLIGHT_TARGET, 0);
      g::wr32(rec + FLIGHT_ARRIVAL, kZoneTest);
      g::wr32(rec + FLIGHT_DRIFT, kPlayerTarget0);
      g::charge(kMode3);
      gx::skips(3 + kMode4);  // mode 4's test and stores
    } else {
      gx::skips(kMode3);  // mode 3's stores
      g::charge(3);
      if (mode == 4) {
        g::wr32(rec + FLIGHT_TARGET, 1);
        g::wr32(rec + FLIGHT_ARRIVAL, kZoneTest);
        g::wr32(rec + FLIGHT_DRIFT, kPlayerTarget1);
        g::charge(kMode4);
      } else {
        gx::skips(kMode4);  // mode 4's stores
      }
    }
    for (u32 i = 0; i < 3; ++i) {
      g::r(g::V0, g::rd32(src + PART_POS + 4 * i));
      g::wr32(rec + FLIGHT_POS + 4 * i, g::r(g::V0));
    }
    for (u32 i = 0; i < 3; ++i) g::wr16(rec + FLIGHT_ANGLES + 2 * i, 0);
    g::wr32(rec + DEBRIS_LINKS, 0);
    g::charge(10);
    g::pc(0x800D5C14u);
    g::wrf(rec + DEBRIS_VEL_Y, fs::cvt(g::rs(g::S1)));
    g::wrf(rec + DEBRIS_VEL_FWD, g::rdf(kLaunchForward));
    g::wrf(rec + FLIGHT_RATES, g::rdf(kLaunchSpin));
    g::wr32(rec + DEBRIS_SPIN, 0);
    g::wr32(rec + DEBRIS_TILT_RATE, 0);
    g::charge(12);
  } else {
    gx::skips(kRecord);  // the record's fields
  }
  fr.restore(g::S1, 20);
  fr.restore(g::S0, 16);
  g::charge(4);
  fr.pop();
  g::ret();
}

// The spawner with the debris at rest.
GUEST_ROUTINE(800D5C5C, 800D5C78) {
  gx::frame fr(24, 16);
  g::charge(2);  // the frame
  // a0 passed on unchanged, a1 := 0 in the jal's delay slot.
  if (!gx::call_args(kSpawnDebris, 0x800D5C64u, 0, g::r(g::A0), 0)) return;
  g::pc(0x800D5C6Cu);
  g::charge(2);
  fr.pop();
  g::ret();
}

// The spawner with a random odd upward speed, 255 to 765.
GUEST_ROUTINE(800D5C7C, 800D5CB4) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  g::r(g::S0, g::r(g::A0));
  g::charge(3);                                    // the frame; s0's move in the jal's delay slot
  if (!g::call(kRandomByte, 0x800D5C88u)) return;  // a random byte
  g::pc(0x800D5C90u);
  const u32 twice = (g::r(g::V0) & 0xFFu) * 2u;
  g::r(g::V0, twice);
  g::charge(2);
  // a0 := s0, a1 := twice + 255 in the jal's delay slot.
  if (!gx::call_args(kSpawnDebris, 0x800D5C9Cu, 1, g::r(g::S0), twice + 255u)) return;
  g::pc(0x800D5CA4u);
  fr.restore(g::S0, 16);
  g::charge(3);
  fr.pop();
  g::ret();
}
