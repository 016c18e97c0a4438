// Stage objects that exercise the script machine's commands on real
// operands: each runs a few commands, each after setting two of its
// registers, then ends; and objects that call one of the
// routines the scripts reach through their routine-call commands, once a
// frame until the routine answers done. Also the shared routine table that
// coded routines run through. The operands, the routine table's entries and
// which routine a script calls are this set's own choices (they come with a
// ROM set); the operand layouts are the commands' own.
#include <initializer_list>
#include <vector>

#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {

constexpr u32 kRoutineTable = 0x80150F00u;  // code addresses by routine number

// Routine numbers the program's commands and routines use (1-116), with the
// routine each runs here (chosen): the voice selector's bit switches by
// player side and operand, the gauge changes by side set, the voice
// selector routines, the side-flag and per-side value setters of the coded
// messages and the byte setter. Every other number runs an empty routine.
constexpr u32 kRoutineCount = 117;
constexpr u32 kEmptyRoutine = 0x800B7204u;
constexpr u32 kRoutines[][2] = {
    {0x5E, 0x800BD6DCu}, {0x5F, 0x800BD6C4u}, {0x60, 0x800BD70Cu}, {0x61, 0x800BD6F4u}, {0x62, 0x800C7390u},
    {0x63, 0x800C741Cu}, {0x64, 0x800C74A8u}, {0x65, 0x800C9A00u}, {0x66, 0x800C9A98u}, {0x67, 0x800C9A18u},
    {0x68, 0x800C9AB0u}, {0x69, 0x800C72C0u}, {0x6A, 0x800C72F8u}, {0x6B, 0x800BD878u}, {0x6C, 0x800BD8E8u},
    {0x6D, 0x800B720Cu}, {0x71, 0x800C7060u}, {0x72, 0x800C7330u},
};

// The flash colours and the per-frame routines of the player record that
// the flash and per-frame-routine commands choose from (chosen): four
// colours, and the record callbacks of the view flash, the shake and the two
// timed view steps.
constexpr u32 kFlashColours = 0x80240C90u, kFrameRoutines = 0x80240CE8u;
constexpr u32 kColours[4] = {0x00FFFFFFu, 0x00FF2020u, 0x0020FF20u, 0x002020FFu};
constexpr u32 kRecordCallbacks[4] = {0x800A7E34u, 0x800A817Cu, 0x800A7BCCu, 0x800A8618u};

// Operand values (chosen): registers R1 = 7 and R2 = 3 before each command.
constexpr u32 kR1 = 1u << 12, kR2From = 2u << 16;

struct command_case {
  u32 handler;
  u32 bits;                   // word 0 without its code
  std::vector<u32> operands;  // the words after word 0
};

// Special operand words, resolved when the script is written.
constexpr u32 kSubScript = 0xA0000001u;     // a sub-script: a no-op, then its end
constexpr u32 kReturnScript = 0xA0000002u;  // a sub-script that returns at once
constexpr u32 kPeerKey = 0xA0000003u;       // the key (and id halfword) of a live object

u32 resolve(u32 word, u32 sub, u32 ret, u32 peer) {
  switch (word) {
    case kSubScript:
      return sub;
    case kReturnScript:
      return ret;
    case kPeerKey:
      return peer;
    default:
      return word;
  }
}

const std::vector<command_case>& command_cases() {
  static const std::vector<command_case> cases = {
      // Register arithmetic and logic with an immediate on R1.
      {0x800B87E4u, kR1, {5}},
      {0x800B88ECu, kR1, {9}},
      {0x800B89F0u, kR1, {6}},
      {0x800B8AB4u, kR1, {0xFFFFFFFEu}},  // divide by -2
      {0x800B8B84u, kR1, {0x0F0Fu}},
      {0x800B8C2Cu, kR1, {0x0F0Fu}},
      {0x800B8CD4u, kR1, {0x0F0Fu}},
      {0x800B8D7Cu, kR1, {0x0F0Fu}},
      // Register to register: R1 with R2.
      {0x800B8E74u, kR1 | kR2From, {}},
      {0x800B8F6Cu, kR1 | kR2From, {}},
      {0x800B90CCu, kR1 | kR2From, {}},
      {0x800B9228u, kR1 | kR2From, {}},
      {0x800B9344u, kR1 | kR2From, {}},
      {0x800B946Cu, kR1 | kR2From, {}},
      {0x800B956Cu, kR1 | kR2From, {}},
      {0x800B966Cu, kR1 | kR2From, {}},
      {0x800B980Cu, kR1 | kR2From, {}},
      // Counter steps on the object itself (key -1).
      {0x800B8398u, 0, {kScriptEnd}},
      {0x800B8558u, 5u << 16, {kScriptEnd}},
      // The conditional branch on every condition (displacement 0: it goes
      // on with the next command either way), after a compare that leaves
      // N and C set.
      {0x800B8D7Cu, kR1, {0x0F0Fu}},
      {0x800B79E4u, 0x0u << 8, {}},
      {0x800B79E4u, 0x1u << 8, {}},
      {0x800B79E4u, 0x2u << 8, {}},
      {0x800B79E4u, 0x3u << 8, {}},
      {0x800B79E4u, 0x4u << 8, {}},
      {0x800B79E4u, 0x5u << 8, {}},
      {0x800B79E4u, 0x6u << 8, {}},
      {0x800B79E4u, 0x7u << 8, {}},
      {0x800B79E4u, 0x8u << 8, {}},
      {0x800B79E4u, 0x9u << 8, {}},
      {0x800B79E4u, 0xAu << 8, {}},
      {0x800B79E4u, 0xBu << 8, {}},
      {0x800B79E4u, 0xCu << 8, {}},
      {0x800B79E4u, 0xDu << 8, {}},
      {0x800B79E4u, 0xEu << 8, {}},
      {0x800B79E4u, 0xFu << 8, {}},
      // Calls, returns and the redirect.
      {0x800B797Cu, 0, {kSubScript}},
      {0x800B797Cu, 0, {kReturnScript}},
      {0x800B7BE0u, 0xFFFFF000u, {}},
      // Waits, signals and the no-ops that step over themselves.
      {0x800BA158u, 0, {}},
      {0x800BA198u, 0, {}},
      {0x800BA1A8u, 0, {}},
      {0x800BA5FCu, 0, {}},
      {0x800BA1B8u, 10u << 16, {}},  // until frame 10
      {0x800BA850u, 3u << 16, {}},   // three frames
      {0x800BBA98u, 2u << 16, {}},   // two frames, window open
      // Activation with a parameter and a key, record fields, actions.
      {0x800BA3C8u, 0x0200u << 16, {0}},
      {0x800BA46Cu, 0, {0x1000, 0x0200, 0x2000}},
      {0x800BA4A0u, 0, {0x0100, 0xFFFFFF00u, 0x0080}},
      {0x800BA4ECu, 0x0040u << 16, {0x00200030u}},
      {0x800BA51Cu, 0x0010u << 16, {0xFFF00008u}},
      {0x800BA564u, 1u << 16, {}},
      {0x800BA5A0u, 2u << 16, {0x00001234u}},
      {0x800BA72Cu, 0, {kSubScript, kScriptEnd}},
      // Compares of frame counters and object counts.
      {0x800BABB8u, 5u << 16, {}},
      {0x800BAC50u, 5u << 16, {}},
      {0x800BAD20u, 1u << 16, {}},
      // World tests.
      {0x800BAEACu, 0, {}},
      {0x800BAFF0u, 0, {}},
      {0x800BB134u, 0, {}},
      {0x800BB278u, 0, {}},
      {0x800BB2D0u, 0, {kPeerKey}},
      {0x800BB324u, 0, {}},
      {0x800BB35Cu, 0, {}},
      // Saved fields, the loop count and the sub-script and reaction fields.
      {0x800BB4F4u, 2u << 16, {}},
      {0x800BB520u, 0, {}},
      {0x800BB548u, 0, {}},
      {0x800BB584u, 0, {}},
      {0x800BB5ACu, 0, {}},
      {0x800BB5E8u, 0, {}},
      {0x800BB628u, 0, {}},
      {0x800BB67Cu, 0, {kSubScript}},
      {0x800BB900u, 0, {kSubScript}},
      // Binding to a parent, object settings, voice selector, flags, points.
      {0x800BCC30u, 0xFFFFu << 16, {kPeerKey}},
      {0x800BD578u, 0x0123u << 16, {}},
      {0x800BD594u, 0x0045u << 16, {}},
      {0x800BD724u, 0, {}},
      {0x800BD724u, 1u << 16, {}},
      {0x800BD9F4u, 0xFFFFu << 16, {}},
      {0x800BE158u, (0x0064u << 16) | 0x100u, {}},
      {0x800BE19Cu, 0, {kSubScript}},
      {0x800BE1CCu, 0, {}},
      {0x800BE268u, 1u << 24, {}},
      // Code lists, state slots and action points.
      {0x800BE680u, 0x0003u << 16, {0x00040005u}},
      {0x800BE6B4u, 0x0102u << 16 | 0x0300u, {0x00000077u}},
      {0x800BE738u, 0, {0x0400, 0x0100, 0xFFFFF800u, 2}},
      {0x800BE780u, 0, {0x0010, 0x0020, 0x0030}},
      {0x800BE7CCu, 0, {3}},
      // Value commands and colour fades.
      {0x800C7070u, (0x0005u << 16) | 0x100u, {}},
      {0x800C7518u, (0x0007u << 16) | 0x300u, {}},
      {0x800C7610u, 0x03u << 16, {0x00804020u}},
      {0x800C7764u, 0x03u << 16, {0x00804020u}},
      {0x800C78B8u, 0x03u << 16, {0x40804020u}},
      {0x800C7A2Cu, 0x03u << 16, {0x40804020u}},
      // The flash (colour 1, 5 frames) and the per-frame routine (routine 1,
      // 3 frames) for both players.
      {0x800C7BD8u, (0x45u << 16) | 0x300u, {}},
      {0x800C7D64u, (0x4003u << 16) | 0x300u, {}},
  };
  return cases;
}

// The commands of the second player's companion (an object of the other
// record of single play, shared): the voice selector's bit set (operand 1:
// routine 0x60) and cleared (operand 0: routine 0x61); its two bits with
// argument 3 (routine 0x6C: bits 0x08 and 0x10 of the second player's byte
// set; the argument is 2 unless bit 8 is set, plus 1 for an operand above
// 0); the wait forms (count 0) of the two decision commands, whose
// decisions (the target decision and the targeting decision) find no
// target player in the object's flags and choose none; the per-frame
// routine for the first player (this cabinet's record,
// bit 8) with routines 0, 2 and 3 of the per-frame routine table (the
// approach, wave and periodic shakes), 2 frames each, three frames apart,
// as each registration takes the place of the one before; then the turns
// to an angle (0x1000), from the object's own point and toward a target
// point, last as they wait for their action's track (here rather than in a
// command object of their own: a record of the pool, whose records the
// stage does not give back, serves both).
const std::vector<command_case>& second_player_cases() {
  static const std::vector<command_case> cases = {
      {0x800BD724u, 1u << 16, {}},
      {0x800BD724u, 0, {}},
      {0x800BD958u, 1u << 16, {}},
      {0x800C0D1Cu, 0, {0xFFFFFFFFu}},
      {0x800C0EA0u, 0, {0xFFFFFFFFu}},
      {kFrameRoutine, (0x0002u << 16) | 0x100u, {}},
      {kWaitFrames, 3u << 16, {}},
      {kFrameRoutine, (0x8002u << 16) | 0x100u, {}},
      {kWaitFrames, 3u << 16, {}},
      {kFrameRoutine, (0xC002u << 16) | 0x100u, {}},
      {kWaitFrames, 3u << 16, {}},
      {0x800C64BCu, 0x1000u << 16, {0}},
      {0x800C6944u, 0x1000u << 16, {0, 0x0100, 0x0200}},
  };
  return cases;
}

// Words of cases [first, last): each after the register preamble.
u32 case_words(const std::vector<command_case>& cases, u32 first, u32 last) {
  u32 words = 0;
  for (u32 i = first; i < last; ++i) words += 5 + u32(cases[i].operands.size());
  return words;
}
u32 put_cases(guest_image& img, u32 at, const std::vector<command_case>& cases, u32 first, u32 last, u32 sub, u32 ret,
              u32 peer) {
  for (u32 i = first; i < last; ++i) {
    const command_case& c = cases[i];
    img.w32(at, command(img, kSetImmediate, 1u << 12)), img.w32(at + 4, 7), at += 8;
    img.w32(at, command(img, kSetImmediate, 2u << 12)), img.w32(at + 4, 3), at += 8;
    img.w32(at, command(img, c.handler, c.bits)), at += 4;
    for (u32 w : c.operands) img.w32(at, resolve(w, sub, ret, peer)), at += 4;
  }
  return at;
}

// Routines the scripts call through the routine-call commands, with a0 = the
// object's body: predicates, setters and step routines. Each call passes
// a1 = a zeroed block (a record to compare with, a halfword to read) and
// a2 = 3 (a count of passes, a threshold). A routine-call command repeats
// until its routine answers done, so the routines that answer done on this
// set's state share objects, a few after each other, each chain closed by
// one that keeps answering 0 here (a condition of play that does not hold,
// a step that goes on).
constexpr u32 kAnswerDone[] = {
    0x800C9700u,
    0x800C980Cu,
    0x800C9920u,
    0x800C9990u,
    0x800C9A00u,
    0x800C9A18u,
    0x800C9A30u,
    0x800C9A98u,
    0x800C9AB0u,
    0x800C9AC8u,
    0x800C9B30u,
    0x800C9B48u,
    0x800C9B58u,
    0x800C9B64u,
    0x800C9B78u,
    0x800C9BC0u,
    0x800C9BFCu,
    0x800C9C0Cu,
    0x800C9C34u,
    0x800C9C94u,
    0x800C9CE8u,
    0x800C9D0Cu,
    0x800C9D48u,
    0x800C9D60u,
    0x800C9D80u,
    0x800C9DA4u,
    0x800C9DACu,
    0x800C9DB4u,
    0x800C9DC4u,
    0x800C9DE4u,
    0x800C9EFCu,
    0x800C9F20u,
    0x800C9F58u,
    0x800C9F6Cu,
    0x800C9FA4u,
    0x800C9FDCu,
    0x800CA014u,
    0x800CA068u,
    0x800CA1C0u,
    0x800CA2FCu,
    0x800CA310u,
    0x800CA374u,
    0x800CA580u,
    0x800CA58Cu,
    0x800CA5DCu,
    0x800CA600u,
    0x800CA728u,
    0x800CA730u,
    0x800CA738u,
    0x800CA740u,
    0x800CA858u,
    0x800CA8E0u,
    0x800CAA1Cu,
    0x800CAA24u,
    0x800CABA8u,
    0x800CAD2Cu,
    0x800CAD6Cu,
    0x800CAD7Cu,
    0x800CADA8u,
    0x800CADB8u,
    0x800CADE4u,
    0x800CAE5Cu,
    0x800CAE80u,
    0x800CAF9Cu,
    0x800CBB24u,
    // Setters of the game-state words, the part command word and the
    // module state word's group fields that script data calls.
    0x800F1240u,
    0x800F125Cu,
    0x800F1270u,
    0x800F1D10u,
    0x800F1D34u,
    0x800F1D58u,
    0x800F2540u,
    0x800F58D4u,
    0x800F5908u,
    0x8010D1FCu,
    0x8010D2BCu,
    0x8010D394u,
    0x8010D4E4u,
    0x8010D5B0u,
    0x8010D1B4u,
    0x8010D1DCu,
    0x8010D2D8u,
    0x8010D3ACu,
    0x8010D4FCu,
    0x8010D5C8u,
    0x800F3544u,
    0x800F3564u,
    0x800F35E8u,
    0x800F3608u,
    0x800F5E04u,
    0x800D4D38u,
    0x800E4A0Cu,
    0x800E4A28u,
    0x800E4A48u,
    0x800E4A64u,
    0x800D9D7Cu,
    0x800D9D9Cu,
    0x800D9DBCu,
    0x800D9DE4u,
    0x800D41ACu,
    0x800D42A4u,
    0x800D439Cu,
    0x800D4494u,
    0x800D4CE8u,
    0x800FA7A0u,
    0x800FA7D4u,
    0x800FA808u,
    0x800FA83Cu,
    // Effects that events leave behind, run on the body as their source:
    // the drawn effects' updates and the spawn triggers.
    0x8007A05Cu,
    0x8007A340u,
    0x8007A624u,
    0x8007A908u,
    0x8007ABECu,
    0x8007AE80u,
    0x8007B114u,
    0x8007B3A8u,
    0x8007B63Cu,
    0x8007B8D0u,
    0x8007BB64u,
    0x8007BDF8u,
    0x8007C08Cu,
    0x8007C320u,
    0x8007C5B4u,
    0x8007CC80u,
    0x8007CA44u,
    0x8007D204u,
    // The timed turns of the body's angle fields to the next third of a
    // turn: a2 = 3 calls, done on the third.
    0x800F736Cu,
    0x800F7474u,
};
constexpr u32 kAnswerLater[] = {
    0x800C9B88u,
    0x800C9E20u,
    0x800C9E44u,
    0x800C9EDCu,
    0x800C9EECu,
    0x800CA040u,
    0x800CA090u,
    0x800CA0B8u,
    0x800CA13Cu,
    0x800CA574u,
    0x800CB624u,
    0x800CBC98u,
    0x800CC11Cu,
    // The flight creators, with the body as the caller record.
    0x80072A38u,
    0x80073268u,
    0x80073AA4u,
    0x80074254u,
    0x800749FCu,
    0x80074F6Cu,
};

// Routines that a script calls only after a set-up routine: the view
// parameters' step runs on the goals and rates that the hold sets.
constexpr u32 kCalledAfter[][2] = {
    {0x800CB51Cu, 0x800CB544u},
};

// The three routine-call commands, taken in turn: the short form (a0 only)
// and the two long forms (a0-a2).
constexpr u32 kCallLongForms[2] = {kCallLong, 0x800B7900u};

}  // namespace

u32 key_list(guest_image& img, const std::vector<u32>& keys) {
  const u32 list = img.alloc(4 * u32(keys.size() + 1));
  for (u32 i = 0; i < keys.size(); ++i) img.w32(list + 4 * i, keys[i]);
  img.w32(list + 4 * u32(keys.size()), kScriptEnd);
  return list;
}

void put_routine_table(guest_image& img) {
  for (u32 n = 1; n < kRoutineCount; ++n) img.w32(kRoutineTable + 4 * n, kEmptyRoutine);
  for (u32 k = 0; k < 4; ++k) {
    img.w32(kFlashColours + 4 * k, kColours[k]);
    img.w32(kFrameRoutines + 4 * k, kRecordCallbacks[k]);
  }
  for (const auto& r : kRoutines) img.w32(kRoutineTable + 4 * r[0], r[1]);
}

u32 put_command_objects(guest_image& img, u32 peer_key) {
  const u32 sub = img.alloc(8);
  img.w32(sub + 0, command(img, 0x800B751Cu));
  img.w32(sub + 4, kScriptEnd);
  const u32 ret = img.alloc(4);
  img.w32(ret, command(img, 0x800B7AF8u, 0xFFFFF000u));  // return to the pushed address

  // A few cases to an object, each after the register preamble.
  constexpr u32 kChain = 16;
  const std::vector<command_case>& cases = command_cases();
  std::vector<u32> keys;
  for (u32 first = 0; first < cases.size(); first += kChain) {
    const u32 last = first + kChain < cases.size() ? first + kChain : u32(cases.size());
    const u32 s = img.alloc(4 * (2 + case_words(cases, first, last)));
    img.w32(s, ((0x0A00u + first / kChain) << 16) | command(img, 0x800B751Cu));  // the id, no-op
    img.w32(put_cases(img, s + 4, cases, first, last, sub, ret, peer_key), kScriptEnd);
    keys.push_back(s);
  }
  return key_list(img, keys);
}

u32 put_second_player_companion(guest_image& img, u16 id) {
  const std::vector<command_case>& cases = second_player_cases();
  const u32 n = u32(cases.size());
  const u32 s = img.alloc(4 * (2 + case_words(cases, 0, n)));
  img.w32(s, (u32(id) << 16) | command(img, 0x800B751Cu));
  img.w32(put_cases(img, s + 4, cases, 0, n, 0, 0, 0), kScriptEnd);
  return s;
}

u32 put_routine_callers(guest_image& img) {
  const u32 block = img.alloc(0x400);  // zeroed: read as a record or a halfword
  std::vector<u32> keys;
  u32 id = 0x0C00;
  u32 turn = 0;
  // One call of `routine` in the long form at `at`.
  auto call = [&](u32 at, u32 routine) {
    img.w32(at, command(img, kCallLongForms[turn++ & 1]));  // condition 0: always
    img.w32(at + 4, routine);
    img.w32(at + 8, block);
    img.w32(at + 12, 3);
  };
  constexpr u32 chains = sizeof kAnswerLater / sizeof kAnswerLater[0];
  constexpr u32 done = sizeof kAnswerDone / sizeof kAnswerDone[0];
  for (u32 c = 0; c < chains; ++c) {
    const u32 first = done * c / chains, last = done * (c + 1) / chains;
    const u32 s = img.alloc(4 * (2 + 4 * (last - first + 1)));
    img.w32(s, (id++ << 16) | command(img, 0x800B751Cu));
    u32 at = s + 4;
    for (u32 i = first; i < last; ++i, at += 16) call(at, kAnswerDone[i]);
    call(at, kAnswerLater[c]);
    img.w32(at + 16, kScriptEnd);
    keys.push_back(s);
  }
  for (const auto& pair : kCalledAfter) {
    const u32 s = img.alloc(40);
    img.w32(s, (id++ << 16) | command(img, 0x800B751Cu));
    call(s + 4, pair[0]);
    call(s + 20, pair[1]);
    img.w32(s + 36, kScriptEnd);
    keys.push_back(s);
  }
  // The short form (a0 only) on two routines that answer done without
  // arguments.
  const u32 s = img.alloc(24);
  img.w32(s, (id++ << 16) | command(img, 0x800B751Cu));
  img.w32(s + 4, command(img, kCallShort));
  img.w32(s + 8, 0x800CA728u);
  img.w32(s + 12, command(img, kCallShort));
  img.w32(s + 16, 0x800CA730u);
  img.w32(s + 20, kScriptEnd);
  keys.push_back(s);
  return key_list(img, keys);
}

}  // namespace demo
