// The stage's second road on the demonstration set: in a game started
// after four coins (more than three counted by the bookkeeping) the stage
// script brings in the second road's objects instead of the first's. One
// spawns a record of each kind whose handler word is a record state stub
// or a tumbling copy's set-up (the spawning attachment serving the action
// it starts, three frames apart); one is an emitter that makes a spawn
// group of the stubs' kinds and a swaying billboard; the others are the
// eight swing groups' objects and one that calls the groups' request
// routines once; the last plays a track of the track bank the set names,
// its head and its parts opening their tracks from it. What each record
// holds afterwards is worked out from what
// the stubs, the handlers they install, the set-ups and the swing steps do.
#include <cmath>
#include <vector>

#include "core/testing/whole_run.h"
#include "guest/program_addresses.h"

namespace {

using namespace whole_test;

constexpr u32 kKindTable = 0x8014FFC4u;  // 8 bytes per kind: data word, handler
constexpr u32 kFirstKind = 430;          // the second road's kinds, in spawn order
constexpr u32 kStubKinds = 27, kKinds = 29;
constexpr u32 kSpawnGap = 3;  // frames between two spawns
constexpr u32 kSpawnerId = 500;
constexpr s32 kSpawnerPosition[3] = {1000, -2000, 3000};

// Record fields (from the pool record's start).
constexpr u32 kFlags = 8, kKind = 10, kCountdown = 14, kPeriod = 16, kParent = 24, kFrame = 26, kData = 28;
constexpr u32 kParam = 32, kPosition = 48, kId = 154, kSpawnerKey = 332;
constexpr u32 kRelease = 0x8000;

// The handlers the stubs install: each group of nine (periods 1 to 9)
// before one target; the third group's target, the picker, draws a random
// byte, and the set's random table is empty: every byte is 0, whose clear
// bit 2 picks the second handler.
constexpr u32 kSequenceA = 0x8008778Cu, kSequenceB = 0x80087E34u;
constexpr u32 kStubTargets[3] = {kSequenceA, kSequenceB, kSequenceB};
constexpr u32 kTumblingA = 0x8008B138u, kTumblingB = 0x8008B8A4u;
constexpr u32 kDriftingA = 0x8008900Cu, kDriftingB = 0x80089530u;
constexpr u32 kEmitterId = 509;
// The chain-spawning carrier and its followers' handlers and fields.
constexpr u32 kCarrierId = 510;
constexpr s32 kCarrierPosition[3] = {-3000, 1500, 4000}, kCarrierStep[3] = {7, -5, 3};
constexpr u32 kChainCarrier = 0x801066E4u, kFollowerStart = 0x801064FCu, kFollowerStep = 0x80105CF0u;
constexpr u32 kIndex = 12, kFrameTick = 16, kMemberNumber = 20, kSpawnerIndex = 96, kFollowedIndex = 98;
constexpr u32 kBaseModel = 100, kKeyFrame = 102, kAngles = 110, kWorkPos = 116, kDrawPos = 128;
constexpr u32 kFollowerMatrix = 188, kPartnerIndex = 288;
constexpr s32 kEmitterPosition[3] = {-4000, 1000, 2000};
// The track bank's object: its head's step, the bank table, the track
// number its action names and its frames; the head's and the parts' fields.
constexpr u16 kTrackObjectId = 496;
constexpr u32 kObjectStep = 0x800DF340u;
constexpr u32 kTrackNumber = 258;
constexpr s32 kTrackFrames = 48;
constexpr u32 kTrackParts = 7;  // parts 1-7 have tracks; part 8 is the spanned part
constexpr u32 kPartRoutines[kTrackParts + 1] = {0x800DF68Cu, 0x800E0144u, 0x800E0B54u, 0x800D7928u,
                                                0x800E6E7Cu, 0x800D4DC8u, 0x800D5CB8u, 0x800F1D7Cu};
constexpr u32 kSoundPoint = 228, kTrackFrame = 286, kTrackSelect = 290, kTrackBank = 636;
constexpr u32 kPartNumber = 288, kPartTrack = 292;
constexpr u32 kSpanPoints[3] = {0x802CEF20u, 0x802CEEC0u, 0x802CEF00u};

// The swing groups: head routine, initial swing state, rest angle.
struct swing_group {
  u32 head;
  u16 state, rest;
};
constexpr swing_group kGroups[8] = {
    {0x801091D8u, 0x1010, 0x4000}, {0x801092DCu, 0x1010, 0xC000}, {0x801093E0u, 0x0010, 0xC000},
    {0x801094E4u, 0x0010, 0xC000}, {0x801095E4u, 0x0010, 0xE000}, {0x801096E8u, 0x0010, 0xE000},
    {0x801097ECu, 0x1010, 0x6000}, {0x801098F0u, 0x1010, 0x6000},
};
constexpr u32 kHeldGroups = 4;  // groups 0-3 keep their request bit set
constexpr u32 kRequestWord = 0x802F4014u, kCommandTable = 0x802D28C0u;
constexpr u32 kSwingState = 14, kSwingRate = 16, kRestAngle = 18, kAngleY = 250;
constexpr u16 kOut = 0x0001, kMoving = 0x0100;

// The drifting handlers and the second block's stubs, and the billboard's
// handler, which only the emitter's records hold.
constexpr u32 kBillboard = 0x8006A3D4u;
bool drifting(u32 handler) { return handler >= 0x8008900Cu && handler < 0x80089C78u; }

// The first live record whose field at `offset` holds `value` and whose
// handler is (or is not) of the drifting family; the billboard, which
// shares a kind's frame table, only when it is looked for by its handler.
u32 record_where(const whole_run& r, u32 offset, u32 value, bool half, bool drift = false) {
  for (u32 i = 0; i < kPoolRecords; ++i) {
    const u32 rec = kPool + kPoolRecordSize * i;
    if ((half ? r.half(rec + offset) : r.word(rec + offset)) == value && !(r.half(rec + kFlags) & kRelease) &&
        drifting(r.word(rec)) == drift && (offset == 0 || r.word(rec) != kBillboard))
      return rec;
  }
  return 0;
}

TEST(WholeSpawnedKinds, FourCoinsOpenTheSecondRoadAndItsRecordsShowWhatTheirHandlersDid) {
  const std::string coins =
      press(kCoins, 600, 6) + press(kCoins, 640, 6) + press(kCoins, 680, 6) + press(kCoins, 720, 6);
  const whole_run r = run_whole("spawned kinds", 2100, "VDL_PRESS=" + coins + pulls(700, 800, 12));
  expect_clean(r);
  ASSERT_EQ(r.sword(kTopMode), 6);     // play
  EXPECT_EQ(r.word(0x802F3D24u), 4u);  // the bookkeeping's coins

  // The spawner, of type (and id) 500, at its place.
  const u32 spawner = record_where(r, kId, kSpawnerId, true);
  ASSERT_NE(spawner, 0u);
  EXPECT_EQ(r.word(spawner), 0x80068508u);

  // Every kind's record, filled by the attachment from the kind table and
  // its own pose: a sequence record (kind 5) with no parent, the kind's data
  // word, the attachment's key as its parameter and its world position.
  u32 rec[kKinds] = {};
  for (u32 i = 0; i < kKinds; ++i) {
    rec[i] = record_where(r, kData, r.word(kKindTable + 8 * (kFirstKind + i)), false);
    ASSERT_NE(rec[i], 0u) << "kind " << kFirstKind + i;
    EXPECT_EQ(r.half(rec[i] + kKind), 5u);
    EXPECT_EQ(r.half(rec[i] + kParent), 0xFFFFu);
    for (u32 k = 0; k < 3; ++k) EXPECT_EQ(r.sword(rec[i] + kPosition + 4 * k), kSpawnerPosition[k]);
  }
  for (u32 i = 0; i < kStubKinds; ++i) EXPECT_EQ(r.word(rec[i] + kParam), u32(r.half(spawner + kSpawnerKey)));

  // The stubs: period N and the target in place of the stub. The first
  // call (countdown 0) reloads the countdown and steps the frame to 1; then
  // the frame steps once every N + 1 calls. After c calls: frame
  // 1 + (c - 1) / (N + 1), countdown N - (c - 1) mod (N + 1). The first
  // record (N = 1) gives c; each later record was spawned kSpawnGap frames
  // later and had that many calls fewer.
  const s32 c0 = 2 * s32(r.half(rec[0] + kFrame)) - s32(r.half(rec[0] + kCountdown));
  ASSERT_GT(c0, s32(kSpawnGap * kKinds));
  for (u32 i = 0; i < kStubKinds; ++i) {
    const u32 n = i % 9 + 1;
    const u32 c = u32(c0) - kSpawnGap * i;
    EXPECT_EQ(r.word(rec[i]), kStubTargets[i / 9]) << "kind " << kFirstKind + i;
    EXPECT_EQ(r.half(rec[i] + kPeriod), n) << "kind " << kFirstKind + i;
    EXPECT_EQ(r.half(rec[i] + kFrame), 1 + (c - 1) / (n + 1)) << "kind " << kFirstKind + i;
    EXPECT_EQ(r.half(rec[i] + kCountdown), n - (c - 1) % (n + 1)) << "kind " << kFirstKind + i;
  }

  // The tumbling copies: their set-ups installed the variant's handler; the
  // in-place drawing steps the frame once a call from 0. Variant A spins at
  // rate 0 and holds its height (the set's fall constant is 0); variant B
  // starts at rate -512, which grows by 64 a call after the angle has taken
  // it, and draws with the parameter 0x2000.
  const u32 ca = u32(c0) - kSpawnGap * kStubKinds, cb = ca - kSpawnGap;
  EXPECT_EQ(r.word(rec[27]), kTumblingA);
  EXPECT_EQ(r.half(rec[27] + kFrame), ca);
  EXPECT_EQ(r.half(rec[27] + 116), 0u);
  EXPECT_EQ(r.half(rec[27] + 156), 0u);
  EXPECT_EQ(r.word(rec[27] + 64), 0u);
  EXPECT_EQ(r.word(rec[27] + 140), 0u);
  EXPECT_EQ(r.word(rec[28]), kTumblingB);
  EXPECT_EQ(r.half(rec[28] + kFrame), cb);
  EXPECT_EQ(r.word(rec[28] + kParam), 0x2000u);
  EXPECT_EQ(r.half(rec[28] + 156), u16(-512 + 64 * s32(cb)));
  EXPECT_EQ(r.half(rec[28] + 116), u16(-512 * s32(cb) + 32 * s32(cb) * s32(cb - 1)));

  // The emitter's spawn group (emitter kind 4, level 1): its list names the
  // kinds of the stubs of periods 1 to 3 before each target, and every
  // record takes the drifting counterpart of its kind's stub: the stub of
  // the same period before the drifting twin of the target (the picker's
  // twin draws 0 too and picks the second). The new record sits at the
  // emitter's world position moved by the group offset (0, 300, 0), each
  // child at that position moved by its own offset (100 i, -50 i, 25 i);
  // each took the doubled factor and drift factor of its entry and the
  // group level as its drift period.
  const u32 emitter = record_where(r, kId, kEmitterId, true);
  ASSERT_NE(emitter, 0u);
  EXPECT_EQ(r.word(emitter), 0x8006A864u);
  s32 base[3];
  for (u32 k = 0; k < 3; ++k) base[k] = r.sword(emitter + 204 + 4 * k);
  for (u32 k = 0; k < 3; ++k) EXPECT_EQ(base[k], kEmitterPosition[k]);
  for (u32 i = 0; i < 9; ++i) {
    const u32 kind = kFirstKind + 9 * (i / 3) + i % 3;
    const u32 d = record_where(r, kData, r.word(kKindTable + 8 * kind), false, true);
    ASSERT_NE(d, 0u) << "kind " << kind;
    EXPECT_EQ(r.word(d), i < 3 ? kDriftingA : kDriftingB) << "kind " << kind;
    EXPECT_EQ(r.half(d + kPeriod), i % 3 + 1) << "kind " << kind;
    const s32 offset[3] = {i ? s32(100 * i) : 0, i ? -s32(50 * i) : 300, i ? s32(25 * i) : 0};
    for (u32 k = 0; k < 3; ++k) EXPECT_EQ(r.sword(d + kPosition + 4 * k), base[k] + offset[k]) << "kind " << kind;
    EXPECT_EQ(r.word(d + kParam), 2 * (0x1000u + 0x100u * i));
    EXPECT_EQ(r.half(d + 170), 0x2000u);
    EXPECT_EQ(r.half(d + 172), 1u);
  }

  // The emitter's billboard (emitter kind 3): its list's life 1,000, blink
  // time 10, velocity (3, -2, 1), sway period 64 and the frame table of
  // kind 431's entry. Each call past the table's first start frame (0)
  // counts the sway counter up and the life down by one and moves the
  // position by the velocity from the emitter's world position.
  const u32 bb = record_where(r, 0, kBillboard, false);
  ASSERT_NE(bb, 0u);
  EXPECT_EQ(r.word(bb + kData), r.word(kKindTable + 8 * 431));
  EXPECT_EQ(r.half(bb + 122), 10u);
  EXPECT_EQ(r.half(bb + 166), 64u);
  const u32 calls = r.half(bb + 168);
  EXPECT_GT(calls, 0u);
  EXPECT_EQ(r.half(bb + 164) + calls, 1000u);
  EXPECT_EQ(r.half(bb + kFrame), calls);
  const s32 velocity[3] = {3, -2, 1};
  for (u32 k = 0; k < 3; ++k) {
    EXPECT_EQ(r.sword(bb + 136 + 4 * k), velocity[k]);
    EXPECT_EQ(r.sword(bb + kPosition + 4 * k), base[k] + s32(calls) * velocity[k]);
  }

  // The swing groups, long after the requests: each head set its record up
  // (state, rest angle) and the caller left the request bits of groups 0-3
  // set and those of 4-7 clear, each group's table entry after its pulse
  // {1, 2}. Groups 0-3 swung out and stay out (the out bit set, settled:
  // moving clear, the rate left 1 to 7 on the side-bit side, -7 to -1 on
  // the other), their entries taken {-1, 0}; groups 4-7 swung out once and
  // back to their rest angle when the hold count ran out, entries {0, 0}.
  const u32 bits = r.word(kRequestWord) & 0x0FF00000u;
  EXPECT_EQ(bits, 0x0F000000u);
  for (u32 k = 0; k < 8; ++k) {
    const swing_group& g = kGroups[k];
    const u32 s = record_where(r, 0, g.head, false);
    ASSERT_NE(s, 0u) << "group " << k;
    EXPECT_EQ(r.half(s + kRestAngle), g.rest) << "group " << k;
    const u32 entry = kCommandTable + 8 * k;
    const s16 rate = s16(r.half(s + kSwingRate));
    if (k < kHeldGroups) {
      EXPECT_EQ(r.half(s + kSwingState), u16(g.state | kOut)) << "group " << k;
      if (g.state & 0x1000)
        EXPECT_TRUE(rate >= 1 && rate <= 7) << "group " << k << " rate " << rate;
      else
        EXPECT_TRUE(rate >= -7 && rate <= -1) << "group " << k << " rate " << rate;
      EXPECT_EQ(r.word(entry), 0xFFFFFFFFu) << "group " << k;
    } else {
      EXPECT_EQ(r.half(s + kSwingState), g.state) << "group " << k;
      EXPECT_EQ(r.half(s + kAngleY), g.rest) << "group " << k;
      EXPECT_EQ(r.word(entry), 0u) << "group " << k;
    }
    EXPECT_EQ(r.word(entry + 4), 0u) << "group " << k;
    EXPECT_EQ(r.half(s + kSwingState) & kMoving, 0u) << "group " << k;
  }
  for (u32 routine : {0x80108210u, 0x801092A4u, 0x80109980u, 0x8010999Cu}) EXPECT_TRUE(entered(r, routine));

  // The chain-spawning carrier (type and id 510), not carried: its world
  // position is its own, which its script moves; its first run spawned byte +134 + 2 followers of
  // kind 14 in list order. Member i follows the carrier (i < 2) or member
  // i / 2 - 1, its partner is the other member of its pair, it takes the
  // carrier's model number and id, and its start installed the step
  // handler. Every step ends with the drawn position equal to the worked
  // one, the angle z untouched (0), the pitch halved (the arctangent's
  // -pi/2..pi/2 turned into 16-bit angles, so within +-0x2000) and the
  // matrix a rotation at half scale (each row of length 0x2000).
  const u32 carrier = record_where(r, kId, kCarrierId, true);
  ASSERT_NE(carrier, 0u);
  EXPECT_EQ(r.word(carrier), kChainCarrier);
  EXPECT_EQ(r.half(carrier + kCountdown), 1u);  // the chain spawned
  // It moves by its step a frame: k steps on every axis.
  const s32 moves = (r.sword(carrier + 204) - kCarrierPosition[0]) / kCarrierStep[0];
  EXPECT_GT(moves, 100);
  for (u32 k = 0; k < 3; ++k) EXPECT_EQ(r.sword(carrier + 204 + 4 * k), kCarrierPosition[k] + moves * kCarrierStep[k]);
  const u16 carrier_index = r.half(carrier + kIndex);
  const u32 n = u32(r.ram[(carrier + 134) & 0x3FFFFFu]) + 2;
  EXPECT_EQ(n, 6u);  // the byte counter its script set: three pairs
  std::vector<u32> member(n, 0);
  for (u32 i = 0; i < kPoolRecords; ++i) {
    const u32 c = kPool + kPoolRecordSize * i;
    if (r.word(c) != kFollowerStep || r.half(c + kSpawnerIndex) != carrier_index) continue;
    const u32 m = r.half(c + kMemberNumber);
    ASSERT_LT(m, n);
    EXPECT_EQ(member[m], 0u) << "member " << m;
    member[m] = c;
  }
  for (u32 m = 0; m < n; ++m) {
    const u32 c = member[m];
    ASSERT_NE(c, 0u) << "member " << m;
    EXPECT_EQ(r.half(c + kKind), 14u) << "member " << m;
    EXPECT_EQ(r.half(c + kFlags) & kRelease, 0u) << "member " << m;
    EXPECT_EQ(r.half(c + 18), kCarrierId) << "member " << m;
    EXPECT_EQ(r.half(c + kBaseModel), r.half(carrier + 640)) << "member " << m;
    const u32 followed = m < 2 ? carrier_index : r.half(member[m / 2 - 1] + kIndex);
    EXPECT_EQ(r.half(c + kFollowedIndex), followed) << "member " << m;
    if ((m ^ 1) < n) {
      EXPECT_EQ(r.half(c + kPartnerIndex), r.half(member[m ^ 1] + kIndex)) << "member " << m;
    }
    EXPECT_LT(r.half(c + kKeyFrame), 8u) << "member " << m;
    EXPECT_LT(r.half(c + kFrameTick), 2u) << "member " << m;
    for (u32 k = 0; k < 3; ++k)
      EXPECT_EQ(r.sword(c + kDrawPos + 4 * k), r.sword(c + kWorkPos + 4 * k)) << "member " << m;
    EXPECT_EQ(r.half(c + kAngles + 4), 0u) << "member " << m;
    const s32 pitch = s16(r.half(c + kAngles));
    EXPECT_TRUE(pitch >= -0x2000 && pitch <= 0x2000) << "member " << m << " pitch " << pitch;
    for (u32 row = 0; row < 3; ++row) {
      double len = 0;
      for (u32 col = 0; col < 3; ++col) {
        const double e = s16(r.half(c + kFollowerMatrix + 6 * row + 2 * col));
        len += e * e;
      }
      EXPECT_NEAR(std::sqrt(len), 8192.0, 16.0) << "member " << m << " row " << row;
    }
  }
  for (u32 routine : {kChainCarrier, kFollowerStart, kFollowerStep})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;

  // The track bank's object (type and id 496): its head's start opened
  // track 258, whose bank the bank table names, and stored the bank's
  // address; every part with a track entry in that bank (parts 1-7) opened
  // it in the per-frame table format (-1) with its 48 frames, the spanned
  // part (number 8, past the bank's eight entries) none. Part k's track
  // moves it 64 k a frame along x, and the head's matrix is the identity
  // (no angles): the spawning part (1) and the measured part (2) stand at
  // the head's position moved by 64 k f along x, f the head's frame. The
  // measure left the measured part's position as the head's sound point;
  // the spanned part took the points of parts 1 and 2 as its second and
  // third points.
  const u32 head = record_where(r, kId, kTrackObjectId, true);
  ASSERT_NE(head, 0u);
  EXPECT_EQ(r.word(head), kObjectStep);
  const u32 bank = r.word(prog::kBankTableA + 8 * kTrackNumber);
  ASSERT_NE(bank, 0u);
  EXPECT_EQ(r.word(head + kTrackBank), bank);
  EXPECT_EQ(r.half(head + kTrackSelect) & 0x3FFu, kTrackNumber);
  const s32 f = s16(r.half(head + kTrackFrame));
  EXPECT_TRUE(f >= 0 && f < kTrackFrames) << f;
  const u16 head_index = r.half(head + kIndex);
  u32 part[kTrackParts + 2] = {};
  u32 found = 0;
  for (u32 i = 0; i < kPoolRecords; ++i) {
    const u32 c = kPool + kPoolRecordSize * i;
    if (r.half(c + kKind) != 2 || r.half(c + kSpawnerIndex) != head_index || (r.half(c + kFlags) & kRelease)) continue;
    const u32 k = r.half(c + kPartNumber);
    ASSERT_TRUE(k >= 1 && k <= kTrackParts + 1) << k;
    EXPECT_EQ(part[k], 0u) << "part " << k;
    part[k] = c;
    ++found;
  }
  ASSERT_EQ(found, kTrackParts + 1);
  for (u32 k = 1; k <= kTrackParts + 1; ++k) {
    EXPECT_EQ(r.word(part[k]), kPartRoutines[k - 1]) << "part " << k;
    EXPECT_EQ(r.half(part[k] + kPartTrack), k <= kTrackParts ? 0xFFFFu : 0u) << "part " << k;
    EXPECT_EQ(r.half(part[k] + kPartTrack + 2), k <= kTrackParts ? u32(kTrackFrames) : 0u) << "part " << k;
  }
  for (u32 k = 1; k <= 2; ++k) {
    EXPECT_EQ(r.sword(part[k] + kWorkPos), 64 * s32(k) * f) << "part " << k;
    EXPECT_EQ(r.sword(part[k] + kDrawPos), r.sword(head + 204) + 64 * s32(k) * f) << "part " << k;
    for (u32 a = 1; a < 3; ++a) EXPECT_EQ(r.sword(part[k] + kDrawPos + 4 * a), r.sword(head + 204 + 4 * a));
  }
  for (u32 a = 0; a < 3; ++a) EXPECT_EQ(r.sword(head + kSoundPoint + 4 * a), r.sword(part[2] + kDrawPos + 4 * a));
  for (u32 a : {0u, 2u}) {
    EXPECT_EQ(r.sword(kSpanPoints[1] + 4 * a), r.sword(part[1] + kDrawPos + 4 * a));
    EXPECT_EQ(r.sword(kSpanPoints[2] + 4 * a), r.sword(part[2] + kDrawPos + 4 * a));
  }
  for (u32 routine : {0x800DF370u, 0x800B49E8u, 0x800B3AA0u, 0x800B47BCu, 0x800B44C8u, 0x800B4B64u, 0x800B4350u,
                      0x800474DCu, 0x800D5878u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
}

}  // namespace
