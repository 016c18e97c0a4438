// What the scene routines' tests share: every drawing routine stubbed and
// logged with its arguments (stack words included), a sine table with
// recognisable entries, and helpers that lay out tile grids and sector lists.
#pragma once
#include <ostream>
#include <vector>

#include "guest/scenes/scenes.h"
#include "guest/testing/routine_test.h"

// One logged call: routine, a0-a3 and the stack words sp+16..sp+28 that it
// takes (0 for the others).
struct drawn {
  u32 addr, a0, a1 = 0, a2 = 0, a3 = 0, s4 = 0, s5 = 0, s6 = 0, s7 = 0;
  bool operator==(const drawn& o) const {
    return addr == o.addr && a0 == o.a0 && a1 == o.a1 && a2 == o.a2 && a3 == o.a3 && s4 == o.s4 && s5 == o.s5 &&
           s6 == o.s6 && s7 == o.s7;
  }
};
inline std::ostream& operator<<(std::ostream& os, const drawn& d) {
  return os << std::hex << "{" << d.addr << ": " << d.a0 << " " << d.a1 << " " << d.a2 << " " << d.a3 << " | " << d.s4
            << " " << d.s5 << " " << d.s6 << " " << d.s7 << "}" << std::dec;
}

class SceneTest : public GuestRoutineTest {
 protected:
  std::vector<drawn> log;
  std::vector<u32> selectors;  // the matrix-routine selector at each logged call

  void SetUp() override {
    GuestRoutineTest::SetUp();
    log.clear();
    selectors.clear();
    g::wr32(0x802CEF3Cu, 7);
    for (u32 a : {scenes::kPacketDraw, scenes::kValueDraw, scenes::kAngleDraw, scenes::kScaledDraw, scenes::kMarker,
                  scenes::kSelectedRotation, scenes::kRotYXZ, scenes::kEffectHeight, scenes::kParticlePass,
                  scenes::kPlacementGroupDraw})
      if (stubbed(a)) logged(a);
    stub(scenes::kSelect, [this](u32) {
      g::wr32(0x802CEF3Cu, g::r(g::A0));
      log.push_back({scenes::kSelect, g::r(g::A0), 0, 0, 0});
      selectors.push_back(0);
    });
    g::wr32(scenes::kHitIdPtr, scenes::kHitIds);
  }
  // Routines under test are left unstubbed by the fixtures that test them.
  virtual bool stubbed(u32) const { return true; }
  void logged(u32 addr) {
    stub(addr, [this, addr](u32) {
      const u32 sp = g::r(g::SP);
      // The stack words the routine takes: the value draw's matrix, the
      // angle draw's three angles, the scaled draw's scale after them.
      const u32 words = addr == scenes::kValueDraw    ? 1
                        : addr == scenes::kAngleDraw  ? 3
                        : addr == scenes::kScaledDraw ? 4
                                                      : 0;
      log.push_back({addr, g::r(g::A0), g::r(g::A1), g::r(g::A2), addr == scenes::kPacketDraw ? 0 : g::r(g::A3),
                     words > 0 ? peek32(sp + 16) : 0, words > 1 ? peek32(sp + 20) : 0, words > 2 ? peek32(sp + 24) : 0,
                     words > 3 ? peek32(sp + 28) : 0});
      selectors.push_back(g::rd32(0x802CEF3Cu));
    });
  }
  std::vector<drawn> of(u32 addr) const {
    std::vector<drawn> v;
    for (const auto& d : log)
      if (d.addr == addr) v.push_back(d);
    return v;
  }
  std::vector<u32> models(u32 addr) const {
    std::vector<u32> v;
    for (const auto& d : log)
      if (d.addr == addr) v.push_back(d.a0);
    return v;
  }
  static drawn packet(u32 model) { return {scenes::kPacketDraw, model, scenes::kFixedPos, scenes::kFixedMatrix}; }
  std::vector<u16> hit_ids() {
    std::vector<u16> v;
    for (u32 p = scenes::kHitIds; p < g::rd32(scenes::kHitIdPtr); p += 2) v.push_back(peek16(p));
    return v;
  }
  void sine(u32 a, s16 v) { poke16(0x802D3090u + 2 * (a & 0xFFFF), u16(v)); }
  void view(s32 x, s32 y, s32 z, u16 heading) {
    poke32(scenes::kViewX, u32(x));
    poke32(scenes::kViewY, u32(y));
    poke32(scenes::kViewZ, u32(z));
    poke16(scenes::kViewAngleY, heading);
  }
  // A tile grid at `at` and the cell offset list of sector `sector`.
  void grid(u32 at, s32 x, s32 z, s32 cw, s32 ch, s16 cols, s16 rows, s16 base_a, s16 base_b) {
    poke32(at, u32(x));
    poke32(at + 4, u32(z));
    poke32(at + 8, u32(cw));
    poke32(at + 12, u32(ch));
    poke16(at + 16, u16(cols));
    poke16(at + 18, u16(rows));
    poke16(at + 24, u16(base_a));
    poke16(at + 26, u16(base_b));
  }
  void sector(u32 k, u32 list, u16 flags, const std::vector<u16>& entries) {
    poke32(scenes::kSectorTable + 8 * k, list);
    poke16(scenes::kSectorTable + 8 * k + 4, flags);
    for (size_t i = 0; i < entries.size(); ++i) poke16(list + 2 * u32(i), entries[i]);
  }
  static u16 off(s8 dc, s8 dr) { return u16((u8(dc) << 8) | u8(dr)); }
};
