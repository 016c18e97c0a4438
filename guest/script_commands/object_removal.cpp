// Script commands that end objects: every other live object but those of one
// id, or the object of one key (or the running one). When the running object
// tells the other cabinet and the ended one does not, the end message goes
// out for the ended one first; a full link queue makes the command retry.
#include "guest/script_commands/script_commands.h"

using namespace script_commands;

namespace {

constexpr u32 kFrame = 48;
constexpr int kRaSlot = 44;

void keep_s(const gx::frame& fr) {
  for (int i = 0; i < 6; ++i) fr.keep(g::S0 + i, 16 + 4 * u32(i));
}
void restore_s(const gx::frame& fr) {
  for (int i = 0; i < 6; ++i) fr.restore(g::S0 + i, 16 + 4 * u32(i));
}
void leave(const gx::frame& fr) {
  restore_s(fr);
  g::charge(9);
  fr.pop();
  g::ret();
}

}  // namespace

// End all other live objects except those whose id is the halfword at the
// command's word P (none spared but id -1 when P is 0xFFFFFFFF).
// The split between the steps is an estimate, and so are the places it lays
// them at (only the range is given): the frame 8 (sp, ra, s0-s5), the
// argument's move and the cursor's start 2, the command 8 (its load, the
// continuation's store, the word P, its -1 test and the spared id), a pass
// of the walk 55 (the next index and its live test 6, one pass of the walk
// over records that are not live 12, the record's tests 14 and their branch
// back 2, the sending tests 8, the message's moves 4, its pair and the
// refusal's test 2, the end's move 1 and its pair, the branch back 2), the
// command's step 4, the reloads 9 and the return. The frame, the pass and
// the return keep their words; the words of the range no step names are
// shared out over the others by their words, so that a refused message
// charges only the steps it runs.
constexpr int kRemovalPass = 55;
constexpr gx::step kRemoveOthersSteps[] = {
    {.name = "frame", .fixed = 8},  // sp, ra, s0-s5
    {.name = "arguments", .words = 2}, {.name = "command", .words = 8}, {.name = "pass", .fixed = kRemovalPass},
    {.name = "step", .words = 4},      {.name = "reloads", .words = 9}, {.name = "return", .fixed = 2},
};
constexpr gx::layout kRemoveOthers = gx::lay_out({.first = 0x800B9F38u, .last = 0x800BA134u}, kRemoveOthersSteps);

GUEST_ROUTINE(800B9F38, 800BA134) {
  constexpr gx::laid<kRemoveOthers> lay;
  constexpr int skip_dead = 12;
  // The reloads, where every path leaves.
  const auto finish = [&](const gx::frame& f) {
    g::pc(lay.at("reloads"));
    lay.lead("reloads");  // its words are the leave's own
    leave(f);
  };
  gx::frame fr(kFrame, kRaSlot);
  keep_s(fr);
  lay.run("frame");
  const u32 self = g::r(g::A0);
  lay.run("arguments");
  g::pc(lay.at("command"));
  const u32 cmd = g::rd32(self + in_block(OBJ_SCRIPT_PC));
  g::wr32(self + in_block(OBJ_SCRIPT_CONT), cmd + 8);
  const u32 p = g::rd32(cmd + 4);
  const s32 spared = p == 0xFFFFFFFFu ? -1 : s32(g::rds16(p));
  lay.run("command");

  const u32 pass = lay.at("pass");
  s32 cursor = -1;
  for (;;) {
    g::pc(pass);
    s32 i = cursor < 0 ? object_pool::first_active() : object_pool::next_index(object_pool::record(cursor));
    g::charge(6);
    while (i >= 0 && !live(object_pool::record(i))) {
      i = object_pool::next_index(object_pool::record(i));
      gx::loop_pass(skip_dead, skip_dead);
    }
    gx::skips(skip_dead);  // the walk over records that are not live leaves here
    if (i < 0) {
      gx::skips(37);  // the rest of the pass
      break;
    }
    cursor = i;
    const u32 b = block_of(i);
    g::pc(pass + 4u * (6 + skip_dead));
    g::charge(14);
    if ((g::rd32(b + in_block(OBJ_STATE_FLAGS)) & SF_SPARED) != 0 || b == self ||
        g::rds16(b + in_block(REC_ID)) == s16(spared)) {
      gx::skips(21);  // steps 5 and 6
      gx::loop_pass(2, kRemovalPass);
      continue;
    }
    gx::skips(2);  // the spared record's branch back
    g::pc(pass + 4u * (6 + skip_dead + 14 + 2));
    g::charge(8);
    if (block_sends(self) && !block_sends(b)) {
      if (!queue_end_message(b, pass + 4u * (6 + skip_dead + 14 + 2 + 8 + 4))) return;
      g::pc(pass + 4u * (6 + skip_dead + 14 + 2 + 8 + 6));
      g::charge(2);
      if (g::rs(g::V0) < 0) {
        gx::skips(3 + 2);  // the end's call, the branch back
        lay.skip("step");
        return finish(fr);
      }
    } else {
      gx::skips(8);  // the message
    }
    if (!gx::call1(kRemoveByOwner, pass + 4u * (6 + skip_dead + 14 + 2 + 8 + 8 + 1), b)) return;  // end one object
    gx::loop_pass(2, kRemovalPass);
  }
  g::pc(lay.at("step"));
  advance(self, 8);
  lay.run("step");
  finish(fr);
}

// Mark every record that asked to be released, for the pool's next pass.
GUEST_ROUTINE(800BA138, 800BA154) {
  gx::frame fr(24, 16);
  g::charge(2);
  if (!g::call(object_pool::kMarkDeferred, 0x800BA140u)) return;
  g::pc(0x800BA148u);
  g::charge(2);
  fr.pop();
  g::ret();
}

// End the object with the command's key K, or the running one for K =
// 0xFFFFFFFF (which never advances: its script stops with it).
GUEST_ROUTINE(800BA60C, 800BA728) {
  gx::frame fr(kFrame, kRaSlot);
  keep_s(fr);
  const u32 self = g::r(g::A0);
  // The split between the steps is an estimate, and so are the places it
  // lays them at (no addresses inside); the frame's 10 words before the
  // first step.
  constexpr int found = 18 + 8 + 3;  // steps 5 and 6: the block and the sending tests, the message, the end
  g::charge(10);
  g::pc(0x800BA634u);
  const u32 cmd = g::rd32(self + in_block(OBJ_SCRIPT_PC));
  g::wr32(self + in_block(OBJ_SCRIPT_CONT), cmd);
  const u32 key = g::rd32(cmd + 4);
  g::charge(8);
  if (key == 0xFFFFFFFFu) {
    if (!gx::call1(kRemoveByOwner, 0x800BA658u, self)) return;  // end the running object
    gx::skips(3 + 4 + found + 4);                               // steps 4 to 7
    return leave(fr);
  }
  gx::skips(3);                                          // the running object's end
  if (!gx::call1(kFindByKey, 0x800BA664u, key)) return;  // live record with that key
  g::pc(0x800BA66Cu);
  const s32 i = s16(u16(g::r(g::V0)));
  g::charge(4);
  if (i >= 0) {
    const u32 b = block_of(i);
    g::charge(18);  // the block's address by the stride 696, the sending tests
    if (block_sends(self) && !block_sends(b)) {
      if (!queue_end_message(b, 0x800BA6D4u)) return;
      g::pc(0x800BA6DCu);
      g::charge(2);
      if (g::rs(g::V0) < 0) {
        gx::skips(3 + 4);  // step 6 and 7
        return leave(fr);
      }
    } else {
      gx::skips(8);  // the message
    }
    if (!gx::call1(kRemoveByOwner, 0x800BA6E8u, b)) return;  // end one object
  } else {
    gx::skips(found);  // steps 5 and 6
  }
  g::pc(0x800BA6F0u);
  advance(self, 8);
  g::charge(4);
  leave(fr);
}
