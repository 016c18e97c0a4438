// The builders' road on the demonstration set: in a game started after
// exactly eighteen coins the handlers' gate brings in objects whose scripts
// call routines of the model-draw layer that no code of the program calls
// (the scripts' long routine call: a0 = the object body, a1 and a2 the
// command's words 2 and 3), and a track-posed part run in the second draw
// mode. What the chip receives is read from its logs: the direct control
// port's words, the flush words with the display list's length, the
// register-6 words.
#include <array>
#include <string>
#include <vector>

#include "core/testing/whole_run.h"
#include "guest/object_pool/record_layout.h"

namespace {

using namespace whole_test;
using object_record::OBJ_NAME;
using object_record::OBJ_STATE_FLAGS;
using object_record::REC_DESCRIPTOR;

constexpr u32 kFrames = 2100;
constexpr u32 kMarker = 0x5EA4C401u;    // what each caller loads into R0 after its call
constexpr u32 kTemplate = 0x8011A0A8u;  // the direct-entry template (28 halfwords)

using entry = std::array<u16, 28>;

// The direct control port's words of the log ("[DIRECT] frame F CTL W"),
// 28 to an entry, with the frame of each entry's first word.
std::vector<entry> direct_entries(const std::string& log, std::vector<u32>* frames) {
  std::vector<entry> out;
  entry e{};
  u32 n = 0;
  for (size_t at = log.find("[DIRECT] frame "); at != std::string::npos; at = log.find("[DIRECT] frame ", at + 1)) {
    u32 frame, word;
    if (std::sscanf(log.c_str() + at, "[DIRECT] frame %u CTL %x", &frame, &word) != 2) continue;
    if (n == 0) frames->push_back(frame);
    e[n++] = u16(word);
    if (n == 28) out.push_back(e), n = 0;
  }
  return out;
}

// "[FLUSH] frame F h C000 list L": {F, L} of each line.
std::vector<std::array<u32, 2>> flushes(const std::string& log) {
  std::vector<std::array<u32, 2>> out;
  for (size_t at = log.find("[FLUSH] frame "); at != std::string::npos; at = log.find("[FLUSH] frame ", at + 1)) {
    u32 frame, h;
    int list;
    if (std::sscanf(log.c_str() + at, "[FLUSH] frame %u h %x list %d", &frame, &h, &list) == 3 && h == 0xC000u)
      out.push_back({frame, u32(list)});
  }
  return out;
}

// The frames of the chip log's register-6 words with operand 0x007D.
std::vector<u32> register6_7d_frames(const std::string& log) {
  std::vector<u32> out;
  for (size_t at = log.find("[UNK4] f"); at != std::string::npos; at = log.find("[UNK4] f", at + 1)) {
    u32 frame, h, w;
    if (std::sscanf(log.c_str() + at, "[UNK4] f%u %x %x", &frame, &h, &w) == 3 && h == 0x4601u && w == 0x007Du)
      out.push_back(frame);
  }
  return out;
}

struct point {
  s32 x, y, z;
};

// The four direct entries of one call of the triangles' routine on points
// P0, P1, P2 and the texel word t, on the template `tmpl`: h0 = 100 - P0.z,
// every U and V the texel, vertices by the signs of c1 = P0.x P1.y - P0.y
// P1.x and c2 (the same with P2), the template's vertices 2 and 3 (G2, G3)
// in the first two entries, every other halfword the template's.
std::array<entry, 4> triangle_entries(const entry& tmpl, point p0, point p1, point p2, u16 t) {
  const point g2{s16(tmpl[18]), s16(tmpl[19]), 0}, g3{s16(tmpl[24]), s16(tmpl[25]), 0};
  const bool c1 = s32(u32(p0.x) * u32(p1.y) - u32(p0.y) * u32(p1.x)) < 0;
  const bool c2 = s32(u32(p0.x) * u32(p2.y) - u32(p0.y) * u32(p2.x)) < 0;
  const point second = c2 ? p2 : p0;  // vertex 1 of entries 2-4
  const point v[4][4] = {
      {c1 ? p0 : p1, c1 ? p1 : p0, g2, g3}, {c2 ? p0 : p2, second, g2, g3}, {p2, second, p1, p1}, {p1, second, p2, p2}};
  std::array<entry, 4> out;
  for (u32 i = 0; i < 4; ++i) {
    out[i] = tmpl;
    out[i][0] = u16(100 - p0.z);
    for (u32 k = 0; k < 4; ++k) {
      out[i][4 + 6 * k] = t;
      out[i][5 + 6 * k] = t;
      out[i][6 + 6 * k] = u16(v[i][k].x);
      out[i][7 + 6 * k] = u16(v[i][k].y);
    }
  }
  return out;
}

TEST(WholeBuilderCalls, EighteenCoinsBringInTheBuildersNoCodeCalls) {
  const std::string coins = gate_coins(18);
  const whole_run r =
      run_whole("builder_calls", kFrames,
                "VDL_UNKLOG=1 VDL_DIRECTLOG=1 VDL_FLUSHLOG=1 VDL_PRESS=" + coins + pulls(920, 1020, 12));
  expect_clean(r);
  ASSERT_EQ(r.sword(kTopMode), 6);      // play
  EXPECT_EQ(r.word(0x802F3D24u), 18u);  // the bookkeeping's coins

  u32 rec[9] = {};
  for (u32 k = 0; k < 9; ++k) {
    rec[k] = live_record_of(r, kAnyHandler, u16(870 + k));
    ASSERT_NE(rec[k], 0u) << 870 + k;
  }
  auto key = [&](u32 id) { return r.word(rec[id - 870] + REC_DESCRIPTOR); };
  // Each caller's body but the reader's (876) holds the state flags 0x10
  // at the end, which the routines below read as they were at their calls.
  for (u32 k = 0; k < 9; ++k) {
    if (k == 6) continue;
    ASSERT_EQ(r.word(rec[k] + OBJ_STATE_FLAGS), 0x10u) << k;
  }
  entry tmpl;
  for (u32 i = 0; i < 28; ++i) tmpl[i] = r.half(kTemplate + 2 * i);

  // The chip's direct entries: the direct entry's one, the triangles' four
  // and the axes' twelve, in the pool pass's order, in one frame (each call
  // answered non-zero: its script went on and loaded the marker).
  std::vector<u32> frames;
  const std::vector<entry> e = direct_entries(r.log, &frames);
  ASSERT_EQ(e.size(), 17u);
  for (u32 f : frames) EXPECT_EQ(f, frames[0]);
  EXPECT_GT(frames[0], 1500u);

  // The direct entry (870): the 28 halfwords of its body as they were at
  // the call: the flags, the name 0x12345678, the key, the command pointer
  // (the call, key + 8), the continuation word (the call + 16), the resume
  // pointer (the key: the script began there in that frame), and the body's
  // words +24 to +55 as the run leaves them (no second context: all ones,
  // then zeros).
  {
    const u32 k = key(870);
    const u32 words[6] = {0x10u, 0x12345678u, k, k + 8, k + 24, k};
    for (u32 w = 0; w < 6; ++w) {
      EXPECT_EQ(e[0][2 * w], u16(words[w] >> 16)) << w;
      EXPECT_EQ(e[0][2 * w + 1], u16(words[w])) << w;
    }
    for (u32 h = 12; h < 28; ++h) EXPECT_EQ(e[0][h], r.half(rec[0] + OBJ_STATE_FLAGS + 2 * h)) << h;
    ASSERT_EQ(r.word(rec[0] + OBJ_STATE_FLAGS + 24), 0xFFFFFFFFu);
  }

  // The triangles (871): P0 the body's (x 0x10, y 0xFF38 = 65,336, z the
  // key), P1 (-40, 25), P2 (30, 60). c1 = 16 x 25 + 65,336 x 40 > 0: vertex
  // 0 P1, vertex 1 P0; c2 = 16 x 60 - 65,336 x 30 < 0: P0, then P2; entries
  // 3 and 4 keep P2 as vertex 1: (P2, P2, P1, P1) and (P1, P2, P2, P2). h0
  // = 100 - the key's low half; U and V the low half of a3, which the call
  // leaves as the command had it: the same in all 32 places. The template
  // (all zeros in this set) gives G2 = G3 = (0, 0) and the other halfwords.
  {
    const u16 t = e[1][4];
    const std::array<entry, 4> want =
        triangle_entries(tmpl, {0x10, 0xFF38, s32(key(871))}, {-40, 25, 0}, {30, 60, 0}, t);
    const u16 xy[4][8] = {{0xFFD8, 0x0019, 0x0010, 0xFF38, 0, 0, 0, 0},
                          {0x0010, 0xFF38, 0x001E, 0x003C, 0, 0, 0, 0},
                          {0x001E, 0x003C, 0x001E, 0x003C, 0xFFD8, 0x0019, 0xFFD8, 0x0019},
                          {0xFFD8, 0x0019, 0x001E, 0x003C, 0x001E, 0x003C, 0x001E, 0x003C}};
    for (u32 i = 0; i < 4; ++i) {
      EXPECT_EQ(e[1 + i][0], u16(100 - key(871))) << i;
      for (u32 k = 0; k < 4; ++k) {
        const bool g = i < 2 && k >= 2;  // G2, G3
        EXPECT_EQ(e[1 + i][6 + 6 * k], g ? tmpl[6 + 6 * k] : xy[i][2 * k]) << i << " " << k;
        EXPECT_EQ(e[1 + i][7 + 6 * k], g ? tmpl[7 + 6 * k] : xy[i][2 * k + 1]) << i << " " << k;
      }
      for (u32 h = 0; h < 28; ++h) EXPECT_EQ(e[1 + i][h], want[i][h]) << i << " " << h;
    }
    EXPECT_EQ(script_register(r, rec[1], 0), kMarker);  // v0 8: the script went on
  }

  // The axes indicator (872): the matrix is the body's first nine
  // halfwords at the call: the flags (0, 0x10), the name (0x1000, 0x2000),
  // the key, the command pointer (the call, key + 56) and the continuation
  // word's high half (the call + 16). Each model vector v becomes r = v x M
  // (r_j = (vx m_j + vy m_3+j + vz m_6+j) >> 14) and the point (2000 rx /
  // (2000 - rz), 2000 (-ry) / (2000 - rz), rz), truncated; the x, y and z
  // axes are the triangles of (X-tip, XZ, XY), (Y-tip, YZ, XY), (Z-tip, YZ,
  // XZ) with the texels 0, 0x4000, 0x8000. The X-tip of row 0 (0, 0x10,
  // 0x1000) is (0, 0, 25): the x axis's depth key 75.
  {
    const u32 k = key(872), call = k + 56;
    const s16 m[9] = {
        0, 0x10, 0x1000, 0x2000, s16(k >> 16), s16(k), s16(call >> 16), s16(call), s16((call + 16) >> 16)};
    auto project = [&](s32 vx, s32 vy, s32 vz) {
      s32 rv[3];
      for (u32 j = 0; j < 3; ++j) rv[j] = s32(u32(vx * m[j] + vy * m[3 + j] + vz * m[6 + j])) >> 14;
      const s32 d = 2000 - rv[2];
      return point{2000 * rv[0] / d, 2000 * -rv[1] / d, rv[2]};
    };
    const point xt = project(100, 0, 0), yt = project(0, 100, 0), zt = project(0, 0, 100);
    const point yz = project(0, 10, 10), xz = project(10, 0, 10), xy = project(10, 10, 0);
    ASSERT_EQ(xt.x, 0);
    ASSERT_EQ(xt.y, 0);
    ASSERT_EQ(xt.z, 25);
    const std::array<entry, 4> axes[3] = {triangle_entries(tmpl, xt, xz, xy, 0x0000),
                                          triangle_entries(tmpl, yt, yz, xy, 0x4000),
                                          triangle_entries(tmpl, zt, yz, xz, 0x8000)};
    EXPECT_EQ(e[5][0], 75u);
    for (u32 a = 0; a < 3; ++a)
      for (u32 i = 0; i < 4; ++i)
        for (u32 h = 0; h < 28; ++h) EXPECT_EQ(e[5 + 4 * a + i][h], axes[a][i][h]) << a << " " << i << " " << h;
    // After the draw, in the same pass of the script: the projection
    // block's first word is the constant at 0x802BF858 (1.25f, which the
    // script stored), then 320 and 240, then 0 and 0, over the marks the
    // script stored before the call; the update count 2.
    ASSERT_EQ(r.word(0x802BF858u), 0x3FA00000u);
    EXPECT_EQ(script_register(r, rec[2], 1), 0x3FA00000u);
    EXPECT_EQ(script_register(r, rec[2], 2), 320u << 16 | 240u);
    EXPECT_EQ(script_register(r, rec[2], 3), 0u);
    EXPECT_EQ(script_register(r, rec[2], 4) >> 16, 2u);
    EXPECT_EQ(script_register(r, rec[2], 0), kMarker);
  }

  // The projection (873) of the body's first three words (x the flags 16,
  // y 1,073,742, z the key) into its script's block (word 2 of the call at
  // key + 8). d = 2000 - the key, with the key above 0x80000E40 (as every
  // address of the set's scripts) a number between 2^30 and 2,147,483,296;
  // 2000 x 16 / d truncates to 0; 2000 x (-y) wraps to 2,147,483,296, which
  // over d is 1; z the key, also the answer (non-zero: the script went on).
  {
    const u32 k = key(873), block = r.word(k + 16);
    ASSERT_GT(k, 0x80000E40u);
    ASSERT_LT(k, 0xC0000000u);
    EXPECT_EQ(r.sword(block), 0);
    EXPECT_EQ(r.sword(block + 4), 1);
    EXPECT_EQ(r.word(block + 8), k);
    EXPECT_EQ(script_register(r, rec[3], 0), kMarker);
  }

  // The model lists (874, then 878): the body's halfwords up to the key's
  // high half (bit 15 set): 0, 0x10, 0x1B3, 0x1B4, and 0, 0x10, 0x1B6, 0.
  // Each packet ends in two flush words, which the chip logs with the
  // display list's length; the second packet's model words make two entries
  // (model 0 makes none): two pairs of equal lengths, the second 2 above
  // the first, which is at least the first packet's 3. Nothing else sends
  // a flush word in the run.
  {
    const auto f = flushes(r.log);
    ASSERT_EQ(f.size(), 4u);
    for (const auto& x : f) EXPECT_EQ(x[0], frames[0]);
    EXPECT_EQ(f[1][1], f[0][1]);
    EXPECT_EQ(f[2][1], f[0][1] + 2);
    EXPECT_EQ(f[3][1], f[2][1]);
    EXPECT_GE(f[0][1], 3u);
    EXPECT_EQ(r.word(rec[4] + OBJ_NAME), 0x01B301B4u);
    EXPECT_EQ(r.word(rec[8] + OBJ_NAME), 0x01B60000u);
    for (u32 i : {4u, 8u}) {
      ASSERT_GE(r.word(rec[i] + REC_DESCRIPTOR), 0x80000000u);
      EXPECT_EQ(script_register(r, rec[i], 0), kMarker);
    }
  }

  // The table upload (875) sent the K7B3 table from its body, the table's
  // second word the low half of its flags (0x0010); the reader (876), three
  // frames later, read that word twice into its own flags: 0x0010 in both
  // halves (its own high half was 0, as every other caller's).
  EXPECT_EQ(r.word(rec[6] + OBJ_STATE_FLAGS), 0x00100010u);
  EXPECT_EQ(script_register(r, rec[5], 0), kMarker);

  // The track-posed part (type 551): the head (the attached-object routine
  // 0x800DCA60, hidden model 0x40) holds its frame state at 2 and its world
  // pose at the script's place and angles; its part (handler 0x800FDE74,
  // the second draw mode), whose track was never opened (all outputs 0:
  // offset and angles 0), takes the head's place and matrix and, its model
  // 0x1B5 being 128 or more and its scale word 0, draws it with the
  // register-6 builder of the second prefix form every frame: one register-6
  // word 0x4601 0x007D in each frame from its first, which nothing else
  // sends.
  const u32 head = live_record_of(r, 0x800DCA60u, 551);
  ASSERT_NE(head, 0u);
  const u32 part = kPool + kPoolRecordSize * u32(s16(r.half(head + 6)));
  ASSERT_EQ(r.word(part), 0x800FDE74u);
  EXPECT_EQ(s16(r.half(head + 644)), 2);
  EXPECT_EQ(s16(r.half(part + 100)), 0x1B5);
  EXPECT_EQ(r.word(part + 84), 0u);
  const s32 place[3] = {-3000, 1200, 8000};
  for (u32 k = 0; k < 3; ++k) {
    EXPECT_EQ(r.sword(head + 204 + 4 * k), place[k]) << k;
    EXPECT_EQ(r.sword(part + 128 + 4 * k), place[k]) << k;
    EXPECT_EQ(r.sword(part + 116 + 4 * k), 0) << k;
    EXPECT_EQ(r.half(part + 110 + 2 * k), 0u) << k;
  }
  // An eighth of a turn about y (cos = sin = 0x2D41 in Q14).
  const u16 turned[9] = {0x2D41, 0, 0xD2BF, 0, 0x4000, 0, 0x2D41, 0, 0x2D41};
  for (u32 i = 0; i < 9; ++i) {
    EXPECT_EQ(r.half(head + 584 + 2 * i), turned[i]) << i;
    EXPECT_EQ(r.half(part + 188 + 2 * i), turned[i]) << i;
  }
  const std::vector<u32> drawn = register6_7d_frames(r.log);
  ASSERT_GE(drawn.size(), 500u);
  for (size_t i = 1; i < drawn.size(); ++i) EXPECT_EQ(drawn[i], drawn[i - 1] + 1) << i;
  EXPECT_GE(drawn[0], frames[0]);
  EXPECT_LE(drawn[0], frames[0] + 2);

  for (u32 routine : {0x800086D0u, 0x8000871Cu, 0x80008FB8u, 0x800089C8u, 0x80007ED8u, 0x80008438u, 0x80007748u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
}

}  // namespace
