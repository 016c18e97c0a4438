// The set-up model group: which models each argument queues on each side,
// in which order, at which position, through which packet builder.
#include "guest/mode_choice/tests/mode_choice_test.h"

using namespace mode_choice;

namespace {

// One queued model as the tables list it. There is no x or angle field because group() checks that
// those are 0; `prefixed` tells which of the two routines was called.
struct packet {
  u32 model, y, z;
  bool prefixed;
  bool operator==(const packet& o) const { return model == o.model && y == o.y && z == o.z && prefixed == o.prefixed; }
};
// Lets a failed comparison print readable packets. The stream goes back to decimal after z, or the
// next packet's model number would come out in hex.
std::ostream& operator<<(std::ostream& os, const packet& p) {
  return os << "{" << p.model << ", " << p.y << ", " << std::hex << p.z << std::dec << (p.prefixed ? ", pre}" : "}");
}

constexpr u32 U = kUpperY, L = kLowerY, P = kPlainZ, H = kHighlightZ;

class ModelGroupTest : public ModeChoiceTest {
 protected:
  // Both routines are recorded into the same list, so the order between plain and prefixed packets
  // can be checked too.
  void SetUp() override {
    ModeChoiceTest::SetUp();
    record(kModelDraw);
    record(kModelPacketPre);
  }
  // Calls SetUp itself, so that each row starts with an empty list of calls; the packets are
  // copied out before TearDown.
  std::vector<packet> group(u32 side, s32 a0, s32 a1, s32 a2, s32 a3) {
    SetUp();
    poke32(kSide, side);
    g::r(g::A0, u32(a0));
    g::r(g::A1, u32(a1));
    g::r(g::A2, u32(a2));
    g::r(g::A3, u32(a3));
    EXPECT_TRUE(run(kModelGroup));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    std::vector<packet> v;
    for (const auto& c : recorded) {
      const bool pre = c.addr == kModelPacketPre;
      v.push_back({c.a[0], c.a[2], c.a[3], pre});
      EXPECT_EQ(c.a[1], 0u);  // x
      EXPECT_EQ(c.s[0], 0u);  // the three angles
      EXPECT_EQ(c.s[1], 0u);
      EXPECT_EQ(c.s[2], 0u);
      // The prefixed routine takes two more stack words, +28 and +32; for plain calls they are not
      // looked at.
      if (pre) {
        EXPECT_EQ(c.s[3], 0u);
        EXPECT_EQ(c.s[4], 1u);
      }
    }
    TearDown();
    return v;
  }
};

}  // namespace

// Packets come in argument order: a0 and a1 at the upper position, a2 and a3 at the lower. For a1
// and a3 the value 2 puts a highlighted model before the one that 1 queues alone: on side 1, a1 =
// 2 gives 3014 and 3017, a1 = 1 just 3017. Values outside an argument's range, such as -1 or 5,
// queue nothing for it, and side 5 gets the models of side 1.
TEST_F(ModelGroupTest, EachSideQueuesItsOwnModelsInOrder) {
  struct Case {
    u32 side;
    s32 a0, a1, a2, a3;
    std::vector<packet> packets;
  } cases[] = {
      {1,
       1,
       2,
       2,
       2,
       {{3031, U, P, false},
        {3014, U, H, false},
        {3017, U, P, false},
        {3028, L, P, false},
        {3013, L, H, false},
        {3016, L, P, false}}},
      {0,
       1,
       2,
       2,
       2,
       {{3033, U, P, false},
        {3015, U, H, false},
        {3018, U, P, false},
        {3030, L, P, false},
        {3013, L, H, false},
        {3016, L, P, false}}},
      {5, 2, 1, 1, 1, {{3032, U, P, false}, {3017, U, P, false}, {3027, L, P, false}, {3016, L, P, false}}},
      {0, 2, 1, 1, 1, {{3034, U, P, false}, {3018, U, P, false}, {3029, L, P, false}, {3016, L, P, false}}},
      {1, 3, 0, 0, 0, {{3035, U, P, false}}},
      {0, 3, 0, 0, 0, {{3037, U, P, true}}},
      {1, 4, 0, 0, 0, {{3036, U, P, false}}},
      {0, 4, 0, 0, 0, {{3038, U, P, true}}},
      {0, 0, 0, 0, 0, {}},
      {1, 5, 3, 3, 3, {}},
      {0, -1, 0, -1, 2, {{3013, L, H, false}, {3016, L, P, false}}},
      {1, 5, 1, 0, 0, {{3017, U, P, false}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(group(c.side, c.a0, c.a1, c.a2, c.a3), c.packets)
        << c.side << ": " << c.a0 << " " << c.a1 << " " << c.a2 << " " << c.a3;
  }
}
