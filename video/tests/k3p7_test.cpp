// The K3P7 geometry chip: packet assembly, DMA, the command stream, the
// direct buffer, fixed-point matrix and vector operations, state blocks, the
// display-list entries byte for byte, and interrupt sources 3 and 6.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/board.h"
#include "core/board_hooks.h"
#include "core/irq.h"
#include "core/memory.h"
#include "core/runtime.h"
#include "video/k3p7.h"
#include "video/render.h"

namespace {

constexpr u32 PIO = 0x02000000u;

void pio(std::initializer_list<u16> words) {
  for (u16 w : words) ASSERT_EQ(vdl_k3p7_write(PIO, 2, w), 1);
}

void stream(const std::vector<u16>& words) {
  for (u16 w : words) ASSERT_EQ(vdl_k3p7_write(0x0C800016u, 2, w), 1);
}

render_list& filling() { return vdl_render[vdl_render_cur]; }

void load_matrix(u16 index, const s16 (&m)[9]) {
  pio({0x004A, index});
  for (s16 e : m) pio({u16(e)});
}

// vec_set with each component given as the pair of words the chip reads.
void set_vector(u16 index, u32 x, u32 y, u32 z) {
  pio({0x0057, index, u16(x >> 16), u16(x), u16(y >> 16), u16(y), u16(z >> 16), u16(z)});
}

std::vector<s16> matrix(u16 index) { return {k3p7.matrices[index], k3p7.matrices[index] + 9}; }
std::vector<s32> vec(u16 index) { return {k3p7.vectors[index], k3p7.vectors[index] + 3}; }

// A clip-data word pair giving exactly m x 2^(e-46).
struct clip_value {
  u16 e, m;
};

// Three clip blocks: value i of the 24 is `vals[i]`.
void clip_blocks(const clip_value (&vals)[24]) {
  for (int row = 0; row < 3; ++row) {
    std::vector<u16> block = {0x00C8, 0};
    for (int i = 0; i < 8; ++i) {
      block.push_back(vals[row * 8 + i].e);
      block.push_back(vals[row * 8 + i].m);
    }
    stream(block);
  }
}

class K3p7Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // The memory map's write path to the chip and to the board's chip
    // registers, as start-up lends it.
    vdl_board.geometry_write = vdl_k3p7_write;
    vdl_board.chips_write = vdl_chips_write;
    vdl_k3p7_reset();
    kq_runtime_reset(1 << 20);
    kq_frame = 0;
  }
};

TEST_F(K3p7Test, PortsClaimTheirAddressesOnly) {
  struct claim {
    u32 phys;
    int size;
    int claimed;
  };
  const claim cases[] = {
      {0x0100001Cu, 4, 1}, {0x01000020u, 4, 1}, {0x01000024u, 4, 1}, {0x01000060u, 2, 1},
      {0x02000000u, 2, 1}, {0x02000000u, 1, 0}, {0x02000000u, 4, 0}, {0x02000002u, 2, 0},
      {0x0C800010u, 2, 1}, {0x0C800016u, 2, 1}, {0x0CC00000u, 2, 1}, {0x0CC00002u, 2, 1},
      {0x0D00000Cu, 4, 1}, {0x0100005Cu, 2, 0}, {0x0100001Eu, 2, 0}, {0x0200000Eu, 2, 0},
  };
  for (const claim& c : cases) {
    vdl_k3p7_reset();
    EXPECT_EQ(vdl_k3p7_write(c.phys, c.size, 0), c.claimed) << std::hex << c.phys << " size " << c.size;
  }
  EXPECT_TRUE(vdl_k3p7_owns(0x0100001Cu) && vdl_k3p7_owns(0x0100002Bu) && vdl_k3p7_owns(0x01000060u) &&
              vdl_k3p7_owns(0x0C800010u) && vdl_k3p7_owns(0x0C800016u));
  EXPECT_FALSE(vdl_k3p7_owns(0x0100002Cu) || vdl_k3p7_owns(0x02000000u) || vdl_k3p7_owns(0x0C800012u));
}

TEST_F(K3p7Test, PacketsCompleteAfterTheirLength) {
  // Register packet 1 (priority), length 1: nothing happens until w1 arrives.
  pio({0x4101});
  EXPECT_EQ(k3p7.pio_count, 1);
  pio({0x0123});
  EXPECT_EQ(k3p7.absolute_priority, 0x0123);
  EXPECT_EQ(k3p7.pio_count, 0);

  // A zero header is a complete type 0 packet of length 0 that does nothing.
  pio({0x0000});
  EXPECT_EQ(k3p7.pio_count, 0);
  EXPECT_EQ(vdl_k3p7_unknown, 0u);

  // Resetting the counter mid-packet drops the words so far.
  pio({0x4201});
  ASSERT_EQ(vdl_k3p7_write(0x01000060u, 4, 0), 1);
  pio({0x4301, 0x0077});
  EXPECT_EQ(k3p7.ty, 0x0077);
  EXPECT_EQ(k3p7.tx, 0);

  // Types 1 and 3 take an 8-bit length: a runaway 255-word packet stays
  // inside the buffer and ends on its last word.
  pio({0x40FF});
  for (int i = 0; i < 254; ++i) pio({0x1111});
  EXPECT_EQ(k3p7.pio_count, 255);
  pio({0x2222});
  EXPECT_EQ(k3p7.pio_count, 0);
}

TEST_F(K3p7Test, RegisterPackets) {
  struct reg_case {
    u16 header;
    u16 w1;
    const s16* field;
    s16 expect;
  };
  const reg_case cases[] = {
      {0x4101, 0x8001, &k3p7.absolute_priority, s16(0x8001)},
      {0x4201, 0x0010, &k3p7.tx, 0x0010},
      {0x4301, 0xFFF0, &k3p7.ty, -16},
      {0x4501, 0x1234, &k3p7.model_blend_factor, 0x1234},
      {0x4701, 0x0042, &k3p7.light_power, 0x42},
      {0x4801, 0x0024, &k3p7.light_ambient, 0x24},
  };
  for (const reg_case& c : cases) {
    pio({c.header, c.w1});
    EXPECT_EQ(*c.field, c.expect) << std::hex << c.header;
  }
  pio({0x4401, 0x2000});
  EXPECT_EQ(k3p7.scaling, 0x2000);
  pio({0x4402, 0x3000, 0});  // scaling only with length 1
  EXPECT_EQ(k3p7.scaling, 0x2000);

  pio({0x4001, 1, 0x4601, 2});  // registers 0 and 6: ignored, not counted
  EXPECT_EQ(vdl_k3p7_unknown, 0u);
  pio({0x4901, 1, 0x7F01, 2});  // registers 9 and 63: unknown
  EXPECT_EQ(vdl_k3p7_unknown, 2u);
}

TEST_F(K3p7Test, MatrixProductsInFixedPoint) {
  const s16 a[9] = {0x4000, 0x2000, 0, 0, 0x4000, 0x2000, 0x2000, 0, 0x4000};  // rows (1 .5 0) (0 1 .5) (.5 0 1)
  const s16 b[9] = {0x4000, 0, 0, 0, 0, 0x4000, 0, -0x4000, 0};                // rows (1 0 0) (0 0 1) (0 -1 0)
  load_matrix(1, a);
  load_matrix(2, b);
  EXPECT_EQ(matrix(1), std::vector<s16>(a, a + 9));

  struct product {
    u16 header;
    std::vector<s16> expect;
  };
  const product cases[] = {
      {0x0404, {0x4000, 0x2000, 0, 0x2000, 0, 0x4000, 0, -0x4000, -0x2000}},  // B x A
      {0x0004, {0x4000, 0, 0x2000, 0, 0x2000, 0x4000, -0x2000, -0x4000, 0}},  // B x A-transposed
      {0x0504, {0x4000, 0x2000, 0, 0, 0x4000, 0x2000, 0x2000, 0, 0x4000}},    // identity x A
      {0x0104, {0x4000, 0, 0x2000, 0x2000, 0x4000, 0, 0, 0x2000, 0x4000}},    // identity x A-transposed
  };
  for (const product& c : cases) {
    pio({c.header, 3, 1, 0xEEEE, 2});
    EXPECT_EQ(matrix(3), c.expect) << std::hex << c.header;
  }
  // The destination may be an operand.
  pio({0x0404, 1, 1, 0, 2});
  EXPECT_EQ(matrix(1), (std::vector<s16>{0x4000, 0x2000, 0, 0x2000, 0, 0x4000, 0, -0x4000, -0x2000}));

  // Immediate matrix: the shift rounds toward minus infinity (-0.5 -> -1).
  const s16 m[9] = {-1, 1, -3, 0x4000, 0, 0, 0, 0, 0x7FFF};
  load_matrix(4, m);
  pio({0x002C, 5, 4, 0, 0x2000, 0, 0, 0, 0x2000, 0, 0, 0, 0x2000});  // N = 0.5 I, N x M
  EXPECT_EQ(matrix(5), (std::vector<s16>{-1, 0, -2, 0x2000, 0, 0, 0, 0, 0x3FFF}));
  pio({0x042C, 6, 4, 0, 0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000});  // I x M-transposed
  EXPECT_EQ(matrix(6), (std::vector<s16>{-1, 0x4000, 0, 1, 0, 0, -3, 0, 0x7FFF}));
  // Results keep their low 16 bits: 0x7FFF x 0x7FFF >> 14 = 0xFFFC is -4.
  const s16 big[9] = {0x7FFF, 0, 0, 0, 0x7FFF, 0, 0, 0, -32768};
  load_matrix(7, big);
  pio({0x0404, 8, 7, 0, 7});
  EXPECT_EQ(matrix(8), (std::vector<s16>{-4, 0, 0, 0, -4, 0, 0, 0, 0}));
}

TEST_F(K3p7Test, MatrixVectorProductsInFixedPoint) {
  const s16 rot[9] = {0x4000, 0, 0, 0, 0, 0x4000, 0, -0x4000, 0};
  load_matrix(2, rot);
  set_vector(4, 100, 200, u32(-300));
  set_vector(5, 1, 2, 3);
  pio({0x0057, 0x8000, 0, 7, 0, 8, 0, 9});  // vector index 0x8000 is the light vector
  EXPECT_EQ(std::vector<s32>(k3p7.light_vector, k3p7.light_vector + 3), (std::vector<s32>{7, 8, 9}));

  struct product {
    u16 header;
    u16 translation;
    std::vector<s32> expect;
  };
  const product cases[] = {
      {0x0014, 0xFFFF, {100, -300, -200}},  // M x v
      {0x0414, 0xFFFF, {100, 300, 200}},    // v x M
      {0x0014, 5, {101, -298, -197}},       // + translation
      {0x1014, 5, {99, -302, -203}},        // - translation
      {0x0014, 0x8000, {107, -292, -191}},  // + light vector
      {0x0014, 300, {100, -300, -200}},     // no such vector: reads zeros
  };
  for (const product& c : cases) {
    pio({c.header, 6, 2, c.translation, 4});
    EXPECT_EQ(vec(6), c.expect) << std::hex << c.header << " t " << c.translation;
  }

  // Immediate vector with full 32-bit components: the products are summed in
  // 64 bits and the result kept to its low 32 bits; translations wrap.
  const s16 two[9] = {0x7FFF, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};
  load_matrix(3, two);
  pio({0x0039, 7, 3, 0xFFFF, 0x7FFF, 0xFFFF, 0x7FFF, 0xFFFF, 0x8000, 0x0000});
  EXPECT_EQ(vec(7), (std::vector<s32>{-131074, 0x7FFFFFFF, INT32_MIN}));
  set_vector(8, 1, 0, 0);
  pio({0x0039, 9, 3, 8, 0, 0, 0x7FFF, 0xFFFF, 0, 0});  // y = 0x7FFFFFFF + 0, x = 0 + 1
  pio({0x0014, 10, 2, 9, 8});                          // (1,0,0) rotated + (1, 0x7FFFFFFF, 0)
  EXPECT_EQ(vec(10), (std::vector<s32>{2, 0x7FFFFFFF, 0}));
  pio({0x0039, 11, 3, 9, 0, 0, 0, 1, 0, 0});  // y: 1 + 0x7FFFFFFF wraps
  EXPECT_EQ(vec(11)[1], INT32_MIN);
}

// Matrices with no zero, no one and no symmetric pair, so that an element
// read from the wrong row or column shows. A = (1 2 3)(5 7 11)(13 17 19) and
// B = (2 3 5)(7 11 13)(17 19 23) in units of 1/64 (0x100): each product
// element is 4 x the integer dot product, e.g. B x A [0][0] = 4 x (2 + 15 + 65).
TEST_F(K3p7Test, ProductsOfFullMatricesAndVectors) {
  const s16 a[9] = {0x100, 0x200, 0x300, 0x500, 0x700, 0xB00, 0xD00, 0x1100, 0x1300};
  const s16 b[9] = {0x200, 0x300, 0x500, 0x700, 0xB00, 0xD00, 0x1100, 0x1300, 0x1700};
  load_matrix(1, a);
  load_matrix(2, b);
  pio({0x0404, 3, 1, 0xEEEE, 2});  // B x A
  EXPECT_EQ(matrix(3), (std::vector<s16>{328, 440, 536, 924, 1248, 1556, 1644, 2232, 2788}));
  pio({0x0004, 3, 1, 0xEEEE, 2});  // B x A-transposed: rows of B against rows of A
  EXPECT_EQ(matrix(3), (std::vector<s16>{92, 344, 688, 272, 1020, 2100, 496, 1884, 3924}));

  // A in units of 1/16 (0x400) against v = (16, 32, -48): each component is
  // the integer dot product / 16. M x v row 0: (16 + 64 - 144) / 16 = -4;
  // v x M column 0: (16 + 160 - 624) / 16 = -28. The translation (1, 2, 3).
  const s16 m[9] = {0x400, 0x800, 0xC00, 0x1400, 0x1C00, 0x2C00, 0x3400, 0x4400, 0x4C00};
  load_matrix(4, m);
  set_vector(4, 16, 32, u32(-48));
  set_vector(5, 1, 2, 3);
  const struct {
    u16 header, translation;
    std::vector<s32> expect;
  } cases[] = {
      {0x0014, 0xFFFF, {-4, -14, -10}},   // M x v
      {0x0414, 0xFFFF, {-28, -35, -32}},  // v x M
      {0x0014, 5, {-3, -12, -7}},         // M x v + t
      {0x1414, 5, {-29, -37, -35}},       // v x M - t
  };
  for (const auto& c : cases) {
    pio({c.header, 6, 4, c.translation, 4});
    EXPECT_EQ(vec(6), c.expect) << std::hex << c.header;
  }
}

TEST_F(K3p7Test, VectorSetSignExtends24Bits) {
  set_vector(1, 0x12FFFFFFu, 0x00800000u, 0x007FFFFFu);
  EXPECT_EQ(vec(1), (std::vector<s32>{-1, -8388608, 8388607}));
}

TEST_F(K3p7Test, WrongLengthsAndUnknownOpsAndIndices) {
  const s16 m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  load_matrix(1, m);
  // Each op with one word too few or too many does nothing.
  pio({0x0003, 2, 1, 0});
  pio({0x0005, 2, 1, 0, 1, 0});
  pio({0x0049, 2, 1, 2, 3, 4, 5, 6, 7, 8});
  pio({0x0056, 2, 0, 1, 0, 1, 0});
  EXPECT_EQ(matrix(2), std::vector<s16>(9, 0));
  EXPECT_EQ(vec(2), std::vector<s32>(3, 0));
  EXPECT_EQ(vdl_k3p7_unknown, 0u);
  for (u16 op = 6; op < 16; ++op) pio({u16(op << 4)});
  EXPECT_EQ(vdl_k3p7_unknown, 10u);

  // Indices past the memories read zeros and lose their results.
  load_matrix(256, m);
  load_matrix(0x8000, m);
  pio({0x0504, 3, 0xFFFF, 0, 0});
  EXPECT_EQ(matrix(3), std::vector<s16>(9, 0));
  set_vector(0xFFFF, 5, 5, 5);
  pio({0x0014, 4, 1, 0xFFFF, 256});
  EXPECT_EQ(vec(4), std::vector<s32>(3, 0));
  EXPECT_EQ(std::vector<s32>(k3p7.light_vector, k3p7.light_vector + 3), std::vector<s32>(3, 0));
}

TEST_F(K3p7Test, ModelEntriesByteExact) {
  // Registers, viewport, focal length, a matrix, a vector, the light vector.
  pio({0x4101, 0x0005, 0x4201, 0xFFF6, 0x4301, 0x0014, 0x4401, 0x6000});
  pio({0x4501, 0x0080, 0x4701, 0x0030, 0x4801, 0x0010});
  stream({0x0046, 0, 0, 0, 0, 0, 0, 0, 0x0012, 0x3FFE, 0, 0, 0, 0});  // offsets x = -2, y = -0x123
  clip_value clip[24] = {};
  clip[2] = {46, 4};    // value 2 = 4
  clip[10] = {46, 2};   // value 10 = 2
  clip[23] = {46, 60};  // focal length 60
  clip_blocks(clip);
  const s16 m[9] = {0x4000, 1, 2, 3, 0x4000, 5, 6, 7, -0x4000};
  load_matrix(9, m);
  set_vector(12, 1000, u32(-2000), 3000);
  set_vector(0x8000, 1, 2, 3);

  struct model_case {
    std::vector<u16> packet;
    u16 model, model2;
    bool t_xy;
    float scale;
    s32 transposed, mirror;
  };
  const model_case cases[] = {
      {{0x8003, 0x0123, 9, 12}, 0x0123, 0, false, 1.0f, 0, 0},
      {{0x8004, 0x0124, 0x0456, 9, 12}, 0x0124, 0x0456, false, 1.0f, 0, 0},
      {{0xA2C3, 0x0125, 9, 12}, 0x0125, 0, true, 1.5f, 1, 1},  // bits 13, 9, 7, 6
      // Each of those bits alone, and bit 8, which selects nothing.
      {{0xA003, 0x0126, 9, 12}, 0x0126, 0, false, 1.0f, 0, 1},
      {{0x8203, 0x0127, 9, 12}, 0x0127, 0, true, 1.0f, 0, 0},
      {{0x8083, 0x0128, 9, 12}, 0x0128, 0, false, 1.5f, 0, 0},
      {{0x8043, 0x0129, 9, 12}, 0x0129, 0, false, 1.0f, 1, 0},
      {{0x8103, 0x012A, 9, 12}, 0x012A, 0, false, 1.0f, 0, 0},
  };
  for (const model_case& c : cases) {
    const s32 before = filling().count;
    for (u16 w : c.packet) pio({w});
    ASSERT_EQ(filling().count, before + 1);
    render_entry want;
    std::memset(&want, 0, sizeof want);
    want.type = 1;
    want.absolute_priority = 5;
    want.blend_factor = 0x80;
    want.light_power = 0x30;
    want.light_ambient = 0x10;
    want.tx = c.t_xy ? -10 : 0;
    want.ty = c.t_xy ? 20 : 0;
    want.vp_size_x = 240;  // trunc(120 x 4 / 2 + 0.5)
    want.vp_size_y = 120;  // trunc(60 x 2 + 0.5)
    want.vp_offset_x = -2;
    want.vp_offset_y = -0x123;
    want.focal = 60.0f;
    want.m.model = c.model;
    want.m.model2 = c.model2;
    want.m.scale = c.scale;
    want.m.transposed = c.transposed;
    want.m.mirror = c.mirror;
    std::memcpy(want.m.matrix, m, sizeof m);
    want.m.translation[0] = 1000, want.m.translation[1] = -2000, want.m.translation[2] = 3000;
    want.m.light_vector[0] = 1, want.m.light_vector[1] = 2, want.m.light_vector[2] = 3;
    EXPECT_EQ(std::memcmp(&filling().entries[before], &want, sizeof want), 0) << "model " << c.model;
  }
  // A few bytes at their fixed offsets.
  const u8* raw = reinterpret_cast<const u8*>(&filling().entries[1]);
  EXPECT_EQ(raw[0], 1);
  EXPECT_EQ(raw[28] | raw[29] << 8, 0x0124);
  EXPECT_EQ(raw[30] | raw[31] << 8, 0x0456);
  EXPECT_EQ(raw[64] | raw[65] << 8, 1000);
}

TEST_F(K3p7Test, ModelZeroRaisesTheInterruptAndAddsNothing) {
  pio({0x8003, 0, 0, 0});
  EXPECT_EQ(filling().count, 0);
  EXPECT_TRUE(vdl_irq_is(IRQ_K3P7));
  kq_write(0xA200000Eu, 2, 0);  // acknowledged through the board's chip registers
  EXPECT_FALSE(vdl_irq_is(IRQ_K3P7));
  // State block 1 sets the line to bit 0 of its word.
  stream({0x0001, 0x0003});
  EXPECT_TRUE(vdl_irq_is(IRQ_K3P7));
  stream({0x0001, 0x0002});
  EXPECT_FALSE(vdl_irq_is(IRQ_K3P7));
}

TEST_F(K3p7Test, FlushSetsSource6OnlyWithLowBitsClear) {
  pio({0xE000});
  EXPECT_TRUE(vdl_irq_is(IRQ_K1D5));
  pio({0xC000});
  EXPECT_FALSE(vdl_irq_is(IRQ_K1D5));
  pio({0xE001, 0});
  EXPECT_FALSE(vdl_irq_is(IRQ_K1D5));
  EXPECT_EQ(filling().count, 0);
  // Bit 3 is one of the four low bits: with it set the level stays.
  pio({0xE000});
  pio({0xC008, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_TRUE(vdl_irq_is(IRQ_K1D5));
  pio({0xC000});
  pio({0xE008, 0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_FALSE(vdl_irq_is(IRQ_K1D5));
  EXPECT_EQ(k3p7.pio_count, 0);
}

TEST_F(K3p7Test, PioStateBlocksRunOnlyAtTheirLength) {
  // Register 15 carries a state block: type 1 (one word) runs with a packet
  // length of exactly 2, never with one word more or less.
  pio({0x4F02, 0x0001, 0x0001});
  EXPECT_TRUE(vdl_irq_is(IRQ_K3P7));
  pio({0x4F03, 0x0001, 0x0000, 0x0000});
  EXPECT_TRUE(vdl_irq_is(IRQ_K3P7));
  pio({0x4F01, 0x0001});
  EXPECT_TRUE(vdl_irq_is(IRQ_K3P7));
  pio({0x4F02, 0x0001, 0x0000});
  EXPECT_FALSE(vdl_irq_is(IRQ_K3P7));
  // Length 0 never runs a block (the packet is its header alone).
  pio({0x4F00});
  EXPECT_EQ(k3p7.pio_count, 0);
  EXPECT_EQ(filling().count, 0);
}

TEST_F(K3p7Test, CommandStreamBlockSizes) {
  // Each known block takes its size in words after the type, then the next
  // word starts a block: a block of the type's size (all 0x0001) followed by
  // a type 1 block clearing interrupt source 3. One word too few or too
  // many would leave the line set.
  struct size_case {
    u16 type;
    int words;
  };
  const size_case cases[] = {{0, 43},  {1, 1},   {2, 53},   {9, 19},   {10, 47},
                             {66, 41}, {70, 13}, {192, 33}, {198, 13}, {200, 17}};
  for (const size_case& c : cases) {
    SCOPED_TRACE(c.type);
    SetUp();
    stream({0x0001, 0x0001});
    ASSERT_TRUE(vdl_irq_is(IRQ_K3P7));
    std::vector<u16> block(size_t(c.words) + 1, 0x0001);
    block[0] = c.type;
    if (c.type == 1) block[1] = 0x0001;  // the line stays set after it
    stream(block);
    EXPECT_EQ(k3p7.stream_count, 0);
    stream({0x0001, 0x0000});
    EXPECT_FALSE(vdl_irq_is(IRQ_K3P7));
    EXPECT_EQ(k3p7.stream_count, 0);
  }
}

TEST_F(K3p7Test, ScratchVectorReadsZerosAfterAResultWentThere) {
  // A result for an index past the memories goes to the scratch vector; the
  // next read past them still reads zeros.
  const s16 m[9] = {0x2000, -0x1000, 0x0800, 0x0C00, 0x3000, -0x0400, -0x1800, 0x0600, 0x1400};
  load_matrix(1, m);
  set_vector(300, 0x4000, 0x8000, 0xC000);
  pio({0x0014, 4, 1, 0xFFFF, 301});
  EXPECT_EQ(vec(4), (std::vector<s32>{0, 0, 0}));
  pio({0x0014, 5, 1, 302, 2});
  EXPECT_EQ(vec(5), (std::vector<s32>{0, 0, 0}));
}

// Block words p0.. as k + 0x100 x (k + 1) so that every field shows which
// words it came from.
std::vector<u16> poly_words(int n) {
  std::vector<u16> p;
  for (int k = 0; k < n; ++k) p.push_back(u16(0x0100 * (k + 1) + k));
  return p;
}
s32 pair(const std::vector<u16>& p, int k) { return s32((u32(p[k]) << 16) | p[k + 1]); }

TEST_F(K3p7Test, ImmediatePolygonEntriesByteExact) {
  pio({0x4101, 0x0007, 0x4701, 0x0003, 0x4801, 0x0004, 0x4501, 0x0099, 0x4201, 0x0055});
  struct poly_case {
    const char* name;
    u16 type;
    int words;
    bool pio_quad;  // through a PIO packet with header 0x4F38
    int n;
    bool depth, shade;
  };
  const poly_case cases[] = {
      {"stream triangle", 0, 43, false, 3, true, true},
      {"PIO quad", 0, 55, true, 4, true, true},
      {"quad without depth", 2, 53, false, 4, false, true},
      {"quad without shade", 10, 47, false, 4, true, false},
  };
  for (const poly_case& c : cases) {
    const std::vector<u16> p = poly_words(c.words);
    const s32 before = filling().count;
    if (c.pio_quad) {
      pio({0x4F38, c.type});
      for (u16 w : p) pio({w});
    } else {
      std::vector<u16> block = {c.type};
      block.insert(block.end(), p.begin(), p.end());
      stream(block);
    }
    ASSERT_EQ(filling().count, before + 1) << c.name;
    render_entry want;
    std::memset(&want, 0, sizeof want);
    want.type = 2;
    want.absolute_priority = 7;
    want.light_power = 3;
    want.light_ambient = 4;
    want.p.poly_word = s16(p[0]);
    want.p.attr = pair(p, 1);
    want.p.colour = pair(p, 3);
    want.p.depth = c.depth ? pair(p, 5) : 0;
    int s = c.depth ? 7 : 5;
    if (c.shade) {
      for (int k = 0; k < c.n; ++k) want.p.shade[k] = pair(p, s + 2 * k);
      s += 2 * c.n;
    }
    for (int k = 0; k < c.n; ++k) {
      want.p.u[k] = pair(p, s + 4 * k);
      want.p.v[k] = pair(p, s + 4 * k + 2);
    }
    s += 4 * c.n;
    for (int k = 0; k < c.n; ++k) {
      want.p.x[k] = pair(p, s + 6 * k);
      want.p.y[k] = pair(p, s + 6 * k + 2);
      want.p.z[k] = pair(p, s + 6 * k + 4);
    }
    want.p.vertex_count = c.n;
    EXPECT_EQ(s + 6 * c.n, c.words) << c.name;
    EXPECT_EQ(std::memcmp(&filling().entries[before], &want, sizeof want), 0) << c.name;
  }
  // The same type 0 block under a PIO header of the right length for a
  // triangle is a triangle; with any other length it is ignored.
  const std::vector<u16> p = poly_words(43);
  pio({0x4F2C, 0});
  for (u16 w : p) pio({w});
  EXPECT_EQ(filling().entries[filling().count - 1].p.vertex_count, 3);
  const s32 count = filling().count;
  pio({0x4F2B, 0});
  for (int k = 0; k < 42; ++k) pio({p[k]});
  EXPECT_EQ(filling().count, count);
}

TEST_F(K3p7Test, CommandStreamBlocks) {
  // An unknown block type is dropped at once: the next word starts a block.
  stream({0x0055, 0x0001, 0x0001});
  EXPECT_TRUE(vdl_irq_is(IRQ_K3P7));
  // The size comes from the low byte, the action from the whole type.
  stream({0x0101, 0x0000});
  EXPECT_TRUE(vdl_irq_is(IRQ_K3P7));
  // Resetting the stream counter restarts the block.
  stream({0x0001});
  ASSERT_EQ(vdl_k3p7_write(0x0C800010u, 2, 0), 1);
  stream({0x0001, 0x0000});
  EXPECT_FALSE(vdl_irq_is(IRQ_K3P7));
  EXPECT_EQ(vdl_k3p7_unknown, 0u);

  // Viewport offset block: x from the low 12 bits of p8, y negated from
  // (p7 low byte, p8 top nibble).
  struct vp_case {
    u16 p7, p8;
    s16 x, y;
  };
  const vp_case vps[] = {
      {0x0000, 0x0005, 5, 0}, {0x00FF, 0xFFFF, -1, 1}, {0xAB80, 0x07FF, 2047, 2048}, {0x0012, 0x3800, -2048, -0x123}};
  for (const vp_case& c : vps) {
    stream({0x0046, 0, 0, 0, 0, 0, 0, 0, c.p7, c.p8, 0, 0, 0, 0});
    EXPECT_EQ(k3p7.vp_offset_x, c.x) << std::hex << c.p7 << " " << c.p8;
    EXPECT_EQ(k3p7.vp_offset_y, c.y) << std::hex << c.p7 << " " << c.p8;
  }
}

TEST_F(K3p7Test, ClipBlocksFormFloatsAndTheViewportSize) {
  struct value_case {
    clip_value in;
    u32 bits;
  };
  const value_case values[] = {
      {{46, 1}, 0x3F800000u},                          // 1.0
      {{46, 0xFFFF}, 0xBF800000u},                     // -1.0
      {{46, 0x8000}, 0xC7000000u},                     // -32768 (not shifted)
      {{0, 0x4000}, f32_bits(std::ldexp(1.0f, -32))},  // 16384 x 2^-46
      {{9, 0x1234}, f32_bits(std::ldexp(4660.0f, -37))},
      {{0x1FF, 3}, 0x28C00000u},  // only the low byte of e; exponent field (255 + 96 - 14) mod 256 = 81
      {{46, 0}, 0u},
  };
  for (const value_case& c : values) {
    clip_value clip[24] = {};
    clip[5] = c.in;
    clip_blocks(clip);
    EXPECT_EQ(f32_bits(k3p7.clip_data[5]), c.bits) << c.in.e << " " << c.in.m;
  }
  EXPECT_EQ(k3p7.clip_line, 0);

  // Viewport size from values 2, 10 and 23; value 10 zero leaves it.
  struct size_case {
    clip_value v2, v10, v23;
    s16 x, y;
  };
  const size_case sizes[] = {
      {{46, 4}, {46, 2}, {46, 60}, 240, 120},
      {{46, 1}, {160, 0x6000}, {46, 1}, 0, 0},         // value 10 NaN: the x86 conversion's low 16 bits
      {{46, 0xFFFF}, {46, 0xFFFE}, {45, 63}, 32, 63},  // |v2| 1, |v10| 2, |v23| 31.5
      {{46, 1}, {46, 0}, {46, 1}, 32, 63},             // value 10 zero: unchanged
      {{159, 0x8000}, {159, 0x8000}, {46, 1}, 0, 0},   // infinities
      // |v23| 60.75 x |v10| 2 = 121.5 rounds to 122; 122 x 5.5 / 2 = 335.5 to 336.
      {{45, 11}, {46, 2}, {44, 243}, 336, 122},
  };
  for (const size_case& c : sizes) {
    clip_value clip[24] = {};
    clip[2] = c.v2, clip[10] = c.v10, clip[23] = c.v23;
    clip_blocks(clip);
    EXPECT_EQ(k3p7.vp_size_y, c.y) << c.v10.m;
    EXPECT_EQ(k3p7.vp_size_x, c.x) << c.v10.m;
  }
}

TEST_F(K3p7Test, DirectQuads) {
  pio({0x4101, 0x0002, 0x4701, 0x0011, 0x4801, 0x0022, 0x4501, 0x0077});
  auto buf = [](u16 w) { ASSERT_EQ(vdl_k3p7_write(0x0CC00000u, 2, w), 1); };
  auto ctl = [](u16 w) { ASSERT_EQ(vdl_k3p7_write(0x0D00000Cu, 4, w), 1); };

  // Closed: buffer words are ignored.
  for (int k = 0; k < 40; ++k) buf(u16(k));
  EXPECT_EQ(filling().count, 0);

  // Open: the first word is lost, the next 28 make a quad.
  ASSERT_EQ(vdl_k3p7_write(0x0CC00002u, 2, 1), 1);
  buf(0xDEAD);
  for (int k = 0; k < 28; ++k) buf(u16(0x8000 + k));
  ASSERT_EQ(filling().count, 1);
  render_entry want;
  std::memset(&want, 0, sizeof want);
  want.type = 3;
  want.absolute_priority = 2;
  want.light_power = 0x11;
  want.light_ambient = 0x22;
  want.vp_size_x = 320;
  want.vp_size_y = 240;
  want.focal = 320.0f;
  for (int k = 0; k < 28; ++k) want.d.words[k] = u16(0x8000 + k);
  EXPECT_EQ(std::memcmp(&filling().entries[0], &want, sizeof want), 0);

  // Control port: 28 zero words make none; a set bit 15 in word 0 makes
  // none; otherwise a quad.
  for (int k = 0; k < 28; ++k) ctl(0);
  EXPECT_EQ(filling().count, 1);
  for (int k = 0; k < 28; ++k) ctl(k == 0 ? 0x8000 : 1);
  EXPECT_EQ(filling().count, 1);
  for (int k = 0; k < 28; ++k) ctl(u16(k + 1));
  ASSERT_EQ(filling().count, 2);
  EXPECT_EQ(filling().entries[1].d.words[0], 1);
  EXPECT_EQ(filling().entries[1].d.words[27], 28);

  // Mixing the ports never writes past the buffer: 27 buffer words leave
  // the control port's index one past the end.
  buf(0);
  for (int k = 0; k < 27; ++k) buf(u16(0x100 + k));
  ctl(0x0005);
  EXPECT_EQ(k3p7.direct_pos, 0);
  EXPECT_EQ(filling().count, 3);
  EXPECT_EQ(filling().entries[2].d.words[0], 0x100);

  // The lost first word counts for nothing: with 27 zero control words after
  // it the buffer is still empty and makes no quad.
  buf(0x1234);
  EXPECT_EQ(k3p7.direct_pos, 1);
  for (int k = 0; k < 27; ++k) ctl(0);
  EXPECT_EQ(k3p7.direct_pos, 0);
  EXPECT_EQ(filling().count, 3);
}

TEST_F(K3p7Test, DmaFeedsThePacketAssembler) {
  // A render-model packet in main RAM, big-endian words.
  const u16 words[] = {0x8003, 0x0042, 0x0000, 0x0000, 0x4101, 0x0009};
  for (u32 k = 0; k < 6; ++k) be16_store(vdl_ram + 0x1000 + 2 * k, words[k]);
  ASSERT_EQ(vdl_k3p7_write(0x0100001Cu, 4, 0xA0001000u), 1);  // the segment bits are dropped
  ASSERT_EQ(vdl_k3p7_write(0x01000020u, 4, 11), 1);           // an odd length reads the last word whole
  ASSERT_EQ(vdl_k3p7_write(0x01000024u, 4, 0), 1);            // bit 0 clear: nothing
  EXPECT_EQ(filling().count, 0);
  ASSERT_EQ(vdl_k3p7_write(0x01000024u, 4, 1), 1);
  ASSERT_EQ(filling().count, 1);
  EXPECT_EQ(filling().entries[0].m.model, 0x42);
  EXPECT_EQ(k3p7.absolute_priority, 9);

  // A zero length does nothing.
  ASSERT_EQ(vdl_k3p7_write(0x01000020u, 4, 0), 1);
  ASSERT_EQ(vdl_k3p7_write(0x01000024u, 4, 1), 1);
  EXPECT_EQ(filling().count, 1);
}

// A DMA reads at most 0x800000 words: the whole of main RAM from address 0,
// its last word included, and not one word more. Zero words are packets
// that do nothing.
TEST_F(K3p7Test, DmaReadsAtMost0x800000Words) {
  std::memset(vdl_ram, 0, VDL_RAM_SIZE);
  be16_store(vdl_ram + VDL_RAM_SIZE - 4, 0x4101);  // absolute priority 0x44, in the last two words
  be16_store(vdl_ram + VDL_RAM_SIZE - 2, 0x0044);
  ASSERT_EQ(vdl_k3p7_write(0x0100001Cu, 4, 0), 1);
  ASSERT_EQ(vdl_k3p7_write(0x01000020u, 4, VDL_RAM_SIZE + 64), 1);
  ASSERT_EQ(vdl_k3p7_write(0x01000024u, 4, 1), 1);
  EXPECT_EQ(k3p7.absolute_priority, 0x44);
  EXPECT_EQ(k3p7.pio_count, 0);
  // The packet's header alone in the last word: the DMA ends with the
  // packet waiting for its second word.
  be16_store(vdl_ram + VDL_RAM_SIZE - 4, 0);
  be16_store(vdl_ram + VDL_RAM_SIZE - 2, 0x4101);
  ASSERT_EQ(vdl_k3p7_write(0x01000024u, 4, 1), 1);
  EXPECT_EQ(k3p7.pio_count, 1);
  EXPECT_EQ(k3p7.absolute_priority, 0x44);
  std::memset(vdl_ram + VDL_RAM_SIZE - 4, 0, 4);
}

TEST_F(K3p7Test, HostileDmaStaysBounded) {
  // The largest length from near the end of RAM on, into the device
  // window: at most 0x800000 words are read, each through the memory map,
  // and the chip stays consistent.
  ASSERT_EQ(vdl_k3p7_write(0x0100001Cu, 4, 0x00FFFF00u), 1);
  ASSERT_EQ(vdl_k3p7_write(0x01000020u, 4, 0xFFFFFFFFu), 1);
  ASSERT_EQ(vdl_k3p7_write(0x01000024u, 4, 0xFFFFFFFFu), 1);
  EXPECT_GE(k3p7.pio_count, 0);
  EXPECT_LE(k3p7.pio_count, 256);
  EXPECT_LE(filling().count, s32(RENDER_MAX_ENTRIES));
  // The assembler still works afterwards.
  ASSERT_EQ(vdl_k3p7_write(0x01000060u, 4, 0), 1);
  pio({0x4101, 0x0033});
  EXPECT_EQ(k3p7.absolute_priority, 0x33);
}

TEST_F(K3p7Test, K6h9DmaFeedsAndRaisesSource5) {
  be16_store(vdl_ram + 0x2000, 0x4301);
  be16_store(vdl_ram + 0x2002, 0x0044);
  EXPECT_EQ(vdl_k6h9_write(0x10400000u, 0x80002000u), 1);
  EXPECT_EQ(vdl_k6h9_write(0x1040000Cu, 4), 1);
  EXPECT_EQ(k3p7.ty, 0x44);
  EXPECT_TRUE(vdl_irq_is(IRQ_K6H9));
  EXPECT_EQ(vdl_k6h9_write(0x10400004u, 0), 0);
}

TEST_F(K3p7Test, FullListDropsFurtherEntries) {
  for (u32 k = 0; k < RENDER_MAX_ENTRIES; ++k) pio({0x8003, u16(k + 1), 0, 0});
  ASSERT_EQ(filling().count, s32(RENDER_MAX_ENTRIES));
  EXPECT_EQ(vdl_render_dropped, 0u);
  pio({0x8003, 0x7777, 0, 0});
  stream(std::vector<u16>(44, 0));
  for (int k = 0; k < 28; ++k) ASSERT_EQ(vdl_k3p7_write(0x0D00000Cu, 2, 1), 1);
  EXPECT_EQ(filling().count, s32(RENDER_MAX_ENTRIES));
  EXPECT_EQ(filling().entries[RENDER_MAX_ENTRIES - 1].m.model, RENDER_MAX_ENTRIES);
  EXPECT_EQ(vdl_render_dropped, 3u);
}

}  // namespace
