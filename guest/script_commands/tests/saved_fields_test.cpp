// Save and restore of the relative pose, the loop counter and the two
// script-address commands.
#include "guest/script_commands/tests/script_test.h"

using namespace script_commands;

namespace {

// pose() fills the relative pose and the saved copy at +192 (position) and +236 (angles), a
// handler copies between them, and snapshot() reads all twelve values back for a single
// comparison.
class SavedFieldsTest : public ScriptTest {
 protected:
  // Relative pose = 1..3 / 0x11..0x33, saved pose = distinct values.
  void pose() {
    // The twelve values all differ, so a copy in the wrong direction, or from the wrong element,
    // changes the snapshot.
    for (u32 k = 0; k < 3; ++k) {
      g::wr32(self + in_block(OBJ_LOCAL_POS) + 4 * k, 0x1000 + k);
      g::wr32(self + 192 + 4 * k, 0x2000 + k);
      g::wr16(self + in_block(OBJ_LOCAL_ANGLES) + 2 * k, u16(0x11 * (k + 1)));
      g::wr16(self + 236 + 2 * k, u16(0x8800 + k));
    }
  }
  // The order is relative position, saved position, relative angles, saved angles; cat() in the
  // test must be given its parts in the same order. Angles are widened to 32 bits to share the
  // vector.
  std::vector<u32> snapshot() {
    std::vector<u32> v;
    for (u32 k = 0; k < 3; ++k) v.push_back(g::rd32(self + in_block(OBJ_LOCAL_POS) + 4 * k));
    for (u32 k = 0; k < 3; ++k) v.push_back(g::rd32(self + 192 + 4 * k));
    for (u32 k = 0; k < 3; ++k) v.push_back(g::rd16(self + in_block(OBJ_LOCAL_ANGLES) + 2 * k));
    for (u32 k = 0; k < 3; ++k) v.push_back(g::rd16(self + 236 + 2 * k));
    return v;
  }
};

TEST_F(SavedFieldsTest, SaveAndRestore) {
  const std::vector<u32> rel = {0x1000, 0x1001, 0x1002}, sav = {0x2000, 0x2001, 0x2002};
  const std::vector<u32> rang = {0x11, 0x22, 0x33}, sang = {0x8800, 0x8801, 0x8802};
  // The first vector is taken by value, so appending to it leaves rel and sav intact for the later
  // cases.
  auto cat = [](std::vector<u32> a, const std::vector<u32>& b, const std::vector<u32>& c, const std::vector<u32>& d) {
    a.insert(a.end(), b.begin(), b.end());
    a.insert(a.end(), c.begin(), c.end());
    a.insert(a.end(), d.begin(), d.end());
    return a;
  };
  struct c_t {
    u32 routine;
    u32 flags;
    std::vector<u32> after;
  };
  // Equal neighbours show the copy: rel, rel is a saved position, sav, sav a restored one, and
  // likewise for the angles. Bit 31 of the flags blocks the three restores, but the position save
  // in the first case still happens.
  const c_t cases[] = {
      {0x800BB520u, 0x80000000u, cat(rel, rel, rang, sang)}, {0x800BB548u, 0, cat(sav, sav, rang, sang)},
      {0x800BB548u, 0x80000000u, cat(rel, sav, rang, sang)}, {0x800BB584u, 0, cat(rel, sav, rang, rang)},
      {0x800BB5ACu, 0, cat(rel, sav, sang, sang)},           {0x800BB5ACu, 0x80000000u, cat(rel, sav, rang, sang)},
      {0x800BB5E8u, 0, cat(rel, rel, rang, rang)},           {0x800BB628u, 0, cat(sav, sav, sang, sang)},
      {0x800BB628u, 0x80000000u, cat(rel, sav, rang, sang)},
  };
  for (const auto& c : cases) {
    SetUp();
    pose();
    set_flags(self, c.flags);
    ASSERT_TRUE(go(c.routine));
    EXPECT_EQ(snapshot(), c.after) << std::hex << c.routine << " " << c.flags;
    EXPECT_EQ(cmd_ptr(), kCmd + 4);
    // The marker written by SetUp() must survive: these commands leave the continuation address
    // alone.
    EXPECT_EQ(g::rd32(self + in_block(OBJ_SCRIPT_CONT)), 0xC0C0C0C0u);
  }
}

TEST_F(SavedFieldsTest, LoopCounterAndScriptWords) {
  // A negative count is stored negated: 0xFFFF (-1) becomes 1. 0x8000 has no positive counterpart
  // in 16 bits and stays 0x8000.
  for (auto [n, want] : {std::pair<u16, u16>{0xFFFF, 1}, {0, 0}, {0x8000, 0x8000}, {7, 7}}) {
    SetUp();
    cmd_words({(u32(n) << 16) | 0x70});
    ASSERT_TRUE(go(0x800BB4F4u));
    EXPECT_EQ(g::rd16(self + 148), want) << n;
    EXPECT_EQ(cmd_ptr(), kCmd + 4);
  }
  for (auto [routine, field] :
       {std::pair<u32, u32>{0x800BB67Cu, in_block(OBJ_SUBSCRIPT)}, {0x800BB900u, in_block(OBJ_REACTION)}}) {
    // 0xFFFFFFFF gets no special treatment here; both commands store the word as it stands.
    for (u32 v : {0x80250000u, 0xFFFFFFFFu}) {
      SetUp();
      cmd_words({0x71, v});
      ASSERT_TRUE(go(routine));
      EXPECT_EQ(g::rd32(self + field), v);
      EXPECT_EQ(cmd_ptr(), kCmd + 8);
    }
  }
}

}  // namespace
