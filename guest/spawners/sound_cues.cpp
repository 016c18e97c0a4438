// Sound cue of a hit: a cue number 0-7 picks, through the program's jump
// table, one of six sound codes, which is requested at the hit point with an
// owner key, unless the game is held or the sound set's gate is off.
#include "guest/spawners/spawners.h"

using namespace spawners;

namespace {

constexpr u32 kEpilogue = 0x80083280u;
// Case blocks and the code each requests.
struct cue_case {
  u32 at;
  u32 code;
};
constexpr cue_case kCases[6] = {{0x800831D8u, 0x3C}, {0x800831F0u, 0x41}, {0x80083208u, 0x51},
                                {0x80083220u, 0x46}, {0x80083238u, 0x40}, {0x80083250u, 0x47}};

void epilogue() {
  g::pc(kEpilogue);
  const u32 sp = g::r(g::SP);
  gx::restore_at(sp, g::RA, 24);
  gx::restore_at(sp, g::S1, 20);
  gx::restore_at(sp, g::S0, 16);
  g::r(g::SP, sp + 32);
  g::charge(4);  // 0x80083280-0x8008328C; the return and its empty delay slot follow
  g::ret();
}

}  // namespace

GUEST_ROUTINE(80083190, 80083294, 0x800831D8u, 0x800831F0u, 0x80083208u, 0x80083220u, 0x80083238u, 0x80083250u) {
  if (pc == 0x80083190u) {
    const u32 sp = g::r(g::SP) - 32;
    g::r(g::SP, sp);
    gx::keep_at(sp, g::RA, 24);
    gx::keep_at(sp, g::S1, 20);
    gx::keep_at(sp, g::S0, 16);
    g::r(g::S0, g::r(g::A1));
    // 0x80083190-0x800831B4: the frame (to the flag's read), the flag test
    // and its branch.
    g::charge(gx::words(0x80083190u, 0x800831A4u));
    g::pc(0x800831A8u);
    const u8 flags = g::rd8(kGameFlags);
    g::r(g::S1, g::r(g::A2));
    g::charge(gx::words(0x800831A8u, 0x800831B4u));
    const u32 cue = g::r(g::A0);
    if (flags & 0x08u) {
      gx::skips(8);  // the bound test, the table word and the computed jump
      epilogue();
      return;
    }
    g::charge(3);  // 0x800831B8-0x800831C0: the bound test and its branch
    if (cue >= 8) {
      gx::skips(5);  // the table word and the computed jump
      epilogue();
      return;
    }
    g::pc(0x800831C8u);
    const u32 target = g::rd32(kCueTable + 4 * cue);
    g::charge(3);  // 0x800831C4-0x800831CC: the table word; the jr and its slot follow
    // Each word of the table names one of the case blocks below; any other
    // address goes to the core's jump, which reports it. The epilogue is
    // run by the case block's path.
    gx::skips(6);
    g::jump(target);
    return;
  }
  u32 code = 0;
  for (const cue_case& c : kCases)
    if (pc == c.at) code = c.code;
  g::pc(pc);
  const u32 gate = g::rd32(prog::kSoundSet);
  const s16 on = g::rds16(gate + 4);
  g::r(g::V0, u32(s32(on)));
  g::r(g::A0, code);
  g::charge(4);  // the gate's two loads and its branch, the code in the delay slot
  if (on == 0) {
    // The call sequence 0x80083260-0x8008327C, and the jump to it of every
    // block but the last.
    gx::skips(pc != kCases[5].at ? 10 : 8);
    epilogue();
    return;
  }
  // Every block but the last jumps to the call sequence (the jump and its
  // empty delay slot); the last runs on into it.
  if (pc != kCases[5].at) g::charge(2);
  if (!g::call(kSoundChoose, 0x80083260u)) return;  // sound code avoiding a busy voice
  // 0x80083268-0x80083274: the halfword's sign, a1 and a2; a3 in the
  // request's delay slot.
  g::r(g::A0, u32(s32(s16(g::r(g::V0)))));
  g::r(g::A1, g::r(g::S0));
  g::r(g::A2, 0);
  g::r(g::A3, g::r(g::S1));
  g::charge(4);
  if (!g::call(prog::kSoundRequest, 0x80083278u)) return;
  epilogue();
}
