// The sound set whose four switches gate the groups of sound requests, the
// sound switch-on, and an object's sound parameter: its speed and the
// movement's component towards this cabinet's player.
#include "guest/object_sounds/object_sounds.h"
#include "guest/pose_maths/pose_maths.h"

using namespace object_sounds;
using g::fr;
using g::fs;

// a0 = record, a1 = new position. The value word from the movement since
// the stored position and the direction to the player; then the new
// position is stored.
GUEST_ROUTINE(800B3BB8, 800B3E5C) {
  const u32 rec = g::r(g::A0), pos = g::r(g::A1);
  g::r(g::A2, rec);
  g::pc(0x800B3BBCu);
  // Step 1 (0x800B3BB8-0x800B3BE4, 12 words): a2 := a0, the three tests,
  // and for no stored position the store of 0 and the jump to the copy.
  // Each test is taken as its load, its branch and the slot (an estimate):
  // a path that finds a word non-zero leaves the tests after it out.
  const u32 sx = g::rd32(rec + in_block(OBJ_SOUND_POS)), sy = g::rd32(rec + in_block(OBJ_SOUND_POS) + 4u),
            sz = g::rd32(rec + in_block(OBJ_SOUND_POS) + 8u);
  if (sx == 0 && sy == 0 && sz == 0) {
    g::wr32(rec + in_block(OBJ_MOVED), 0);
    g::charge(12);
    gx::skips(48 + 56 + 8 + 39);  // steps 2-10
  } else {
    const int tested = sx != 0 ? 3 : sy != 0 ? 6 : 9;
    g::charge(1 + tested);
    gx::skips(9 - tested + 2);  // the tests after it, the store of 0 and the jump
    g::pc(0x800B3BE8u);
    const fs c0 = g::rdf(kParamConsts);
    const fs mx = diff24(g::rd32(pos), g::rd32(rec + in_block(OBJ_SOUND_POS))) * c0;
    const fs my = diff24(g::rd32(pos + 4u), g::rd32(rec + in_block(OBJ_SOUND_POS) + 4u)) * g::rdf(kParamConsts);
    const fs mz = diff24(g::rd32(pos + 8u), g::rd32(rec + in_block(OBJ_SOUND_POS) + 8u)) * g::rdf(kParamConsts);
    const fs zero = fs::of_bits(0);
    const fs t0 = mx * mx;
    const fs t1 = t0 + (my * my);
    const fs s = t1 + (mz * mz);
    const fs length = g::lt(s, zero) ? zero : fs::sqrt(s);
    s32 k = fs::trunc(length * g::rdf(kParamConsts + 4u));
    // Steps 2-4 (0x800B3BE8-0x800B3CA4, 48 words); the clamp's store taken
    // as one word (an estimate).
    g::charge(47);
    if (k >= 0x4001) {
      k = 0x4000;
      g::charge(1);
    } else {
      gx::skips(1);  // the clamp's store
    }
    g::pc(0x800B3CA8u);
    const u32 player = player_record::kRecords + player_record::kRecordSize * g::rd32(player_record::kLocalIndex);
    const fs c2 = g::rdf(kParamConsts + 8u);
    const fs qx = diff24(g::rd32(player + player_record::PR_POS), g::rd32(rec + in_block(OBJ_SOUND_POS))) * c2;
    const fs qy = diff24(g::rd32(player + player_record::PR_POS + 4u), g::rd32(rec + in_block(OBJ_SOUND_POS) + 4u)) *
                  g::rdf(kParamConsts + 8u);
    const fs qz = diff24(g::rd32(player + player_record::PR_POS + 8u), g::rd32(rec + in_block(OBJ_SOUND_POS) + 8u)) *
                  g::rdf(kParamConsts + 8u);
    const fs t2 = qx * qx;
    const fs t3 = t2 + (qy * qy);
    const fs t = t3 + (qz * qz);
    const fs distance = g::lt(t, zero) ? zero : fs::sqrt(t);
    const fs t4 = mx * qx;
    const fs t5 = t4 + (my * qy);
    const fs dot = t5 + (mz * qz);
    g::charge(56);  // steps 5-8 (0x800B3CA8-0x800B3D84)
    g::pc(0x800B3D88u);
    // Step 9 (0x800B3D88-0x800B3DA4, 8 words) and step 10 (0x800B3DA8-
    // 0x800B3E40, 39 words). Where their decisions leave them is an
    // estimate: a float test is its compare, its branch and the slot; each
    // early end a store and a jump with its slot; the split's two sides 5
    // and 3 words.
    u32 value;
    if (g::eq(distance, zero)) {
      value = u32(k + 0x4000);
      g::charge(8);
      gx::skips(39);  // step 10
    } else {
      g::charge(3);
      gx::skips(5);  // the rest of step 9
      const fs v = dot / distance;
      const fs r = g::rdf(kParamConsts + 12u) - v;
      g::charge(8);
      if (g::eq(r, zero)) {
        value = 0x4000u;
        g::charge(3);
        gx::skips(28);  // the factor and the split
      } else {
        gx::skips(3);  // the early end
        const fs c5 = g::rdf(kParamConsts + 20u);
        const fs f = ((g::rdf(kParamConsts + 16u) / r) - c5) * g::rdf(kParamConsts + 24u) + c5;
        const fs gv = fs::cvt(k + 0x4000) * f;
        const fs c7 = g::rdf(kParamConsts + 28u);
        g::charge(20);
        value = pose_maths::unsigned_word(gv, c7, {.split_charge = 5, .plain_charge = 3});
      }
    }
    g::wr32(rec + in_block(OBJ_MOVED), value);
  }
  g::pc(0x800B3E44u);
  g::wr32(rec + in_block(OBJ_SOUND_POS), g::rd32(pos));
  g::wr32(rec + in_block(OBJ_SOUND_POS) + 4u, g::rd32(pos + 4u));
  g::wr32(rec + in_block(OBJ_SOUND_POS) + 8u, g::rd32(pos + 8u));
  g::charge(5);  // step 11 (0x800B3E44-0x800B3E5C) but its return's pair
  g::ret();
}

// a0 = set: its table entry, or the substitute block for sets 0-2 while
// the setting byte is 0.
GUEST_ROUTINE(800B3E60, 800B3E9C, 0x800B3E9Cu) {
  if (gx::run_on(pc, 0x800B3E9Cu, kSoundOn)) return;
  g::pc(0x800B3E60u);
  const u32 set = g::r(g::A0);
  g::wr32(kSoundSetNumber, set);
  g::wr32(kSoundSet, kSetTable + 8u * set);
  gx::stretch(0x800B3E60u, 0x800B3E80u);  // the set number, the pointer and the test of set 3
  if (set != 3u) {
    gx::stretch(0x800B3E84u, 0x800B3E8Cu);  // the setting byte's test
    if (g::rd8(kDemoSetting) == 0) {
      g::wr32(kSoundSet, kSubstituteSet);
      gx::stretch(0x800B3E90u, 0x800B3E94u);  // the substitute block
    } else {
      gx::skips(0x800B3E90u, 0x800B3E94u);
    }
  } else {
    gx::skips(0x800B3E84u, 0x800B3E94u);  // the byte's test and the substitute block
  }
  g::pc(0x800B3E98u);
  gx::exit_stretch(0x800B3E98u, 0x800B3E9Cu);
  g::ret();
}

// Sound switch-on: the once flag cleared, set 3, requests enabled.
GUEST_ROUTINE(800B3EA0, 800B3EC4, 0x800B3EC4u) {
  if (gx::run_on(pc, 0x800B3EC4u, kVoiceCue)) return;
  g::pc(0x800B3EA0u);
  g::wr32(kOnceFlag, 0);
  g::wr32(kSoundSetNumber, 3);
  g::wr32(kSoundSet, kSetTable + 24u);
  g::wr16(kSoundEnable, 1);
  gx::exit_stretch(0x800B3EA0u, 0x800B3EC4u);  // straight through its range
  g::ret();
}
