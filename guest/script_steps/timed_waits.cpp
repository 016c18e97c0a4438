// Script steps that give an object an action code and hold its script for a
// number of passes (optionally handing it to a decision routine first), and
// one-shot steps: an action bit, arming the running pool record, a sound.
#include "guest/script_steps/script_steps.h"

using namespace script_steps;

namespace {

void set_action(u32 rec, u32 code) {
  g::wr16(rec + in_block(OBJ_TRACK_SELECT), u16((g::rd16(rec + in_block(OBJ_TRACK_SELECT)) & kActionKeep) | code));
}

// A later pass of a timed wait: true when the pass count reaches `count`.
bool count_pass(u32 rec, u32 count) {
  const u16 c = u16(g::rd16(rec + in_block(PASS_COUNTER)) + 1);
  g::wr16(rec + in_block(PASS_COUNTER), c);
  g::charge(8);
  return (c & 0xFF) == (count & 0xFF);
}

void done(u32 v0) {
  g::r(g::V0, v0);
  g::ret();
}

}  // namespace

// Sets one bit of the action halfword; bits 16-31 of the shift leave it.
GUEST_ROUTINE(800CB2E0, 800CB2F8) {
  const u32 rec = g::r(g::A0);
  const u32 v = u32(g::rd16(rec + in_block(OBJ_TRACK_SELECT))) | (1u << (g::r(g::A1) & 31));
  g::wr16(rec + in_block(OBJ_TRACK_SELECT), u16(v));
  gx::exit_stretch(0x800CB2E0u, 0x800CB2F8u);
  done(1);
}

// Action code 1 for 1 + (a1 & 0xFF) passes, the decision routine first. The
// split between the steps is an estimate: four words of the flag's test,
// fifteen of the first pass (the call's pair among them), eight of a later
// pass's count, eight of the completion, two of the shared return.
GUEST_ROUTINE(800CB2FC, 800CB38C) {
  gx::frame fr(24, 20);
  const u32 rec = g::r(g::A0), n = g::r(g::A1);
  g::charge(4);
  if ((g::rd32(rec + in_block(OBJ_STATE_FLAGS)) & OBJF_WAITING) == 0) {
    set_action(rec, 1);
    g::wr16(rec + in_block(PASS_COUNTER), u16((n & 0xFF) << 8));
    g::wr32(rec + in_block(OBJ_STATE_FLAGS),
            g::rd32(rec + in_block(OBJ_STATE_FLAGS)) | OBJF_WAITING | OBJF_START_ACTION);
    g::charge(13);
    gx::skips(8 + 8);  // a later pass's count and the completion
    g::pc(0x800CB350u);
    if (!g::call(kDecideMain, 0x800CB350u)) return;
    fr.pop();
    done(0);
    return;
  }
  gx::skips(15);  // the first pass
  u32 v0 = 0;
  if (count_pass(rec, n)) {
    g::wr32(rec + in_block(OBJ_STATE_FLAGS), g::rd32(rec + in_block(OBJ_STATE_FLAGS)) & ~OBJF_WAITING);
    set_action(rec, 0);
    g::charge(8);
    v0 = 1;
  } else {
    gx::skips(8);  // the completion
  }
  fr.pop();
  done(v0);
}

// Action code 1 for 151 passes, then action code 3 with the spring at rest
// at 0 and its target 910. The split between the steps is an estimate: four
// words of the flag's test, nine of the first pass (the action code's four,
// the count's two, the flag's three), eight of a later pass's count,
// thirteen of the completion, two of the shared return.
GUEST_ROUTINE(800CB9B0, 800CBA3C) {
  const u32 rec = g::r(g::A0);
  g::charge(4);
  if ((g::rd32(rec + in_block(OBJ_STATE_FLAGS)) & OBJF_WAITING) == 0) {
    set_action(rec, 1);
    g::wr16(rec + in_block(PASS_COUNTER), 0x9600);
    g::wr32(rec + in_block(OBJ_STATE_FLAGS), g::rd32(rec + in_block(OBJ_STATE_FLAGS)) | OBJF_WAITING);
    g::charge(9);
    gx::skips(8 + 13);  // a later pass's count and the completion
    done(0);
    return;
  }
  gx::skips(9);  // the first pass
  u32 v0 = 0;
  if (count_pass(rec, 0x96)) {
    g::wr32(rec + in_block(OBJ_STATE_FLAGS), g::rd32(rec + in_block(OBJ_STATE_FLAGS)) & ~OBJF_WAITING);
    set_action(rec, 3);
    g::wr16(rec + in_block(OBJ_COUNT16), 0);
    g::wr32(rec + in_block(SPRING_VELOCITY), 0);
    g::wr32(rec + in_block(SPRING_TARGET), 0x38E);
    g::charge(13);
    v0 = 1;
  } else {
    gx::skips(13);  // the completion
  }
  done(v0);
}

// Action code 2 for 91 passes with the mode decision (1 for a negative
// spring position, else 2), then action code 3.
GUEST_ROUTINE(800CBA7C, 800CBB20) {
  gx::frame fr(24, 20);
  const u32 rec = g::r(g::A0);
  g::charge(4);
  if ((g::rd32(rec + in_block(OBJ_STATE_FLAGS)) & OBJF_WAITING) == 0) {
    set_action(rec, 2);
    g::wr16(rec + in_block(PASS_COUNTER), 0x5A00);
    g::wr32(rec + in_block(OBJ_STATE_FLAGS), g::rd32(rec + in_block(OBJ_STATE_FLAGS)) | OBJF_WAITING);
    const u32 mode = g::rds16(rec + in_block(OBJ_COUNT16)) < 0 ? 1 : 2;
    g::charge(16);
    if (!gx::call2(kDecideMode, 0x800CBAE0u, rec, mode)) return;
    fr.pop();
    done(0);
    return;
  }
  u32 v0 = 0;
  if (count_pass(rec, 0x5A)) {
    g::wr32(rec + in_block(OBJ_STATE_FLAGS), g::rd32(rec + in_block(OBJ_STATE_FLAGS)) & ~OBJF_WAITING);
    set_action(rec, 3);
    g::charge(8);
    v0 = 1;
  }
  fr.pop();
  done(v0);
}

// Arms the running pool record (+0x29E := 32) when bit 0 of its +0x008 is set.
GUEST_ROUTINE(800CBC58, 800CBC74) {
  const u32 p = g::rd32(kCurrentObject);
  g::charge(4);
  if (g::rd16(p + 0x008) & 1) {
    g::wr16(p + 0x29E, 0x20);
    g::charge(2);
  } else {
    gx::skips(2);  // the field's store: the path that arms it runs all 8 words
  }
  done(1);
}

// Sound 0x9F at the view position.
GUEST_ROUTINE(800CBC78, 800CBC94) {
  gx::frame fr(24, 16);
  g::charge(2);  // the frame: sp moved, ra stored
  g::pc(0x800CBC80u);
  if (!g::call(kViewSound9F, 0x800CBC80u)) return;
  g::charge(2);  // the answer and ra's reload
  fr.pop();
  done(1);
}
