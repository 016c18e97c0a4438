// The start and update routines of the sound kinds, called by pointer from
// the per-frame sound service: the start routines fill a request's channel,
// sound number and parameter base from its code's record (after a variant
// choice for two of them); the update routines write the sound's parameter
// words every frame, positional ones from the source's attenuation and
// balance, and stop a held sound once its lifetime has run out.
#include "guest/sound_interface/sound_interface.h"

using namespace sound_interface;

namespace {

constexpr u32 kResult = 16;  // the attenuation and balance words in the frame
constexpr s16 kCodeAfterStart = 0x008C;
constexpr s32 kSecondFixed = 0x3000;

// The code's record into the entry: base, channel, sound number.
template <class Lay>
void copy_record(Lay lay, u32 e) {
  g::pc(lay.at("record"));
  const u32 rec = code_record(g::rds16(e + RQ_CODE));
  g::wr16(e + RQ_BASE, g::rd16(rec + REC_BASE));
  g::wr16(e + RQ_CHANNEL, g::rd16(rec + REC_CHANNEL));
  g::wr16(e + RQ_SOUND, g::rd16(rec + REC_SOUND));
  lay.run("record");
}

// The variant choice for the entry's code (its read, the call with the code
// in a0, the store of the answer); false on an unwind.
template <class Lay>
bool choose_variant(Lay lay, u32 e) {
  g::pc(lay.at("code"));
  const s32 code = g::rds16(e + RQ_CODE);
  lay.run("code");
  lay.lead("variant");
  if (!gx::call1(kVariant, lay.site("variant", 1), u32(code))) return false;
  g::pc(lay.at("store"));
  g::wr16(e + RQ_CODE, u16(g::r(g::V0)));
  lay.run("store");
  return true;
}

// A call, and the place after its delay slot where the path goes on.
bool called(u32 routine, u32 site) {
  if (!g::call(routine, site)) return false;
  g::pc(site + 8);
  return true;
}

// A parameter word's step: a0 := the word's index, a1 := the value in the
// call's delay slot; its words are the move and the call's pair.
constexpr int kParamWords = 1 + 2;
template <class Lay>
bool param(Lay lay, typename Lay::id word, u32 n, s32 v) {
  g::r(g::A0, n);
  g::r(g::A1, u32(v));
  lay.lead(word, 1);
  return called(kParamWrite, lay.site(word, 1));
}

// A parameter word written only when its value is not 0: a value of 0
// leaves out the word's step (its index and the jal pair).
template <class Lay>
bool param_unless_zero(Lay lay, typename Lay::id word, u32 n, s32 v) {
  if (v == 0) {
    lay.skip(word);
    return true;
  }
  return param(lay, word, n, v);
}

s16 base_of(u32 e) { return g::rds16(e + RQ_BASE); }
s32 record_value(u32 e) { return g::rds16(code_record(g::rds16(e + RQ_CODE)) + REC_VALUE); }

// The positional computation into the frame's two words (a0 := the entry,
// a1, a2 := the words, the last in the delay slot; both loaded after it);
// false on an unwind.
template <class Lay>
bool positional(Lay lay, u32 e, u32 sp, s32* m, s32* p) {
  g::r(g::A0, e);
  g::r(g::A1, sp + kResult);
  g::r(g::A2, sp + kResult + 4);
  lay.lead("positional", 3);
  if (!called(kPositional, lay.site("positional", 3))) return false;
  *m = g::rds32(sp + kResult);
  *p = g::rds32(sp + kResult + 4);
  lay.run("results");
  return true;
}

// The lifetime countdown's steps, an estimate: the pause halfword and its
// test, the decrement, the lifetime and its test, the channel and its test,
// the stop's call (the channel moved into a0 in its delay slot).
constexpr gx::step kCountdownSteps[] = {
    {.name = "pause_test", .words = 4},   {.name = "decrement", .words = 3}, {.name = "life_test", .words = 3},
    {.name = "channel_test", .words = 4}, {.name = "stop", .words = 2},
};
// The same steps in a member without the countdown.
constexpr gx::step kNoCountdownSteps[] = {
    {.name = "pause_test"}, {.name = "decrement"}, {.name = "life_test"}, {.name = "channel_test"}, {.name = "stop"},
};

// Lifetime countdown: one less unless paused; at 0 or below a channel of 3
// or more is stopped.
template <class Lay>
bool countdown(Lay lay, u32 e) {
  lay.run("pause_test");
  if (g::rds16(kPause) == 0) {
    g::wr32(e + RQ_LIFE, g::rd32(e + RQ_LIFE) - 1);
    lay.run("decrement");
  } else {
    lay.skip("decrement");
  }
  lay.run("life_test");
  if (g::rds32(e + RQ_LIFE) > 0) {
    lay.skip("channel_test", "stop");
    return true;
  }
  const s16 ch = g::rds16(e + RQ_CHANNEL);
  lay.run("channel_test");
  if (ch < 3) {
    lay.skip("stop");
    return true;
  }
  g::r(g::A0, u32(s32(ch)));
  lay.lead("stop");
  return called(kChannelStop, lay.site("stop"));
}

// The members of the update family that differ only in their values.
enum att_kind { ATT_CONST, ATT_M, ATT_M32 };
enum second_kind { SECOND_RECORD, SECOND_FIXED, SECOND_EXTRA16 };
struct member {
  bool positional;
  att_kind att;
  s32 att_value;
  second_kind second;
  bool balance;  // p into b + 2, else 0
  bool countdown;
  int extra = 0;  // words of the member's beyond the shared steps
};

// The shared path of the update members, its steps in their order: the
// frame with s0 and s1 kept, the entry into s0; the second word's value
// (the record's, raised by the extra value / 16; the fixed one stands in a
// call's delay slot); the positional call (its three arguments and jal
// pair) and its two results; the base; m + 32 held to 240; each parameter
// word; the test of a value written only when not 0; the countdown; s0, s1
// and ra back. A member's steps that it does not have hold no words. The
// description gives only each member's range, which these fill: the split
// between the steps is an estimate.
constexpr std::array<gx::step, 16> update_steps(const member& k) {
  const bool second = k.second != SECOND_FIXED;
  return {{
      {.name = "frame", .fixed = 4},
      {.name = "entry", .words = 1},
      {.name = "record", .words = second ? 6 : 0},
      {.name = "extra16", .words = k.second == SECOND_EXTRA16 ? 6 : 0},
      {.name = "positional", .words = k.positional ? 5 : 0},
      {.name = "results", .words = k.positional ? 2 : 0},
      {.name = "base", .words = 1},
      {.name = "att32", .words = k.att == ATT_M32 ? 7 : 0},
      {.name = "w0", .words = kParamWords},
      {.name = "v_test", .words = second ? 2 : 0},
      {.name = "w1", .words = kParamWords},
      {.name = "w2", .words = kParamWords},
      {.part = k.countdown ? gx::step_part(kCountdownSteps) : gx::step_part(kNoCountdownSteps)},
      {.name = "extra", .words = k.extra},
      {.name = "back", .fixed = 3},
      {.name = "return_pair", .fixed = 2},
  }};
}

template <const gx::layout& L>
void update(const member& k) {
  constexpr gx::laid<L> lay;
  gx::frame fr(40, 32, gx::charged);
  fr.keep(g::S0, 24);
  fr.keep(g::S1, 28);
  const u32 e = g::r(g::A0);
  g::r(g::S0, e);
  const u32 sp = fr.sp();
  lay.run("entry");
  s32 v = kSecondFixed;
  if (k.second != SECOND_FIXED) {
    g::pc(lay.at("record"));
    v = record_value(e);
    lay.run("record");
    if (k.second == SECOND_EXTRA16) {
      v += div_pow2(g::rds32(e + RQ_EXTRA), 4);
      lay.run("extra16");
    }
  }
  s32 m = 0, p = 0;
  if (k.positional && !positional(lay, e, sp, &m, &p)) return;
  const s32 b = base_of(e);
  lay.run("base");
  s32 att = k.att_value;
  if (k.att == ATT_M) att = m;
  if (k.att == ATT_M32) {
    att = m + 32 >= 241 ? 240 : m + 32;
    lay.run("att32");
  }
  if (!param(lay, "w0", u32(b), att)) return;
  if (k.second != SECOND_FIXED) lay.run("v_test");
  if (!param_unless_zero(lay, "w1", u32(b + 1), v)) return;
  if (!param(lay, "w2", u32(b + 2), k.balance ? p : 0)) return;
  if (k.countdown && !countdown(lay, e)) return;
  lay.run("extra");
  g::pc(lay.at("back"));
  fr.restore(g::S0, 24);
  fr.restore(g::S1, 28);
  fr.pop();
  g::ret();
}

}  // namespace

// The start routines' steps, an estimate (the description gives only their
// ranges): the frame with s0 kept and the entry into s0; the variant
// choice; the record's copy, each field's reading the code and forming its
// record's address again (8 words, 24 in all; 23 where the variant's answer
// is still at hand for the first); s0 and ra back.
constexpr gx::step kCopyOnlySteps[] = {{.name = "record", .words = 24}, {.name = "return_pair", .fixed = 2}};
constexpr gx::step kVariantSteps[] = {
    {.name = "frame", .fixed = 4}, {.name = "code", .words = 2},    {.name = "variant", .words = 1 + 2},
    {.name = "store", .words = 1}, {.name = "record", .words = 23},
};
constexpr gx::step kVariantCopySteps[] = {
    {.part = kVariantSteps}, {.name = "back", .fixed = 3}, {.name = "return_pair", .fixed = 2}};
// The code 0x8C stored before s0 and ra come back.
constexpr gx::step kVariantRecodeSteps[] = {{.part = kVariantSteps},
                                            {.name = "recode", .words = 2},
                                            {.name = "back", .fixed = 3},
                                            {.name = "return_pair", .fixed = 2}};
constexpr gx::layout kCopyOnly = gx::lay_out({.first = 0x8009E1DCu, .last = 0x8009E248u}, kCopyOnlySteps);
constexpr gx::layout kVariantCopy = gx::lay_out({.first = 0x8009E24Cu, .last = 0x8009E2E0u}, kVariantCopySteps);
constexpr gx::layout kVariantRecode = gx::lay_out({.first = 0x8009E2E4u, .last = 0x8009E380u}, kVariantRecodeSteps);

// Start: the entry's code's record copied.
GUEST_ROUTINE(8009E1DC, 8009E248) {
  constexpr gx::laid<kCopyOnly> lay;
  copy_record(lay, g::r(g::A0));
  g::ret();
}

// Start: a variant of the code, then its record.
GUEST_ROUTINE(8009E24C, 8009E2E0) {
  constexpr gx::laid<kVariantCopy> lay;
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 e = g::r(g::A0);
  g::r(g::S0, e);
  lay.run("frame");
  if (!choose_variant(lay, e)) return;
  copy_record(lay, e);
  fr.restore(g::S0, 16);
  lay.run("back");
  fr.pop();
  g::ret();
}

// Start: a variant and its record, then the entry's code becomes 0x8C.
GUEST_ROUTINE(8009E2E4, 8009E380) {
  constexpr gx::laid<kVariantRecode> lay;
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 e = g::r(g::A0);
  g::r(g::S0, e);
  lay.run("frame");
  if (!choose_variant(lay, e)) return;
  copy_record(lay, e);
  g::pc(lay.at("recode"));
  g::wr16(e + RQ_CODE, u16(kCodeAfterStart));
  fr.restore(g::S0, 16);
  lay.run("recode");
  lay.run("back");
  fr.pop();
  g::ret();
}

// The three parameter words from a1, a2 (only when not 0) and a3. The
// steps, an estimate (the description gives only the range): the frame with
// s0-s2 kept, the base into s0 (the other values into s1 and s2), the words
// and the test of a2, s0-s2 and ra back.
constexpr gx::step kExplicitSteps[] = {
    {.name = "frame", .fixed = 5},  {.name = "base", .words = 2},         {.name = "w0", .words = kParamWords},
    {.name = "v_test", .words = 2}, {.name = "w1", .words = kParamWords}, {.name = "w2", .words = kParamWords},
    {.name = "back", .fixed = 4},   {.name = "return_pair", .fixed = 2},
};
constexpr gx::layout kExplicit = gx::lay_out({.first = 0x8009E384u, .last = 0x8009E3E0u}, kExplicitSteps);

GUEST_ROUTINE(8009E384, 8009E3E0) {
  constexpr gx::laid<kExplicit> lay;
  gx::frame fr(32, 28, gx::charged);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  fr.keep(g::S2, 24);
  const u32 e = g::r(g::A0), w0 = g::r(g::A1), w1 = g::r(g::A2), w2 = g::r(g::A3);
  g::r(g::S1, w1);
  g::r(g::S2, w2);
  g::pc(lay.at("base"));
  const s32 b = base_of(e);
  g::r(g::S0, u32(b));
  lay.run("base");
  if (!param(lay, "w0", u32(b), s32(w0))) return;
  lay.run("v_test");
  if (!param_unless_zero(lay, "w1", u32(b + 1), s32(w1))) return;
  if (!param(lay, "w2", u32(b + 2), s32(w2))) return;
  fr.restore(g::S0, 16);
  fr.restore(g::S1, 20);
  fr.restore(g::S2, 24);
  fr.pop();
  g::ret();
}

// The members of the update family, each laid over its own range.
constexpr member kAtt0{.positional = false,
                       .att = ATT_CONST,
                       .att_value = 0,
                       .second = SECOND_RECORD,
                       .balance = false,
                       .countdown = false};
constexpr gx::layout kAtt0Steps = gx::lay_out({.first = 0x8009E5C0u, .last = 0x8009E62Cu}, update_steps(kAtt0));
GUEST_ROUTINE(8009E5C0, 8009E62C) { update<kAtt0Steps>(kAtt0); }
constexpr member kAtt20{.positional = false,
                        .att = ATT_CONST,
                        .att_value = 0x20,
                        .second = SECOND_RECORD,
                        .balance = false,
                        .countdown = false};
constexpr gx::layout kAtt20Steps = gx::lay_out({.first = 0x8009E630u, .last = 0x8009E69Cu}, update_steps(kAtt20));
GUEST_ROUTINE(8009E630, 8009E69C) { update<kAtt20Steps>(kAtt20); }
constexpr member kAtt40{.positional = false,
                        .att = ATT_CONST,
                        .att_value = 0x40,
                        .second = SECOND_RECORD,
                        .balance = false,
                        .countdown = false};
constexpr gx::layout kAtt40Steps = gx::lay_out({.first = 0x8009E6A0u, .last = 0x8009E70Cu}, update_steps(kAtt40));
GUEST_ROUTINE(8009E6A0, 8009E70C) { update<kAtt40Steps>(kAtt40); }
constexpr member kPositioned{
    .positional = true, .att = ATT_M, .att_value = 0, .second = SECOND_RECORD, .balance = true, .countdown = false};
constexpr gx::layout kPositionedSteps =
    gx::lay_out({.first = 0x8009E710u, .last = 0x8009E798u}, update_steps(kPositioned));
GUEST_ROUTINE(8009E710, 8009E798) { update<kPositionedSteps>(kPositioned); }
constexpr member kRaised{
    .positional = true, .att = ATT_M32, .att_value = 0, .second = SECOND_RECORD, .balance = true, .countdown = false};
constexpr gx::layout kRaisedSteps = gx::lay_out({.first = 0x8009E79Cu, .last = 0x8009E840u}, update_steps(kRaised));
GUEST_ROUTINE(8009E79C, 8009E840) { update<kRaisedSteps>(kRaised); }
constexpr member kFullLevel{
    .positional = true, .att = ATT_CONST, .att_value = 0, .second = SECOND_RECORD, .balance = true, .countdown = false};
constexpr gx::layout kFullLevelSteps =
    gx::lay_out({.first = 0x8009E844u, .last = 0x8009E8CCu}, update_steps(kFullLevel));
GUEST_ROUTINE(8009E844, 8009E8CC) { update<kFullLevelSteps>(kFullLevel); }
constexpr member kPositionedHeld{.positional = true,
                                 .att = ATT_M,
                                 .att_value = 0,
                                 .second = SECOND_RECORD,
                                 .balance = true,
                                 .countdown = true,
                                 .extra = 1};
constexpr gx::layout kPositionedHeldSteps =
    gx::lay_out({.first = 0x8009E8D0u, .last = 0x8009E99Cu}, update_steps(kPositionedHeld));
GUEST_ROUTINE(8009E8D0, 8009E99C) { update<kPositionedHeldSteps>(kPositionedHeld); }
constexpr member kFixed0{
    .positional = false, .att = ATT_CONST, .att_value = 0, .second = SECOND_FIXED, .balance = false, .countdown = true};
constexpr gx::layout kFixed0Steps = gx::lay_out({.first = 0x8009E9A0u, .last = 0x8009EA2Cu}, update_steps(kFixed0));
GUEST_ROUTINE(8009E9A0, 8009EA2C) { update<kFixed0Steps>(kFixed0); }
constexpr member kFixed20{.positional = false,
                          .att = ATT_CONST,
                          .att_value = 0x20,
                          .second = SECOND_FIXED,
                          .balance = false,
                          .countdown = true};
constexpr gx::layout kFixed20Steps = gx::lay_out({.first = 0x8009EA30u, .last = 0x8009EABCu}, update_steps(kFixed20));
GUEST_ROUTINE(8009EA30, 8009EABC) { update<kFixed20Steps>(kFixed20); }
constexpr member kMoving{.positional = true,
                         .att = ATT_M,
                         .att_value = 0,
                         .second = SECOND_EXTRA16,
                         .balance = true,
                         .countdown = true,
                         .extra = 1};
constexpr gx::layout kMovingSteps = gx::lay_out({.first = 0x8009EAC0u, .last = 0x8009EBA4u}, update_steps(kMoving));
GUEST_ROUTINE(8009EAC0, 8009EBA4) { update<kMovingSteps>(kMoving); }

// The empty routine: fills a start or update slot that needs no work.
GUEST_ROUTINE(8009EBA8, 8009EBAC) {
  gx::exit_stretch(0x8009EBA8u, 0x8009EBACu);  // the return and its empty delay slot
  g::ret();
}

// Update: the lifetime countdown alone, between the frame (sp and ra) and
// ra back.
constexpr gx::step kCountdownOnlySteps[] = {{.name = "frame", .fixed = 2},
                                            {.part = kCountdownSteps},
                                            {.name = "back", .fixed = 1},
                                            {.name = "return_pair", .fixed = 2}};
constexpr gx::layout kCountdownOnly = gx::lay_out({.first = 0x8009EBB0u, .last = 0x8009EC00u}, kCountdownOnlySteps);

GUEST_ROUTINE(8009EBB0, 8009EC00) {
  constexpr gx::laid<kCountdownOnly> lay;
  gx::frame fr(24, 16, gx::charged);
  if (!countdown(lay, g::r(g::A0))) return;
  g::pc(lay.at("back"));
  fr.pop();
  g::ret();
}

// Update: two balance words 16 either side of p, written only for the
// owners of the nearest 0x9A and 0x9C requests; the countdown always. The
// steps, an estimate (the description gives only the range): the frame with
// s0 and s1 kept, the entry into s0, the owner word with the first nearest
// owner and its test, the second owner's test; v, the positional call and
// its results, the base, the four words, the test of v and each balance
// word's limit; the countdown; s0, s1 and ra back.
constexpr gx::step kNearestOwnersSteps[] = {
    {.name = "frame", .fixed = 4},        {.name = "entry", .words = 1},
    {.name = "owner_test", .words = 5},   {.name = "second_owner", .words = 4},
    {.name = "value", .words = 13},       {.name = "positional", .words = 5},
    {.name = "results", .words = 2},      {.name = "base", .words = 1},
    {.name = "w0", .words = kParamWords}, {.name = "v_test", .words = 2},
    {.name = "w1", .words = kParamWords}, {.name = "left", .words = 5},
    {.name = "w2", .words = kParamWords}, {.name = "right", .words = 5},
    {.name = "w5", .words = kParamWords}, {.part = kCountdownSteps},
    {.name = "back", .fixed = 3},         {.name = "return_pair", .fixed = 2},
};
constexpr gx::layout kNearestOwners = gx::lay_out({.first = 0x8009EC04u, .last = 0x8009ED40u}, kNearestOwnersSteps);

GUEST_ROUTINE(8009EC04, 8009ED40) {
  constexpr gx::laid<kNearestOwners> lay;
  gx::frame fr(40, 32, gx::charged);
  fr.keep(g::S0, 24);
  fr.keep(g::S1, 28);
  const u32 e = g::r(g::A0);
  g::r(g::S0, e);
  const u32 sp = fr.sp();
  lay.run("entry");
  g::pc(lay.at("owner_test"));
  const u32 owner = g::rd32(e + RQ_OWNER);
  lay.run("owner_test");
  const bool first = owner == g::rd32(kNearestOwnerA);
  const bool near = first || owner == g::rd32(kNearestOwnerB);
  lay.run_if(!first, "second_owner");
  if (near) {
    g::pc(lay.at("value"));
    const s32 v = record_value(e) + div_pow2(g::rds32(e + RQ_EXTRA), 5);
    lay.run("value");
    s32 m = 0, p = 0;
    if (!positional(lay, e, sp, &m, &p)) return;
    const s32 b = base_of(e);
    lay.run("base");
    if (!param(lay, "w0", u32(b), m)) return;
    lay.run("v_test");
    if (!param_unless_zero(lay, "w1", u32(b + 1), v)) return;
    const s32 left = p - 16 < -64 ? -64 : p - 16;
    lay.run("left");
    if (!param(lay, "w2", u32(b + 2), left)) return;
    const s32 right = p + 16 >= 65 ? 64 : p + 16;
    lay.run("right");
    if (!param(lay, "w5", u32(b + 5), right)) return;
  } else {
    lay.skip("value", "w5");
  }
  if (!countdown(lay, e)) return;
  g::pc(lay.at("back"));
  fr.restore(g::S0, 24);
  fr.restore(g::S1, 28);
  fr.pop();
  g::ret();
}

// Update: positional with two balance words; a source at the listener gets
// the fixed balances 0x0040 and 0x00C0. The steps, an estimate (the
// description gives only the range): the frame with s0 and s1 kept, the
// entry into s0, the positional call and its results, the record value and
// its test, the extra value, the base and the test of m, the four words,
// the test of v and each balance word's choice; the countdown; s0, s1 and
// ra back after the stop's jal pair. The words of the range no step names
// are shared out over the steps.
constexpr gx::step kListenerSteps[] = {
    {.name = "frame", .fixed = 4},        {.name = "entry", .words = 1},        {.name = "positional", .words = 5},
    {.name = "results", .words = 2},      {.name = "record", .words = 8},       {.name = "extra16", .words = 5},
    {.name = "base", .words = 3},         {.name = "w0", .words = kParamWords}, {.name = "v_test", .words = 2},
    {.name = "w1", .words = kParamWords}, {.name = "balance2", .words = 1},     {.name = "w2", .words = kParamWords},
    {.name = "balance5", .words = 1},     {.name = "w5", .words = kParamWords}, {.part = kCountdownSteps},
    {.name = "back", .fixed = 3},         {.name = "return_pair", .fixed = 2},
};
constexpr gx::layout kListener = gx::lay_out({.first = 0x8009ED44u, .last = 0x8009EEA4u}, kListenerSteps);

GUEST_ROUTINE(8009ED44, 8009EEA4) {
  constexpr gx::laid<kListener> lay;
  gx::frame fr(40, 32, gx::charged);
  fr.keep(g::S0, 24);
  fr.keep(g::S1, 28);
  const u32 e = g::r(g::A0);
  g::r(g::S0, e);
  const u32 sp = fr.sp();
  lay.run("entry");
  s32 m = 0, p = 0;
  if (!positional(lay, e, sp, &m, &p)) return;
  s32 v = record_value(e);
  lay.run("record");
  if (v != 0) {
    v += div_pow2(g::rds32(e + RQ_EXTRA), 4);
    lay.run("extra16");
  } else {
    lay.skip("extra16");
  }
  const s32 b = base_of(e);
  lay.run("base");
  if (!param(lay, "w0", u32(b), m != 0 ? m : 0)) return;
  lay.run("v_test");
  if (!param_unless_zero(lay, "w1", u32(b + 1), v)) return;
  lay.run("balance2");
  if (!param(lay, "w2", u32(b + 2), m != 0 ? p : 0x0040)) return;
  lay.run("balance5");
  if (!param(lay, "w5", u32(b + 5), m != 0 ? p : 0x00C0)) return;
  if (!countdown(lay, e)) return;
  g::pc(lay.at("back"));
  fr.restore(g::S0, 24);
  fr.restore(g::S1, 28);
  fr.pop();
  g::ret();
}
