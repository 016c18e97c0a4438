// A case for the part routines that pose a part from its track on the frame
// of its parent part or of its root: the fixture in which every term of the
// pose shows (the whole sine table, the track pose of fixture_values.h,
// frames with no zero, one or mirrored element that differ from each
// other, a scale that is no power of two), and the check of the stored
// pose against the one worked out step by step.
#pragma once
#include <gtest/gtest.h>

#include "guest/testing/fixture_values.h"

namespace fixture {

// Where one routine's records keep what the pose reads and writes.
struct part_pose_layout {
  u32 part, root, parent;         // the records
  u32 scale;                      // the position scale (a single)
  u32 parent_field;               // the part's parent index (s16)
  s16 root_index;                 // the root's pool index
  u32 mirror_field;               // the root's halfword whose bit 1 mirrors the part
  u32 root_pos, root_matrix;      // offsets of the root's own frame
  u32 parent_pos, parent_matrix;  // offsets of the parent part's frame
  u32 sine_table;
  u32 part_pos, part_matrix;  // offsets of what the routine writes
};

inline constexpr float kPartScale = 3.0f / 65536.0f;

// Lays out one run: on the root's frame or the parent part's, mirrored or
// not. The track evaluation must be stubbed with write_track_pose.
inline void prepare_part_pose(const part_pose_layout& L, bool on_root, bool mirrored) {
  fill_sine_table(L.sine_table);
  g::wr32(L.scale, f32_bits(kPartScale));
  put(L.parent + L.parent_matrix, kFrameA);
  put(L.root + L.root_matrix, kFrameB);
  if (on_root) g::wr16(L.part + L.parent_field, u16(L.root_index));
  g::wr16(L.root + L.mirror_field, mirrored ? 0x0002 : 0x0000);
}

// Checks the position and the matrix the run stored.
inline void expect_part_pose(const part_pose_layout& L, bool on_root, bool mirrored) {
  const auto want = expected_part_pose(mirrored, on_root ? kFrameB : kFrameA,
                                       words3(on_root ? L.root + L.root_pos : L.parent + L.parent_pos), kPartScale);
  EXPECT_EQ(words3(L.part + L.part_pos), want.pos) << "on root " << on_root << ", mirrored " << mirrored;
  EXPECT_EQ(get_q14(L.part + L.part_matrix), want.matrix) << "on root " << on_root << ", mirrored " << mirrored;
}

// The case on each frame, mirrored or not: `start` sets up a fresh fixture
// whose track evaluation writes write_track_pose's pose, `run` runs the
// routine (false when it did not come back), `end` tears the fixture down.
template <class Start, class Run, class End>
void check_part_pose(const part_pose_layout& L, Start start, Run run, End end) {
  for (bool on_root : {false, true}) {
    for (bool mirrored : {false, true}) {
      start();
      prepare_part_pose(L, on_root, mirrored);
      ASSERT_TRUE(run()) << "on root " << on_root << ", mirrored " << mirrored;
      expect_part_pose(L, on_root, mirrored);
      end();
    }
  }
}

}  // namespace fixture
