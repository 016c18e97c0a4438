// The carried object that turns toward a player: placed from its carrier
// like the other carried objects, then its y angle stepped toward the
// qualifying player, its marker counter run, and its model drawn through one
// of three packet builders chosen by its own and its parent's draw bits.
#include "guest/swings_and_aims/swings_and_aims.h"

using namespace swings_and_aims;

namespace {

constexpr carried_layout kLayout{kAimingConsts,
                                 0x80109DA8u,
                                 0x80109DE4u,
                                 0,
                                 0x80109E34u,
                                 0x80109E9Cu,
                                 0x8010A024u,
                                 0x8010A470u,
                                 0x8010A620u,
                                 {0x8010A08Cu, 0x8010A0E0u, 0x8010A1ACu, 0x8010A344u},
                                 {0x8010A688u, 0x8010A700u, 0x8010A7D4u, 0x8010A96Cu},
                                 true};
constexpr saves kSaves{24, 8, 64, 68};

}  // namespace

// a0 = record; entered through a handler address in the program's data.
GUEST_ROUTINE(80109D90, 8010AB0C) {
  gx::frame fr(72, 56);
  keep(fr, kSaves);
  const u32 rec = g::r(g::A0);
  u32 parent_flags = 0;
  const carried_flow f = place_carried(kLayout, rec, parent_flags);
  if (f == CARRIED_UNWIND) return;
  g::r(g::S7, parent_flags);
  if (f == CARRIED_PLACED) {
    g::pc(0x8010AA3Cu);
    g::charge(4);
    if (g::rds16(kPause) == 0 && !gx::call1(kYAimStep, 0x8010AA48u, rec)) return;
    if (!gx::call2(kBlinkTimer, 0x8010AA54u, rec, rec + REC_WORK)) return;  // the blink timer and its marker
    const s32 model = g::rds16(rec + OBJ_MODEL);
    g::charge(3);
    if (model >= 0) {
      const u32 pos = rec + OBJ_WORLD_POS, mtx = rec + OBJ_WORLD_MATRIX;
      g::charge(6);
      if ((g::rd16(rec + OBJ_DRAW_FLAGS) & DRAWF_ALT_BUILDER) || (g::r(g::S7) & DRAWF_ALT_BUILDER)) {
        if (!gx::call3(kModelPacketAlt, 0x8010AA88u, u32(model), pos, mtx)) return;
      } else if (g::rd16(rec + OBJ_TRACK_SELECT) & TRACKSEL_THIRD_BUILDER) {
        g::charge(2);
        if (!gx::call5(kModelPacketThird, 0x8010AAB8u, u32(model), pos, mtx, kThirdBuilderA3, kThirdBuilderArg5))
          return;
      } else {
        g::charge(2);
        if (!gx::call3(kModelPacket, 0x8010AAD0u, u32(model), pos, mtx)) return;
      }
    }
  }
  g::pc(0x8010AAD8u);
  restore(fr, kSaves);
  fr.pop();
  g::ret();
}
