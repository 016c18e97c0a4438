// Guest data of the sound set that gates every sound request, the sound
// fields of object records, the player voice tables, and the request
// routines of the sound interface these cues call.
#pragma once
#include "core/guest.h"
#include "core/types.h"
#include "guest/gx.h"
#include "guest/object_pool/record_layout.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"
#include "guest/required_field.h"

namespace object_sounds {

using player_record::PR_FLAGS;

// ---- sound set ------------------------------------------------------------------------------
using prog::kSoundSetNumber;                                           // word: the last set selected
using prog::kSoundSet;                                                 // word: address of the set's four s16 switches
using prog::kSoundEnable;                                              // s16: 0 = only code 0xAF accepted
constexpr u32 kSetTable = 0x8023F6C0u;                                 // four sets of four s16 switches
constexpr u32 kSubstituteSet = 0x802C365Cu;                            // in place of sets 0-2 while the setting is 0
using prog::kDemoSetting;                                              // byte: 0 replaces sets 0-2
constexpr u32 kOnceFlag = 0x802CEBFCu;                                 // word: the once-only sound was requested
constexpr u32 kMusicSwitch = 0, kRecordSwitch = 2, kObjectSwitch = 4;  // offsets in a set

// ---- object record sound fields --------------------------------------------------------------
// The routines are handed the state block and reach the record's fields at
// block + in_block(FIELD): OBJECT_SOUND_CODE (the object sound's code),
// REC_ID (the owner tag of the requests), OBJ_SOUND_POS (the position of the
// previous call), OBJ_MOVED (the value handed to the sound interface) and
// OBJ_DRAW_FLAGS with DRAWF_SOUND_ON and the player bits DRAWF_TARGET_1/2.
using object_record::in_block;
using object_record::OBJECT_SOUND_CODE;
using object_record::REC_ID;
using object_record::OBJ_SOUND_POS;
using object_record::OBJ_MOVED;
using object_record::OBJ_DRAW_FLAGS;
using object_record::DRAWF_SOUND_ON;
using object_record::DRAWF_TARGET_1;
using object_record::DRAWF_TARGET_2;
constexpr u32 kParamConsts = 0x802C14D4u;  // eight singles C0-C7

// ---- player records and voice tables -------------------------------------------------------
using player_record::PR_OFFSET_POINT;                          // the position the record's sounds are placed at
using player_record::PR_SHOTS;                                 // the voice cues speak only while it is non-zero
constexpr u32 kVoices0 = 0x8023F6E0u, kVoices1 = 0x8023F6E8u;  // four u16 codes each
constexpr u32 kCharFlags0 = 0x802F404Fu, kCharFlags1 = 0x802F4050u;
using prog::kSideSetting;      // byte
using player_record::kFlags0;  // the two records' flags words
using player_record::kFlags1;
using prog::kCameraOrigin;

// ---- routines -------------------------------------------------------------------------------
constexpr u32 kParams = 0x800B3BB8u;  // (record, &new position)
using prog::kSelectSet;
using prog::kSoundOn;
using prog::kVoiceCue;
using prog::kVoiceCue2;
using prog::kViewVoice;
constexpr u32 kVoiceEntry = 0x800B4138u;  // (table, entry, &position)
constexpr u32 kViewSoundD2 = 0x800B41D4u;
using prog::kOnceSound;
using prog::kOnceClear;
using prog::kObjectSound;
using prog::kViewSound9F;
using prog::kParamSound9A;
using prog::kParamSound9C;

// The sound interface (read by address only).
using prog::kRandomByte;
using prog::kSoundCodePick;  // (code): v0 = code to request
using prog::kSoundRequest;   // (code, &position, delay, owner)
using prog::kRequestMod;
using prog::kStopAll;

// A switch of the current set, read through the switch pointer; and with
// the read's 3 instructions charged.
inline s16 switch_of(u32 offset) { return g::rds16(g::rd32(kSoundSet) + offset); }
inline s16 sound_switch(u32 offset) {
  g::charge(3);
  return switch_of(offset);
}

// A coordinate difference as the sound code measures it: low 24 bits,
// signed, converted to single.
inline g::fr diff24(u32 a, u32 b) { return g::fs::cvt(s32((a - b) << 8) >> 8); }

inline s32 half(u32 v) { return s32(s16(v)); }

// Request code c at p: the channel choice, then the request with no delay
// and no owner; nothing while the set's object switch is off.
[[nodiscard]] inline bool common_request(u32 c, u32 p, u32 choice_site, u32 request_site) {
  if (sound_switch(kObjectSwitch) == 0) {
    gx::skips(3 + 6);  // the channel choice and the request, with their moves
    return true;
  }
  if (!gx::call1(kSoundCodePick, choice_site, u32(half(c)))) return false;
  return gx::call4(kSoundRequest, request_site, u32(half(g::r(g::V0))), p, 0, 0);
}

// The same request as a step of a routine whose description gives the
// step's range but not where its switch test leaves it: the instructions
// up to the channel choice's jal at `choice_site` (the step's first words
// and the switch's test), those between the choice and the request's jal at
// `request_site`, and the step's words after that call, each charged by
// count. With the switch off the path leaves the step after the test.
struct request_step {
  gx::required<u32> choice_site, request_site;
  gx::required<int> before, between, after;
};
[[nodiscard]] inline bool request_counted(const request_step& s, u32 c, u32 p) {
  g::charge(s.before);
  if (switch_of(kObjectSwitch) == 0) {
    // The two calls with the words between and after them (where the
    // switch test's exit lands is not placed: an estimate).
    gx::skips(2 + s.between + 2 + s.after);
    return true;
  }
  g::r(g::A0, u32(half(c)));
  if (!g::call(kSoundCodePick, s.choice_site)) return false;
  g::charge(s.between);
  g::r(g::A0, u32(half(g::r(g::V0))));
  g::r(g::A1, p);
  g::r(g::A2, 0);
  g::r(g::A3, 0);
  if (!g::call(kSoundRequest, s.request_site)) return false;
  g::charge(s.after);
  return true;
}

}  // namespace object_sounds
