// The carried object that turns toward a player: placed from its carrier
// like the other carried objects, then its y angle stepped toward the
// qualifying player, its marker counter run, and its model drawn through one
// of three packet builders chosen by its own and its parent's draw bits.
#include "guest/swings_and_aims/swings_and_aims.h"

using namespace swings_and_aims;

namespace {

constexpr carried_layout kLayout{kAimingConsts,
                                 0x80109DB8u,
                                 0x80109DE4u,
                                 0,
                                 0x80109E34u,
                                 0x80109E9Cu,
                                 0x8010A024u,
                                 0x8010A470u,
                                 0x8010A620u,
                                 {0x8010A08Cu, 0x8010A0E0u, 0x8010A1ACu, 0x8010A344u},
                                 {0x8010A688u, 0x8010A700u, 0x8010A7D4u, 0x8010A96Cu},
                                 true,
                                 {.range = 864,
                                  .head = 15,
                                  .prev_pos = 0,
                                  .swing = 0,
                                  .parent_place = 95,
                                  .link_place = 110,
                                  .tail = 14,
                                  .moved_row = true}};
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
    // The stage's 39 words (0x8010AA3C-0x8010AAD4) by its calls' sites: the
    // pause test 3 (the record moved in its delay slot), the aim step's
    // pair, the counter's move and pair, the model's test 3, the choice of
    // the first builder 8 and its pair with the jump to the epilogue, the
    // second's test 4, its arguments 4 and its pair with the jump, the
    // third's two moves and its pair 4. The split between the choice's
    // tests and the moves is an estimate.
    constexpr int kFirst = 4, kSecondTest = 4, kSecondArgs = 4, kSecond = 4, kThird = 4;
    g::pc(0x8010AA3Cu);
    g::charge(3);
    g::r(g::A0, rec);
    if (g::rds16(kPause) == 0) {
      if (!g::call(kYAimStep, 0x8010AA48u)) return;
    } else {
      gx::skips(2);  // paused: the aim step's call left out
    }
    if (!gx::call2_in_slot(kBlinkTimer, 0x8010AA54u, rec, rec + REC_WORK)) return;  // the blink timer and its marker
    const s32 model = g::rds16(rec + OBJ_MODEL);
    g::charge(3);
    if (model >= 0) {
      const u32 pos = rec + OBJ_WORLD_POS, mtx = rec + OBJ_WORLD_MATRIX;
      g::r(g::A0, u32(model));
      g::r(g::A1, pos);
      g::r(g::A2, mtx);
      g::charge(8);
      if ((g::rd16(rec + OBJ_DRAW_FLAGS) & DRAWF_ALT_BUILDER) || (g::r(g::S7) & DRAWF_ALT_BUILDER)) {
        if (!g::call(kModelPacketAlt, 0x8010AA88u)) return;
        g::charge(kFirst - 2);
        gx::skips(kSecondTest + kSecondArgs + kSecond + kThird);  // the first builder: the others left out
      } else {
        g::charge(kSecondTest);
        if (g::rd16(rec + OBJ_TRACK_SELECT) & TRACKSEL_THIRD_BUILDER) {
          g::wr32(g::r(g::SP) + 16, kThirdBuilderArg5);
          g::r(g::A3, kThirdBuilderA3);
          g::charge(kSecondArgs);
          if (!g::call(kModelPacketThird, 0x8010AAB8u)) return;
          g::charge(kSecond - 2);
          gx::skips(kFirst + kThird);  // the second builder: the first and the third left out
        } else {
          g::charge(kThird - 2);
          if (!g::call(kModelPacket, 0x8010AAD0u)) return;
          gx::skips(kFirst + kSecondArgs + kSecond);  // the third builder: the first and the second left out
        }
      }
    } else {
      // Nothing drawn: the builders' choice and calls left out.
      gx::skips(8 + kFirst + kSecondTest + kSecondArgs + kSecond + kThird);
    }
  }
  g::pc(0x8010AAD8u);
  restore(fr, kSaves);
  fr.pop();
  g::ret();
}
