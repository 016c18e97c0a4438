// Single sound requests: fixed sounds at the view origin, the once-only
// sound of this cabinet's player and its clearing, an object's own sound,
// and the object sounds that carry the object's sound parameter.
#include "guest/object_sounds/object_sounds.h"

using namespace object_sounds;

namespace {

// The object-parameter sounds: the parameter refreshed from the new
// position, then a guarded request carrying it, clamped, with the owner.
void parameter_sound(u32 base, u32 code) {
  gx::frame fr(40, 32);
  fr.keep(g::S1, 28);
  fr.keep(g::S0, 24);
  const u32 rec = g::r(g::A0), pos = g::r(g::A1);
  g::r(g::S0, rec);
  g::r(g::S1, pos);
  g::charge(9);  // the frame, s0 := a0, the sound flag's test with s1 := a1 in its slot
  if (g::rd16(rec + in_block(OBJ_DRAW_FLAGS)) & DRAWF_SOUND_ON) {
    // The record and the position handed on as received.
    if (!g::call(kParams, base + 0x24u)) return;
    g::pc(base + 0x2Cu);
    const u32 owner = u32(half(g::rd16(rec + in_block(REC_ID))));
    s32 p = g::rds32(rec + in_block(OBJ_MOVED));
    g::r(g::A3, owner);
    g::charge(2);  // the owner and the value word
    g::charge(4);  // the switch's test
    if (switch_of(kObjectSwitch) != 0) {
      if (p < 0)
        p = 0;
      else if (p >= 0x7FFF)
        p = 0x7FFF;
      // The clamp, the fifth argument and the code, a2 := 0 in the call's
      // delay slot.
      g::charge(8);
      g::wr32(g::r(g::SP) + 16, u32(p));
      g::r(g::A0, code);
      g::r(g::A1, pos);
      g::r(g::A2, 0);
      if (!g::call(kRequestMod, base + 0x64u)) return;
    } else {
      gx::skips(10);  // step 6, +0x44 to +0x68
    }
  } else {
    gx::skips(18);  // steps 3 to 6, +0x24 to +0x68
  }
  g::pc(base + 0x6Cu);
  fr.restore(g::S1, 28);
  fr.restore(g::S0, 24);
  g::charge(4);  // ra, s1 and s0 back, the frame released; the return's pair charged by the call
  fr.pop();
  g::ret();
}

}  // namespace

// Sound 0xD2 at the view origin. The description places the request's
// step but not where the switch test leaves it, so the routine charges by
// count.
GUEST_ROUTINE(800B41D4, 800B4240, 0x800B4240u) {
  if (gx::run_on(pc, 0x800B4240u, kOnceSound)) return;
  gx::frame fr(40, 36);
  fr.keep(g::S0, 32);
  g::charge(3);  // the frame
  g::pc(0x800B41E0u);
  const u32 at = fr.sp() + 16u;
  for (u32 w = 0; w < 12; w += 4) g::wr32(at + w, g::rd32(kCameraOrigin + w));
  g::charge(8);  // the view origin's three words copied
  g::r(g::S0, at);
  // s0 := sp+16 and the switch's test before the choice; the code and the
  // request's arguments around the request's jal; one word after it.
  const request_step request{
      .choice_site = 0x800B4214u, .request_site = 0x800B4224u, .before = 5, .between = 2, .after = 1};
  if (!request_counted(request, 0xD2, at)) return;
  g::pc(0x800B4230u);
  fr.restore(g::S0, 32);
  fr.pop();
  g::charge(3);  // ra and s0 back, the frame released; the return's pair charged by the call
  g::ret();
}

// a0 = player record: sound 0xA6 once for this cabinet's player (while the
// record switch is on); the flag is set either way.
// Step 4's split is an estimate: the switch's test 3, the sound's arguments
// 3 and the request's jal pair, the last argument in its delay slot, which
// ends the step.
constexpr gx::step kOnceRequestSteps[] = {
    {.name = "switch_test", .words = 3}, {.name = "arguments", .words = 3}, {.name = "request", .fixed = 2}};
constexpr gx::layout kOnceRequest = gx::lay_out({.first = 0x800B4274u, .last = 0x800B4290u}, kOnceRequestSteps);

GUEST_ROUTINE(800B4244, 800B42A8, 0x800B42A8u) {
  if (gx::run_on(pc, 0x800B42A8u, kOnceClear)) return;
  constexpr gx::laid<kOnceRequest> request;
  gx::frame fr(40, 32);
  const u32 rec = g::r(g::A0);
  g::charge(2);  // step 1, the frame
  g::pc(0x800B424Cu);
  g::charge(7);  // step 2, the side test
  if (player_record::is_local(g::rd32(rec + PR_FLAGS), g::rd32(player_record::kLocalIndex))) {
    g::charge(3);
    if (g::rd32(kOnceFlag) == 0) {
      if (sound_switch(kRecordSwitch) != 0) {  // its test's words charged by the read
        // The sound is placed at the player's position: the frame words
        // handed to the request are filled with it first.
        const u32 at = fr.sp() + 16u;
        for (u32 w = 0; w < 12; w += 4) g::wr32(at + w, g::rd32(rec + PR_OFFSET_POINT + w));
        request.run("arguments");
        g::r(g::A0, 0xA6);
        g::r(g::A1, at);
        g::r(g::A2, 0);
        g::r(g::A3, 0);
        if (!g::call(kSoundRequest, request.at("request"))) return;
      } else {
        request.skip("arguments", "request");
      }
      g::pc(0x800B4294u);
      g::wr32(kOnceFlag, 1);
      g::charge(2);
    } else {
      gx::skips(0x800B4274u, 0x800B4298u);  // steps 4 and 5
    }
  } else {
    gx::skips(0x800B4268u, 0x800B4298u);  // steps 3 to 5
  }
  g::pc(0x800B429Cu);
  g::charge(2);  // ra back, the frame released; the return's pair charged by the call
  fr.pop();
  g::ret();
}

// a0 = player record: the once flag cleared for this cabinet's player.
GUEST_ROUTINE(800B42AC, 800B42D0, 0x800B42D0u) {
  if (gx::run_on(pc, 0x800B42D0u, kObjectSound)) return;
  g::pc(0x800B42ACu);
  const u32 rec = g::r(g::A0);
  g::charge(7);
  if (player_record::is_local(g::rd32(rec + PR_FLAGS), g::rd32(player_record::kLocalIndex))) {
    g::wr32(kOnceFlag, 0);
    g::charge(1);
  } else {
    gx::skips(1);  // the flag's store (an estimate: no addresses inside)
  }
  g::ret();
}

// a0 = object record, a1 = position: its own sound code while its sound
// flag is set (a negative code stops every sound). As 0x800B41D4, the
// request's step is placed but not its switch test's exit: charged by
// count.
GUEST_ROUTINE(800B42D4, 800B434C, 0x800B434Cu) {
  if (gx::run_on(pc, 0x800B434Cu, 0x800B4350u)) return;
  gx::frame fr(40, 32);
  fr.keep(g::S1, 28);
  fr.keep(g::S0, 24);
  g::charge(4);  // the frame
  const u32 rec = g::r(g::A0), pos = g::r(g::A1);
  g::r(g::S1, pos);
  g::pc(0x800B42E4u);
  g::charge(4);  // the sound flag's test
  if (g::rd16(rec + in_block(OBJ_DRAW_FLAGS)) & DRAWF_SOUND_ON) {
    const u32 c = u32(half(g::rd16(rec + in_block(OBJECT_SOUND_CODE))));
    // The code's load and sign test; the stop call's jal pair at 0x800B4300.
    g::charge(3);
    if (s32(c) < 0) {
      if (!g::call(kStopAll, 0x800B4300u)) return;
    } else {
      gx::skips(0x800B4300u, 0x800B4304u);  // the stop call's jal pair
    }
    const request_step request{
        .choice_site = 0x800B4318u, .request_site = 0x800B432Cu, .before = 4, .between = 3, .after = 1};
    if (!request_counted(request, c, pos)) return;
  } else {
    gx::skips(0x800B42F4u, 0x800B4334u);  // steps 3 and 4
  }
  g::pc(0x800B4338u);
  fr.restore(g::S1, 28);
  fr.restore(g::S0, 24);
  fr.pop();
  g::charge(4);  // ra, s1 and s0 back, the frame released; the return's pair charged by the call
  g::ret();
}

// Sound 0x9F at the view origin.
GUEST_ROUTINE(800B4CDC, 800B4D24, 0x800B4D24u) {
  if (gx::run_on(pc, 0x800B4D24u, kParamSound9A)) return;
  gx::frame fr(24, 16);
  gx::stretch(0x800B4CDCu, 0x800B4CE0u);  // the frame
  g::pc(0x800B4CE4u);
  gx::stretch(0x800B4CE4u, 0x800B4CF0u);  // the switch's test
  if (switch_of(kObjectSwitch) != 0) {
    g::r(g::A0, 0x9F);  // in the call's delay slot
    if (!g::call(kSoundCodePick, 0x800B4CF4u)) return;
    g::pc(0x800B4CFCu);
    gx::stretch(0x800B4CFCu, 0x800B4D0Cu);  // the code and the request's arguments
    g::r(g::A0, u32(half(g::r(g::V0))));
    g::r(g::A1, kCameraOrigin);
    g::r(g::A2, 0);
    g::r(g::A3, 0);
    if (!g::call(kSoundRequest, 0x800B4D10u)) return;
  } else {
    gx::skips(0x800B4CF4u, 0x800B4D14u);  // steps 3 and 4: the two calls
  }
  g::pc(0x800B4D18u);
  fr.pop();
  gx::exit_stretch(0x800B4D18u, 0x800B4D24u);
  g::ret();
}

// a0 = object record, a1 = new position: sound 0x9A with its parameter.
GUEST_ROUTINE(800B4D28, 800B4DA8, 0x800B4DA8u) {
  if (gx::run_on(pc, 0x800B4DA8u, kParamSound9C)) return;
  parameter_sound(0x800B4D28u, 0x9A);
}

// a0 = object record, a1 = new position: sound 0x9C with its parameter.
GUEST_ROUTINE(800B4DAC, 800B4E2C, 0x800B4E2Cu) {
  if (gx::run_on(pc, 0x800B4E2Cu, 0x800B4E30u)) return;
  parameter_sound(0x800B4DACu, 0x9C);
}
