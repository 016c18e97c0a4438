// The sound interface's tables: one 10-byte record per sound code (channel,
// sound number, parameter base, kind, second-word value), the variant lists
// of the variant sets and the kind routine table (start and update routine
// of each kind). Their contents come with a ROM set; this set gives every
// code a channel of its own among 3-26, its own sound number and eight
// parameter words, and spreads the codes over the kinds with the plain
// start. The codes the game asks for on this set's roads (the voice cue 0,
// the status display's 0xA4, the coin's 0xAF) are chosen so that their
// requests reach every start routine: 0 is a variant set whose variants
// have kinds of their own, 0xA4 one whose start leaves the entry on code
// 0x8C, 0xAF takes the plain start.
#include "tools/demo_set/demo_set.h"

namespace demo {

namespace {
constexpr u32 kSoundRecords = 0x8023E7A0u;                    // 10 bytes a code
constexpr u32 kVariantLists = 0x8023F2CCu;                    // 16 bytes a list: four codes, -1 for none
constexpr u32 kSoundKinds = 0x8023F38Cu;                      // 12 bytes a kind
constexpr u32 kCodes = (kVariantLists - kSoundRecords) / 10;  // the records end where the lists begin
constexpr u32 kListWords = (kSoundKinds - kVariantLists) / 4;
constexpr u32 kNoCode = 0xFFFFFFFFu;

constexpr u32 kPlainStart = 0x8009E1DCu;    // the code's own record
constexpr u32 kVariantStart = 0x8009E24Cu;  // a variant's record
constexpr u32 kVariantTo8C = 0x8009E2E4u;   // a variant's record, then code 0x8C
constexpr u32 kEmpty = 0x8009EBA8u;

// Kinds: the start and update routine of each (chosen). Kinds 2 and 11 are
// the variant sets; their entries take their variant's code (kind 2) or
// 0x8C (kind 11) at the start, so their own update slots hold the empty
// routine. Kind 15's update writes the three parameter words from the
// values the service's call leaves in a1-a3 (no routine of the program
// names it; a set's kind table is the only way to it).
struct kind {
  u32 start, update;
};
constexpr kind kKinds[] = {
    {kPlainStart, 0x8009E5C0u}, {kPlainStart, 0x8009E630u}, {kVariantStart, kEmpty},    {kPlainStart, 0x8009E6A0u},
    {kPlainStart, 0x8009E710u}, {kPlainStart, 0x8009E79Cu}, {kPlainStart, 0x8009E844u}, {kPlainStart, 0x8009E9A0u},
    {kPlainStart, 0x8009EA30u}, {kPlainStart, 0x8009E8D0u}, {kPlainStart, 0x8009EAC0u}, {kVariantTo8C, kEmpty},
    {kPlainStart, 0x8009EBB0u}, {kPlainStart, 0x8009EC04u}, {kPlainStart, 0x8009ED44u}, {kPlainStart, 0x8009E384u},
};
constexpr u32 kKindCount = sizeof kKinds / sizeof kKinds[0];
constexpr u16 kVariantSet = 2, kVariantSetTo8C = 11;

// The kind of every code not named below: the plain kinds in turn.
u16 plain_kind(u32 code) {
  constexpr u16 plain[] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15};
  return plain[code % (sizeof plain / sizeof plain[0])];
}

// The codes the roads request, the variant lists they name and the kinds
// of the variants. The variant choice tries a list from its first code on
// (the set's random table is empty, so every draw is 0) and takes the first
// whose channel is idle: the voice cue 0, asked for every eight frames
// while shots are fired, is its own first variant (its entry then keeps
// the variant set's kind, whose update slot is the empty routine) and
// finds the effect of the last one or two requests still sounding, so
// that the later variants play too.
struct variant_set {
  u16 code, kind, list;
  u32 variants[4];
  u16 variant_kinds[4];
};
constexpr variant_set kSets[] = {
    {0x00, kVariantSet, 1, {0x00, 0xC0, 0xC1, 0xC2}, {0, 0, 4, 9}},
    {0xA4, kVariantSetTo8C, 0, {0xC4, 0xC5, kNoCode, kNoCode}, {0, 1, 0, 0}},
};
// Codes that the objects and the player ask for often, given the kinds
// that no other requested code reaches (chosen): the flight creator's cue
// 0x16, the offset shot's 0x32, 0x9F and 0xC9.
constexpr u16 kKindOf[][2] = {{0x16, 10}, {0x32, 12}, {0x9F, 1}, {0xC9, 15}};
// The variants play the sound data's effect (sound numbers 1 and up), so
// that their channels stay busy while it sounds.
constexpr u16 kEffectSound = 1;
constexpr u16 kCode8C = 0x8C, kKind8C = 8;
constexpr u16 kCoinCode = 0xAF, kCoinKind = 7;  // the lifetime countdown ends its entry

// The sound sets the game selects (four halfword switches each: the
// player's sounds at +2, the objects' positioned sounds at +4): every
// switch of the four sets on. The set that stands in for sets 0-2 while
// the sound setting is off stays all off.
constexpr u32 kSoundSets = 0x8023F6C0u, kSetCount = 4, kSwitches = 4;

void record(guest_image& img, u32 code, u16 kind, u16 sound) {
  const u32 r = kSoundRecords + 10 * code;
  img.w16(r + 0, u16(3 + code % 24));    // channel
  img.w16(r + 2, sound);                 // sound number, or the variant list
  img.w16(r + 4, u16(8 * (code % 32)));  // parameter base
  img.w16(r + 6, kind);
  img.w16(r + 8, u16(0x1000 + 0x10 * code));  // second-word value
}
}  // namespace

void put_sound_tables(guest_image& img) {
  for (u32 k = 0; k < kKindCount; ++k) {
    img.w32(kSoundKinds + 12 * k, kKinds[k].start);
    img.w32(kSoundKinds + 12 * k + 4, kKinds[k].update);
  }
  for (u32 code = 0; code < kCodes; ++code) record(img, code, plain_kind(code), u16(code));
  // A variant choice that runs past its list's last code reads on into the
  // next list: unused words hold -1, which takes it back to the list's start.
  for (u32 w = 0; w < kListWords; ++w) img.w32(kVariantLists + 4 * w, kNoCode);
  for (const auto& k : kKindOf) record(img, k[0], k[1], k[0]);
  for (const variant_set& s : kSets) {
    record(img, s.code, s.kind, s.list);
    for (u32 i = 0; i < 4; ++i) {
      img.w32(kVariantLists + 16 * s.list + 4 * i, s.variants[i]);
      if (s.variants[i] != kNoCode && s.variants[i] != s.code)
        record(img, s.variants[i], s.variant_kinds[i], u16(kEffectSound + i));
    }
  }
  record(img, kCode8C, kKind8C, kCode8C);
  record(img, kCoinCode, kCoinKind, kCoinCode);
  for (u32 k = 0; k < kSetCount * kSwitches; ++k) img.w16(kSoundSets + 2 * k, 1);
}

}  // namespace demo
