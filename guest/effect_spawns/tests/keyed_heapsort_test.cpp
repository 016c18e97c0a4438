// The heapsort of keyed entries: ascending keys with their values, the
// order of equal keys, signed zeros and NaNs, short and negative counts.
#include <gtest/gtest.h>

#include <cmath>

#include "guest/effect_spawns/effect_spawns.h"
#include "guest/testing/routine_test.h"

namespace {

// Runs the guest heapsort on lists placed in guest memory and compares the result with exact
// expected lists. The fixture writes the entries, passes the count in A0 and the list address in
// A1, then reads the memory back, so each test works with plain vectors.
constexpr u32 kSort = 0x8007D210u, kList = 0x802D09B0u;

struct entry {
  u32 key, value;
  // Compares raw bits, not floats: a NaN key equals itself, and 0.0 differs from -0.0
  // (0x80000000), so the expected lists can tell them apart.
  bool operator==(const entry& o) const { return key == o.key && value == o.value; }
};
std::ostream& operator<<(std::ostream& os, const entry& e) {
  return os << std::hex << "{" << e.key << ", " << e.value << "}" << std::dec;
}
entry e(float k, u32 v) { return {f32_bits(k), v}; }
constexpr u32 kNaN = 0x7FC00000u;

class HeapsortTest : public GuestRoutineTest {
 protected:
  // The count n is separate from in.size(), so a test can pass 1 over a two-entry list and still
  // get both entries back. Eight bytes of 0xEE lie on each side of the list, and the word next to
  // either end must survive.
  std::vector<entry> sort(const std::vector<entry>& in, s32 n) {
    fill(kList - 8, 8 * u32(in.size()) + 16, 0xEE);
    for (u32 i = 0; i < in.size(); ++i) {
      poke32(kList + 8 * i, in[i].key);
      poke32(kList + 8 * i + 4, in[i].value);
    }
    g::r(g::A0, u32(n));
    g::r(g::A1, kList);
    EXPECT_TRUE(run(kSort));
    EXPECT_EQ(peek32(kList - 4), 0xEEEEEEEEu);
    EXPECT_EQ(peek32(kList + 8 * u32(in.size())), 0xEEEEEEEEu);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    std::vector<entry> out;
    for (u32 i = 0; i < in.size(); ++i) out.push_back({peek32(kList + 8 * i), peek32(kList + 8 * i + 4)});
    return out;
  }
};

TEST_F(HeapsortTest, SortsByKeyWithTheOrderOfEqualKeysFixed) {
  struct sort_case {
    const char* what;
    std::vector<entry> in, out;
  } cases[] = {
      {"three keys", {e(3, 0xA), e(1, 0xB), e(2, 0xC)}, {e(1, 0xB), e(2, 0xC), e(3, 0xA)}},
      {"two equal", {e(5, 1), e(5, 2)}, {e(5, 2), e(5, 1)}},
      // In order already: the last sift of each pass has a right child at
      // the list's current end, which must still be compared with the left.
      {"three in order", {e(1, 0xA), e(2, 0xB), e(3, 0xC)}, {e(1, 0xA), e(2, 0xB), e(3, 0xC)}},
      {"six in order",
       {e(-3, 1), e(-2, 2), e(0.5f, 3), e(4, 4), e(9, 5), e(11, 6)},
       {e(-3, 1), e(-2, 2), e(0.5f, 3), e(4, 4), e(9, 5), e(11, 6)}},
      {"three equal", {e(5, 1), e(5, 2), e(5, 3)}, {e(5, 2), e(5, 3), e(5, 1)}},
      {"four equal", {e(5, 1), e(5, 2), e(5, 3), e(5, 4)}, {e(5, 2), e(5, 3), e(5, 4), e(5, 1)}},
      {"signed zeros", {e(0.0f, 0x70), e(-0.0f, 0x60)}, {e(-0.0f, 0x60), e(0.0f, 0x70)}},
      {"a NaN", {e(2, 0x1), {kNaN, 0x4E}, e(1, 0x2)}, {{kNaN, 0x4E}, e(1, 0x2), e(2, 0x1)}},
      {"negative keys and odd values",
       {e(-1.5f, 0xFFFFFFFFu), e(7, 0x80000000u), e(-9, 0), e(0.25f, 0x7F), e(7.5f, 3), e(-1e30f, 5)},
       {e(-1e30f, 5), e(-9, 0), e(-1.5f, 0xFFFFFFFFu), e(0.25f, 0x7F), e(7, 0x80000000u), e(7.5f, 3)}},
  };
  for (const auto& c : cases) EXPECT_EQ(sort(c.in, s32(c.in.size())), c.out) << c.what;
}

TEST_F(HeapsortTest, ShortOrNegativeCountsTouchNothing) {
  const std::vector<entry> in = {e(3, 1), e(1, 2)};
  // Keys 3 and 1 are out of order, so a routine that sorted both entries anyway would fail the
  // comparison.
  for (s32 n : {0, 1, -1, -100}) EXPECT_EQ(sort(in, n), in) << n;
}

TEST_F(HeapsortTest, LongListComesOutAscending) {
  std::vector<entry> in;
  // 41 is prime, so (i * 17) % 41 takes each value from 0 to 40 once: i = 0, 1, 2 give keys -20,
  // -3 and 14.
  for (u32 i = 0; i < 41; ++i) in.push_back(e(float((i * 17) % 41) - 20.0f, i));
  const auto out = sort(in, 41);
  for (u32 i = 0; i < 41; ++i) EXPECT_EQ(bits_f32(out[i].key), float(i) - 20.0f);
  // The value is the entry's starting index, so its key can be worked out again; keys moved
  // without their values fail here.
  for (const auto& o : out) EXPECT_EQ(bits_f32(o.key), float((o.value * 17) % 41) - 20.0f);
}

}  // namespace
