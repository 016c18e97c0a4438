// Roads of the route that the other whole runs take without looking: the
// stage node's progress byte, shown by the continue prompt's gauge; the
// first later node's music request (the code that
// the music step starts with the second start form) and its companion
// object, whose script plays a sound number with bit 15 set, which stops
// every sound first. The sound interface's writes are read from the run's
// I/O trace: one line per shared-RAM write, "frame W address size value".
#include <sstream>
#include <string>
#include <vector>

#include "core/testing/whole_run.h"

namespace {

using namespace whole_test;

// The continue taken at the stage node, then out of cover (the pedal held)
// to the later nodes, as the game course's run to the route's end: the
// first later node comes in about frame 4,650, after the results screens.
std::string continued_to_the_later_nodes() {
  return press(kCoins, 600, 6) + press(kCoins, 640, 6) + pulls(700, 800, 12) + press(kCoins, 3600, 6) +
         pulls(3610, 4700, 8) + press(kPedal, 4250, 3000);
}
constexpr const char* kAims = "VDL_AIM=0.5:0.69@0,0.21:0.48@3550";
constexpr u32 kTraceFrom = 4300;

constexpr u32 kRecord0 = 0x802F4060u;       // this cabinet's player record
constexpr u32 kFirstCompanionSlot = 892;    // s16: id of the first key's object
constexpr u32 kCurrentTrack = 0x802F404Cu;  // s16: the music selection's current track
constexpr u32 kWantedMusic = 0x802CEB3Au;   // s16: the wanted music code
constexpr u16 kCompanionId = 0x0F80;        // the set's companion of the first later node
constexpr u16 kSecondFormMusic = 0x110;     // the node's music
constexpr u32 kBodies = 0x802F4DC8u;        // pool record + 0x18: the object's body (script block)
constexpr u32 B_FLAGS = 0, B_SCRIPT = 12, B_COMMAND_AT = 16, B_ID = 130, B_ANNOUNCE = 256;

// Shared-RAM words of the sound interface, as the program addresses them.
constexpr u32 kChannel0 = 0xA4400100u;  // channel n's command word at +2n
u32 channel(u32 n) { return kChannel0 + 2 * n; }
u32 parameter(u32 n) { return 0xA4400200u + 2 * n; }

struct write {
  u32 frame, addr, value;
};
std::vector<write> shared_writes(const std::string& trace) {
  std::vector<write> out;
  std::istringstream in(trace);
  std::string line;
  while (std::getline(in, line)) {
    write w{};
    char tag[4] = {};
    int size = 0;
    if (std::sscanf(line.c_str(), "%u %3s %x %d %x", &w.frame, tag, &w.addr, &size, &w.value) == 5 &&
        std::string(tag) == "W" && size == 2 && (w.addr & 0xFFFF0000u) == 0xA4400000u)
      out.push_back(w);
  }
  return out;
}

// The first later node applies its block: the music selection finds its
// track 0x110 other than the current one and the first switch of the sound
// set on, so it requests it (channel 0 stopped, since the wanted code
// changes) and records it as current. The next music step finds channel 0
// idle (the stop leaves its busy bit clear) with 0x110 wanted and drops
// it: the wanted code is -1 and channel 0 never gets the second form's
// start 0x6000 + 0x110. The node's companion (the first key) is created,
// and its id goes into the record's slot.
//
// Its script's sound command has sound number 0x8022: bit 15 stops every
// sound first. The stop repeats the channel set-up of channels 30 and 31
// (parameter 253 := 745, command 14 on channel 30, parameter 254 := 745,
// command 15 on channel 31, in that order) and frees every request entry,
// stopping the channel of each that had started on a channel of 3 or
// more: within that frame every later write to the channels 3-29 is a
// stop, none a start. The request that follows is of a negative code,
// which the request routine ignores.
//
// Then the entry-value command: the object is shared (bit 23, set by the
// companion's creation), so it stores the command's address in +16, takes
// the value of its entry for its player record (this cabinet's first
// record, bit 1 of +880 clear: the entry's halfword +2, 0x0123) into +256
// and sets bit 0 of its flags; once bit 6 of its flags is set it names no
// action (-1) and passes over the command's 12 bytes.
TEST(WholeLaterRoads, TheFirstLaterNodesMusicIsDroppedAndItsCompanionsSoundStopsEverySound) {
  const whole_run r = run_whole("first later node", 4900,
                                "VDL_PRESS=" + continued_to_the_later_nodes() + " " + kAims +
                                    " VDL_IOLOG=io.txt VDL_IOLOG_FROM=" + std::to_string(kTraceFrom));
  expect_clean(r);
  EXPECT_EQ(r.half(kRecord0 + kFirstCompanionSlot), kCompanionId);
  EXPECT_EQ(r.half(kCurrentTrack), kSecondFormMusic);
  EXPECT_EQ(s16(r.half(kWantedMusic)), -1);
  u32 body = 0;
  for (u32 i = 0; i < kPoolRecords && !body; ++i)
    if (r.half(kBodies + kPoolRecordSize * i + B_ID) == kCompanionId) body = kBodies + kPoolRecordSize * i;
  ASSERT_NE(body, 0u);
  EXPECT_EQ(r.word(kRecord0 + 880) & 2u, 0u);
  EXPECT_EQ(r.half(body + B_ANNOUNCE), 0x0123u);
  EXPECT_EQ(r.word(body + B_FLAGS) & 0x00800001u, 0x00800001u);
  EXPECT_EQ(r.word(body + B_FLAGS) & 0x40u, 0x40u);
  EXPECT_EQ(r.word(body + B_COMMAND_AT) + 12, r.word(body + B_SCRIPT));
  for (u32 routine : {0x800B6094u, 0x800C85D0u, 0x800A009Cu, 0x800A0140u, 0x800BD7B4u, 0x800B54D8u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;

  const std::vector<write> w = shared_writes(slurp(r.dir + "/io.txt"));
  ASSERT_FALSE(w.empty());
  const write reset[4] = {
      {0, parameter(253), 745}, {0, channel(30), 0x400E}, {0, parameter(254), 745}, {0, channel(31), 0x400F}};
  std::vector<size_t> resets;
  for (size_t i = 0; i + 4 <= w.size(); ++i) {
    bool all = true;
    for (u32 k = 0; k < 4; ++k)
      all = all && w[i + k].frame == w[i].frame && w[i + k].addr == reset[k].addr && w[i + k].value == reset[k].value;
    if (all) resets.push_back(i);
  }
  ASSERT_EQ(resets.size(), 1u);
  const size_t at = resets[0];
  const u32 frame = w[at].frame;
  EXPECT_GT(frame, kTraceFrom);
  // The music request's stop of channel 0 came first, in the same frame.
  bool channel0_stopped = false;
  for (size_t i = 0; i < at; ++i)
    if (w[i].frame == frame && w[i].addr == kChannel0 && w[i].value == 0) channel0_stopped = true;
  EXPECT_TRUE(channel0_stopped);
  u32 stops = 0;
  for (size_t i = at + 4; i < w.size() && w[i].frame == frame; ++i)
    if (w[i].addr >= channel(3) && w[i].addr <= channel(29)) {
      EXPECT_EQ(w[i].value, 0u) << std::hex << w[i].addr;
      ++stops;
    }
  EXPECT_GT(stops, 0u);
  for (const write& x : w) EXPECT_FALSE(x.addr == kChannel0 && x.value == 0x6000u + kSecondFormMusic);
  if (!HasFailure()) shell_run("rm -rf " + r.dir);
}

// ---- the continue prompt's gauge ---------------------------------------------------------------
// Standing in cover at the firing spot, the time limit takes the three
// lives and the continue prompt comes up; pulls at its NO box refuse it
// (as the game course's run of a refused continue).
constexpr u32 kProgressByte = 889;          // u8 of the player record
constexpr u32 kGamePart = 0x802F3FDCu;      // 1-based part of the game, from the node's id
constexpr u32 kGaugeTarget = 0x802CE8A0u;   // s32: the last segment to show
constexpr u32 kGaugeShown = 0x802CE8A4u;    // s32: the last segment shown
constexpr u32 kSegmentWords = 0x802CFC20u;  // 60 words: 0x20 once segment s is shown
constexpr u32 kFlowState = 0x802CE85Cu;     // the continue prompt's state
constexpr u8 kStageProgress = 47;           // the set's stage node's flags' high byte

// The stage node's flags' high byte (not 0xFF) became the record's
// progress byte. Its node id 2 is of the first part (bits 10-11 clear), so
// the gauge's target is 20 x (1 - 1) + 47 / 5 - 1 = 8. The set-up blackened
// the 60 segments and cleared their words; every fill since showed the
// segments 0 up to the shown count (word 0x20, its colour copied into the
// palette) and, every second frame, counted one more, up to the target:
// once the prompt has closed, segments 0-8 are shown and 9-59 are not.
TEST(WholeLaterRoads, TheContinuePromptsGaugeFillsUpToTheStageNodesProgress) {
  const std::string inputs = press(kCoins, 600, 6) + press(kCoins, 640, 6) + pulls(700, 800, 12) + pulls(3000, 5200, 8);
  const whole_run r = run_whole("continue gauge", 5400, "VDL_PRESS=" + inputs + " VDL_AIM=0.5:0.69@0,0.79:0.48@2900");
  expect_clean(r);
  EXPECT_EQ(r.sword(kFlowState), 5);  // closed by the shot at NO
  EXPECT_EQ(r.ram[(kRecord0 + kProgressByte) & 0x3FFFFFu], kStageProgress);
  EXPECT_EQ(r.sword(kGamePart), 1);
  constexpr s32 target = 8;  // 20 x (1 - 1) + 47 / 5 - 1
  EXPECT_EQ(r.sword(kGaugeTarget), target);
  EXPECT_EQ(r.sword(kGaugeShown), target);
  for (s32 seg = 0; seg < 60; ++seg)
    EXPECT_EQ(r.word(kSegmentWords + 4u * u32(seg)), seg <= target ? 0x20u : 0u) << "segment " << seg;
  for (u32 routine : {0x80016180u, 0x800162D0u, 0x80002E94u}) EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  if (!HasFailure()) shell_run("rm -rf " + r.dir);
}

}  // namespace
