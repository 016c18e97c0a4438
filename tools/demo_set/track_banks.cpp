// The track bank of the stage's second road and the object that plays it:
// one bank of the bank table (track number 258), whose entry 0 is the
// head's track and entries 1-7 the parts' tracks, and a multi-part type
// whose head steps its track through the object step (0x800DF340) and
// whose parts are the part routines that open their tracks from the head's
// bank (the three emitting parts: the spawning, the measured and the
// lagging part; the track part with the movement sound, the jointed track
// part, the tipping part and the zone part), then the spanned-model part,
// which spans its model over the head and the first two parts. The
// object's script places the head and starts the action 258: the head's
// start opens the bank's entry 0 and stores the bank's address in the
// head, and in that frame each part opens its own entry of the same bank.
// The spawning part makes its paired spawn at the head's frames 20 and 44
// of track 258. The tracks' values, the number, the models, the type and
// the constants the parts read are this set's own choices (they come with
// a ROM set); the bank and track formats are the program's.
#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {
constexpr u32 kBankTable = 0x80151400u;  // 8 bytes per track number: bank address, s16 frames
constexpr u32 kTrackNumber = 258;        // a track of the spawning part's paired spawns
constexpr u32 kTrackType = 496;
constexpr u32 kObjectStep = 0x800DF340u;  // the object step without the heading turn
constexpr u32 kParts[] = {0x800DF68Cu, 0x800E0144u, 0x800E0B54u, 0x800D7928u, 0x800E6E7Cu, 0x800D4DC8u, 0x800D5CB8u};
constexpr u32 kTrackParts = sizeof kParts / sizeof kParts[0];
// The spanned-model part after them (the last part number, past the
// bank's entries): its id block names the head (id 0) and parts 1 and 2,
// whose points span its model.
constexpr u32 kSpannedPart = 0x800F1D7Cu;
constexpr u16 kSpannedIds[3] = {0, 1, 2};
// The three-point draw's stretch radius: the parts' points lie well inside
// it, so the model is drawn unstretched.
constexpr u32 kStretchRadius = 0x802C0274u;
constexpr float kUnstretched = 1.0e9f;
constexpr u16 kHeadModel = 0x40;   // below 128: not drawn
constexpr u16 kPartModel = 0x1B5;  // drawn
constexpr u16 kFrames = 48;        // every track's frames, past the spawns' frame 44
// Part k's track: x = kStep k f at frame f, every other channel 0; the
// head's track (entry 0) is all 0.
constexpr s32 kStep = 64;
constexpr s32 kPlace[3] = {2500, -600, 7000};
// The per-frame table format: six channel lengths in halfwords, then the
// three word channels and the three halfword channels.
constexpr u16 kTables = 0xFFFF;
constexpr u32 kTrackHalfwords = 8 + 9 * kFrames;
// The part routines' matrix scales and angle conversions: the three
// emitting parts' blocks (a scale, then five conversions of factor,
// divisor and threshold each) and the jointed part's two scales.
constexpr u32 kEmitterConstants[3] = {0x802C19D0u, 0x802C1A10u, 0x802C1A50u};
constexpr u32 kJointedScales[2] = {0x802C1BE0u, 0x802C1BE4u};
// The zone part's scale, its marker's height factor and its heading's
// conversion.
constexpr u32 kZoneScale = 0x802C1714u, kZoneHeight = 0x802C1718u, kZoneHeading = 0x802C171Cu;
// The players' zones: the scale of the turned frame and the zone's bounds
// across; the part stands deeper than the zone reaches, so that neither
// player finds it in his zone.
constexpr u32 kPlayerZone = 0x802C1700u;
constexpr float kZoneAcross = 2000.0f;
constexpr float kQ14 = 1.0f / 16384.0f;

u32 put_bank(guest_image& img) {
  constexpr u32 n = kTrackParts + 1;
  const u32 bank = img.alloc(2 * n + 2 * kTrackHalfwords * n);
  img.w16(bank, n);
  for (u32 k = 1; k < n; ++k) img.w16(bank + 2 * k, u16(kTrackHalfwords * k));
  for (u32 k = 0; k < n; ++k) {
    const u32 t = bank + 2 * n + 2 * kTrackHalfwords * k;
    img.w16(t + 0, kTables);
    img.w16(t + 2, kFrames);
    for (u32 c = 0; c < 6; ++c) img.w16(t + 4 + 2 * c, u16(c < 3 ? 2 * kFrames : kFrames));
    for (u32 f = 0; f < kFrames; ++f) img.w32(t + 16 + 4 * f, u32(kStep * s32(k) * s32(f)));  // x
  }
  return bank;
}

}  // namespace

u32 put_track_bank_object(guest_image& img) {
  const u32 bank = put_bank(img);
  img.w32(kBankTable + 8 * kTrackNumber, bank);
  img.w16(kBankTable + 8 * kTrackNumber + 4, kFrames);
  for (u32 block : kEmitterConstants) {
    img.wf(block, kQ14);
    for (u32 i = 0; i < 5; ++i) {
      img.wf(block + 4 + 12 * i, 32768.0f);
      img.wf(block + 8 + 12 * i, 3.14159274f);
      img.wf(block + 12 + 12 * i, 2147483648.0f);
    }
  }
  for (u32 scale : kJointedScales) img.wf(scale, kQ14);
  img.wf(kStretchRadius, kUnstretched);
  img.wf(kZoneScale, kQ14);
  img.wf(kPlayerZone, kQ14);
  img.wf(kPlayerZone + 4, -kZoneAcross);
  img.wf(kPlayerZone + 8, kZoneAcross);
  img.wf(kZoneHeight, 0.25f);
  img.wf(kZoneHeading, 32768.0f);
  img.wf(kZoneHeading + 4, 3.14159274f);
  img.wf(kZoneHeading + 8, 2147483648.0f);

  // The layout: the head (its track entry 0), then the parts on it, part
  // k with track entry k.
  constexpr u32 n = kTrackParts + 1;
  const u32 items = img.alloc(12 * (n + 1));
  img.w32(items + 0, part_entry(img, kObjectStep, kHeadModel));
  img.w16(items + 4, u16(n + 1));
  for (u32 k = 1; k <= n; ++k) {
    const u32 entry = part_entry(img, k <= kTrackParts ? kParts[k - 1] : kSpannedPart, kPartModel);
    img.w32(items + 12 * k, entry);
    img.w16(items + 12 * k + 4, 0);  // the parent: the head
    img.w16(items + 12 * k + 6, u16(k));
    img.w16(items + 12 * k + 8, u16(k));
  }
  put_type_layout(img, kTrackType, items);
  // The spanned part's id block (entry +12, its record's +84): no common y,
  // then the three ids.
  const u32 ids = img.alloc(12);
  img.w32(ids, 0);
  for (u32 i = 0; i < 3; ++i) img.w16(ids + 4 + 2 * i, kSpannedIds[i]);
  img.w32(img.r32(items + 12 * n) + 12, ids);

  const u32 s = img.alloc(4 * 10);
  img.w32(s + 0, command(img, kActivate, kTrackType << 16));
  img.w32(s + 4, kScriptEnd);  // no action once activated
  img.w32(s + 8, command(img, kSetPosition));
  for (u32 k = 0; k < 3; ++k) img.w32(s + 12 + 4 * k, u32(kPlace[k]));
  img.w32(s + 24, command(img, kWaitFrames, 2u << 16));
  img.w32(s + 28, command(img, kStartAction, kTrackNumber << 16));
  img.w32(s + 32, wait_here());
  return s;
}

}  // namespace demo
