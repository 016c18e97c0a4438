// Two copies of the program on the demonstration ROM set, linked as in the
// linked run: the host's linked game goes on to the end of its route and
// its name entry, while the joining copy still plays. Each name-entry frame
// of the host's carries its name-entry state (link command 0x71) and, once
// the entry is closed, its three name codes (0x72); the joiner, whose link
// decision took linked play with reception, decodes them and takes the
// host's initials. The host, linked without reception, takes nothing.
#include "core/testing/link_pair.h"

namespace {

using namespace link_pair;

// Both copies' runs. The host's game is set up near frame 1,610, the
// joiner's near 1,825; the host's route ends near frame 3,076 in its name
// entry, whose timer closes it near frame 4,375, and the entry is over 61
// frames later, when the host's word screen starts. The joiner's timeout
// stays up through the word screen (its frames are of linked play); the
// runs end well before that screen's end (near frame 4,678), after which
// the host's link reset lets the joiner's link time out.
constexpr u32 kFrames = 4560;

// The host shoots the grid's Z cell from the picture's spot 0.21:0.48 in
// its name entry's first frames of input (state 1 from about frame 3,116):
// three characters, after which further shots at a character change
// nothing.
constexpr const char* kNameAim = "0.21:0.48@3000";
std::string name_shots() { return pulls(3130, 3400, 9); }

// The bytes whose changes each copy's log notes frame by frame: the
// top-level mode, the name-entry state, the other cabinet's name-entry
// state as received, the flag that its name was taken (low bytes) and the
// first of its name codes as received.
constexpr u32 kTopModeAt = 0x2CED8Fu, kStateAt = 0x2CE975u, kOtherStateAt = 0x2CE977u, kTakenAt = 0x2CE973u,
              kOtherNameAt = 0x2CE960u;

// The name-entry block: this cabinet's three name codes, the other
// cabinet's as received, the place of the new row, the taken flag, the
// state, the other cabinet's state and the count of characters entered.
constexpr u32 kOwnName = 0x802CE95Cu, kOtherName = 0x802CE960u, kPlace = 0x802CE968u, kTaken = 0x802CE972u;
constexpr u32 kState = 0x802CE974u, kOtherState = 0x802CE976u, kEntered = 0x802CE97Au;
constexpr u32 kCharMap = 0x8022A970u;      // the character of each name code
constexpr u32 kTwoNameRows = 0x802F497Cu;  // row p - 1 of the two-name table at + 20 p
constexpr u32 kLinkMode = 0x802F3FD0u, kLinkTimeout = 0x802F3FD8u, kSide = 0x802CEE03u;
constexpr u8 kBlank = 30;

u8 byte_at(const whole_run& r, u32 addr) { return u8(r.word(addr & ~3u) >> (24 - 8 * (addr & 3u))); }

// The values the byte took, in order, from frame `from` on.
std::vector<int> values_from(const std::vector<std::pair<u32, int>>& changes, u32 from) {
  std::vector<int> v;
  for (const auto& c : changes)
    if (c.first >= from) v.push_back(c.second);
  return v;
}

TEST(WholeLink, TheJoinerTakesTheHostsNameEntryStateAndInitials) {
  linked_pair run;
  if (!run_linked({.name = "linked name entry",
                   .frames = kFrames,
                   .host_frames = 0,
                   .lead = 0,
                   .set = set_form::plain,
                   .watch = {kTopModeAt, kStateAt, kOtherStateAt, kTakenAt, kOtherNameAt},
                   .host = {.coins = 2, .presses = name_shots(), .aim = kNameAim, .script = ""},
                   .joiner = {.waits_for_play = true,
                              .pulls_to_join = true,
                              .presses = "",
                              .aim = "",
                              .script = "",
                              .start_marker = "",
                              .ram_dump_at = 0}},
                  run))
    return;
  const whole_run(&r)[2] = run.r;
  const whole_run& hosting = r[0];
  const whole_run& joining = r[1];
  expect_one_session(run);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(r[i].sword(kLinkMode), 2) << "copy " << i + 1;
  // The host linked without reception, the joiner with it (kept up by the
  // host's frames of linked play, the name entry's and the word screen's
  // among them).
  EXPECT_EQ(hosting.sword(kLinkTimeout), 0);
  EXPECT_GT(joining.sword(kLinkTimeout), 0);

  // ---- the host: its game, its name entry and the word screen after it.
  const auto modes = byte_changes(hosting.log, kTopModeAt);
  const u32 play = first_frame_of(modes, 6), naming = first_frame_of(modes, 24), words = first_frame_of(modes, 18);
  std::printf("[WHOLE] linked name entry: the host's game from frame %u, its name entry from %u, word screen from %u\n",
              play, naming, words);
  ASSERT_NE(play, 0u);
  ASSERT_GT(naming, play) << "the host's route did not end in the name entry";
  ASSERT_GT(words, naming) << "the host's name entry did not end";
  EXPECT_EQ(hosting.sword(kTopMode), 18);
  // Its states: input from the 40th frame of the screen (the start's frame
  // counts as the first), closed by the timer, the end key's 60 frames,
  // then the wait for the other cabinet's name, which a link timeout of 0
  // ends in the next frame; the store then selects mode 17.
  const auto states = byte_changes(hosting.log, kStateAt);
  const u32 input = next_change_to(states, naming, 1), closed = next_change_to(states, naming, 2);
  const u32 waits = next_change_to(states, naming, 3), stores = next_change_to(states, naming, 4);
  EXPECT_EQ(input, naming + 39);
  ASSERT_GT(closed, input);
  EXPECT_EQ(waits, closed + 60);
  EXPECT_EQ(stores, waits + 1);
  EXPECT_EQ(first_frame_of(modes, 17), stores + 1);
  EXPECT_EQ(hosting.half(kState), 4u);
  // Three characters entered, all the grid's Z cell; the host took no name
  // of the other cabinet's (the blank codes of the start stand) and stored
  // the two in the two-name row, the side-0 cabinet's first.
  EXPECT_EQ(hosting.half(kEntered), 3u);
  const u32 first = byte_at(hosting, kSide) ? 4 : 0;
  EXPECT_EQ(hosting.half(kTaken), 0u);
  const u32 place = hosting.word(kPlace);
  ASSERT_GE(place, 1u);
  ASSERT_LE(place, 20u);
  const u32 row = kTwoNameRows + 20 * place;
  for (u32 k = 0; k < 3; ++k) {
    const u8 code = byte_at(hosting, kOwnName + k);
    EXPECT_LT(code, kBlank) << "the host's name code " << k;
    EXPECT_EQ(byte_at(hosting, kOtherName + k), kBlank) << k;
    EXPECT_EQ(byte_at(hosting, row + first + k), byte_at(hosting, kCharMap + code)) << k;
    EXPECT_EQ(byte_at(hosting, row + (4 - first) + k), byte_at(hosting, kCharMap + kBlank)) << k;
  }
  EXPECT_EQ(byte_at(hosting, row + 3), 0);
  EXPECT_EQ(byte_at(hosting, row + 7), 0);
  // The encoders of the name-entry state and of the name codes.
  for (u32 routine : {0x800B2588u, 0x800B25E0u}) EXPECT_TRUE(entered(hosting, routine)) << std::hex << routine;

  // ---- the joiner: still in play, it decodes every frame of the host's.
  EXPECT_EQ(joining.sword(kTopMode), 6);
  // The host's state as each 0x71 brought it: 1 from its input on, 2 once
  // closed, then 3 (the frame of the store, which selects mode 17, closes
  // a frame of type 3, which is not decoded; its queued record may come in
  // a later frame of the word screen). States 3 and 4 last one host frame
  // each, and the joiner reads the host's frames as they come in, not one by
  // one: it may see 4 with no 3 before it, and where the host's last frames
  // of the entry come in together with the word screen's first (on a loaded
  // machine), neither, its state staying 2.
  const auto other_states = byte_changes(joining.log, kOtherStateAt);
  std::vector<int> seen = values_from(other_states, 2);
  ASSERT_GE(seen.size(), 2u) << "the host's name-entry states as the joiner received them";
  EXPECT_EQ(seen[0], 1);
  EXPECT_EQ(seen[1], 2);
  if (seen.size() > 2) {
    EXPECT_TRUE(seen[2] == 3 || seen[2] == 4) << seen[2];
    if (seen[2] == 3 && seen.size() > 3) {
      EXPECT_EQ(seen[3], 4);
    }
    EXPECT_LE(seen.size(), seen[2] == 3 ? 4u : 3u);
  }
  // The first 0x72 comes once the host's entry is closed (its send state
  // 2): the name is taken then, and only once, before any later state.
  const u32 second = next_change_to(other_states, 2, 2);
  const u32 third = seen.size() > 2 ? next_change_to(other_states, 2, seen[2]) : ~0u;
  const auto taken = byte_changes(joining.log, kTakenAt);
  const u32 took = first_frame_of(taken, 1);
  ASSERT_NE(took, 0u) << "the joiner never took the host's name";
  EXPECT_GE(took, second);
  EXPECT_LT(took, third);
  EXPECT_EQ(values_from(taken, 2).size(), 1u);
  EXPECT_EQ(joining.half(kTaken), 1u);
  for (u32 k = 0; k < 3; ++k) EXPECT_EQ(byte_at(joining, kOtherName + k), byte_at(hosting, kOwnName + k)) << k;
  EXPECT_EQ(joining.half(kOtherState), u32(seen.back()));
  std::printf("[WHOLE] linked name entry: the host's entry closed at frame %u; the joiner took its name at %u\n",
              closed, took);
  // The decoders of 0x71 and 0x72 and the routines they call.
  for (u32 routine : {0x800B25ACu, 0x800B2620u, 0x80023AB8u, 0x80023A84u})
    EXPECT_TRUE(entered(joining, routine)) << std::hex << routine;
}

}  // namespace
