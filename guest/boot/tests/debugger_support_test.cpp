// What the monitor does to a stopped program for a debugger: single-step
// breakpoints planted from the ROM's control-transfer table and removed
// again, the load-record list, and register access by number.
#include "guest/boot/tests/boot_test_support.h"

using namespace boot_test;
using namespace boot;

namespace {

constexpr u32 kBreak = 0x0000014Du;
constexpr u32 kPc = 0x80012340u;

// The control-transfer table: j/jal (region), jr/jalr (register),
// conditional branches (may fall through), branch-likely (after the slot).
void put_step_table() {
  const u32 entries[][3] = {
      {0x08000000u, 0xF8000000u, 0x21},  // j, jal
      {0x00000008u, 0xFC00003Eu, 0x11},  // jr, jalr
      {0x10000000u, 0xF0000000u, 0x03},  // beq, bne, blez, bgtz
      {0x50000000u, 0xF0000000u, 0x08},  // branch likely
      {0, 0, 0},
  };
  for (u32 i = 0; i < 5; ++i)
    for (u32 j = 0; j < 3; ++j) rom32(STEP_TABLE + 12 * i + 4 * j, entries[i][j]);
}

class Step : public BootTest {
 protected:
  void SetUp() override {
    BootTest::SetUp();
    put_step_table();
    fill(STEP_BREAKPOINTS, 20, 0);
    for (u32 a = 0x80000F00u; a < 0x80001100u; a += 4) poke32(a, 0x24420000u + (a & 0xFFFF));  // addiu
    for (u32 a = kPc - 0x40; a < kPc + 0x40; a += 4) poke32(a, 0x24420000u + (a & 0xFFFF));
    poke32(CONTEXT + PC_STATUS, 0x0000FF01u);
    poke8(state(MS_OPTIONS), 0x04);
  }
  u32 mask() { return peek32(STEP_BREAKPOINTS); }
  u32 slot_word(u32 n) { return peek32(STEP_BREAKPOINTS + 4 + 8 * n); }
  u32 slot_addr(u32 n) { return peek32(STEP_BREAKPOINTS + 8 + 8 * n); }
};

struct step_case {
  const char* name;
  u32 pc, word, delay_word;
  u32 want_v0, want_mask, at0, at1;
};

TEST_F(Step, PlantsBreakpointsWhereTheStepCanGo) {
  const step_case cases[] = {
      {"ordinary instruction", kPc, 0x24420001u, 0, 0, 1, kPc + 4, 0},
      {"conditional branch taken or not", 0x80001000u, 0x10400010u, 0, 0, 3, 0x80001044u, 0x80001008u},
      {"branch whose target is the fall-through", 0x80001000u, 0x10400001u, 0, 0, 1, 0x80001008u, 0},
      {"jump within the region", kPc, 0x08004000u, 0, 0, 1, 0x80010000u, 0},
      {"branch-likely resumes after its slot", kPc, 0x50400003u, 0, 0, 1, kPc + 8, 0},
      {"register jump into the boot ROM is stepped over", kPc, 0x01000008u, 0, 0, 1, kPc + 8, 0},
      {"register jump into uncached RAM stops at its target", kPc, 0x01200008u, 0, 0, 1, 0xA0100000u, 0},
      // Only the segment 0xB0000000-0xBFFFFFFF is stepped over: 0xA and 0xC are not.
      {"register jump above the boot ROM's segment stops at its target", kPc, 0x01400008u, 0, 0, 1, 0xC0100000u, 0},
      {"jump in the delay slot", kPc, 0x10400010u, 0x08004000u, 0xFFFFFFFFu, 0, 0, 0},
      {"branch to itself", kPc, 0x1000FFFFu, 0, 0xFFFFFFFFu, 0, 0, 0},
  };
  for (const step_case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    poke32(c.pc, c.word);
    if (c.delay_word) poke32(c.pc + 4, c.delay_word);
    poke32(CONTEXT + PC_EPC, c.pc);
    poke32(CONTEXT + pc_slot(g::T0) + 4, 0xBFC01000u);  // jr t0
    poke32(CONTEXT + pc_slot(g::T1) + 4, 0xA0100000u);  // jr t1
    poke32(CONTEXT + pc_slot(g::T2) + 4, 0xC0100000u);  // jr t2
    const u32 old0 = c.at0 ? peek32(c.at0) : 0, old1 = c.at1 ? peek32(c.at1) : 0;
    ASSERT_TRUE(call(STEP_PLANT, STEP_BREAKPOINTS, CONTEXT));
    EXPECT_EQ(v0(), c.want_v0);
    EXPECT_EQ(mask(), c.want_mask);
    EXPECT_EQ(state8(MS_OPTIONS), c.want_v0 == 0 ? 0x05u : 0x04u);
    if (c.at0) {
      EXPECT_EQ(slot_addr(0), c.at0);
      EXPECT_EQ(slot_word(0), old0);
      EXPECT_EQ(peek32(c.at0), kBreak);
    }
    if (c.at1) {
      EXPECT_EQ(slot_addr(1), c.at1);
      EXPECT_EQ(slot_word(1), old1);
      EXPECT_EQ(peek32(c.at1), kBreak);
    }
    if (c.want_v0 != 0) {
      EXPECT_EQ(peek32(c.pc + 4), c.delay_word ? c.delay_word : 0x24420000u + ((c.pc + 4) & 0xFFFF));
      EXPECT_EQ(peek32(c.pc + 8), 0x24420000u + ((c.pc + 8) & 0xFFFF));
    }
  }
}

TEST_F(Step, ErlSelectsErrorEpcAndEachPlantTouchesItsCacheLines) {
  std::vector<std::pair<u32, u32>> ops;
  static std::vector<std::pair<u32, u32>>* watch;
  watch = &ops;
  cache_watch = [](u32 op, u32 addr) { watch->push_back({op, addr}); };
  poke32(CONTEXT + PC_STATUS, 0x0000FF04u);
  poke32(CONTEXT + PC_EPC, 0x80001000u);
  poke32(CONTEXT + PC_ERROREPC, kPc);
  ASSERT_TRUE(call(STEP_PLANT, STEP_BREAKPOINTS, CONTEXT));
  EXPECT_EQ(slot_addr(0), kPc + 4);
  const std::vector<std::pair<u32, u32>> want = {{0x10, kPc}, {0x15, kPc}};
  EXPECT_EQ(ops, want);
}

TEST_F(Step, RemovalRestoresWordsThatStillHoldTheBreak) {
  poke32(0x80001000u, 0x10400010u);
  poke32(CONTEXT + PC_EPC, 0x80001000u);
  const u32 old_target = peek32(0x80001044u), old_next = peek32(0x80001008u);
  ASSERT_TRUE(call(STEP_PLANT, STEP_BREAKPOINTS, CONTEXT));
  ASSERT_EQ(mask(), 3u);
  poke32(0x80001008u, 0x24420010u);  // the program overwrote slot 1 (low bits not 0xD)
  ASSERT_TRUE(call(STEP_REMOVE, STEP_BREAKPOINTS));
  EXPECT_EQ(mask(), 0u);
  EXPECT_EQ(peek32(0x80001044u), old_target);
  EXPECT_EQ(peek32(0x80001008u), 0x24420010u);
  EXPECT_NE(old_next, 0x24420010u);
  EXPECT_EQ(state8(MS_OPTIONS), 0x04u);
  // Removal with nothing planted only clears the option bit.
  poke8(state(MS_OPTIONS), 0x05);
  ASSERT_TRUE(call(STEP_REMOVE, STEP_BREAKPOINTS));
  EXPECT_EQ(state8(MS_OPTIONS), 0x04u);
}

// The decoder's target for each kind of entry: a register's low word (r0
// reads as 0 whatever lies before the record), the 256 MB region of the
// instruction's own address (here the boot ROM's, 0xB), a branch backwards
// from the delay slot, 0 for an entry that names no target, and nothing
// stored when no entry matches.
TEST_F(Step, DecoderStoresTheTargetOfEachKind) {
  constexpr u32 kResult = 0x80300000u;
  poke32(CONTEXT - 4, 0x80044440u);  // where a slot of r0 would lie
  poke32(CONTEXT + pc_slot(g::T1), 0x12345678u);
  poke32(CONTEXT + pc_slot(g::T1) + 4, 0x80045670u);
  struct decode_case {
    const char* name;
    u32 at, word, flags, target;
  };
  const decode_case cases[] = {
      {"jr r0", kPc, 0x00000008u, 0x11, 0},
      {"jalr t1", kPc, 0x01200009u, 0x11, 0x80045670u},
      {"j in the boot ROM", 0xBFC01000u, 0x0BF00500u, 0x21, 0xBFC01400u},
      {"branch backwards", 0x80001000u, 0x1440FFF0u, 0x03, 0x80000FC4u},
      {"branch likely", kPc, 0x50400003u, 0x08, 0},
  };
  for (const decode_case& c : cases) {
    SCOPED_TRACE(c.name);
    if ((c.at >> 28) == 0xBu) {
      rom32(c.at, c.word);
    } else {
      poke32(c.at, c.word);
    }
    poke32(kResult, 0xEEEEEEEEu);
    ASSERT_TRUE(call(STEP_DECODE, CONTEXT, c.at, kResult));
    EXPECT_EQ(v0(), c.flags);
    EXPECT_EQ(peek32(kResult), c.target);
  }
  poke32(kResult, 0xEEEEEEEEu);
  ASSERT_TRUE(call(STEP_DECODE, CONTEXT, kPc + 4, kResult));  // addiu
  EXPECT_EQ(v0(), 0u);
  EXPECT_EQ(peek32(kResult), 0xEEEEEEEEu);
}

TEST_F(Step, DecoderWithAnEmptyTableKnowsNothing) {
  rom32(STEP_TABLE + 4, 0);
  poke32(0x80300000u, 0xEEEEEEEEu);
  ASSERT_TRUE(call(STEP_DECODE, CONTEXT, 0x80001000u, 0x80300000u));
  EXPECT_EQ(v0(), 0u);
  EXPECT_EQ(peek32(0x80300000u), 0xEEEEEEEEu);
}

// ---- the load-record list ----------------------------------------------------------

constexpr u32 kList = 0x80300000u;

class LoadRecords : public BootTest {
 protected:
  void SetUp() override {
    BootTest::SetUp();
    put_monitor_tables();
    poke32(state(MS_DESCRIPTOR), DESCRIPTOR);
    put_ranges({{0x80000000u, 0x802FFFFFu, 3, 0xF}, {0x80310000u, 0x8031FFFFu, 2, 0xF}});
    const u32 handlers[5] = {0xBFC023A4u, 0xBFC023D4u, 0xBFC0241Cu, 0xBFC02444u, 0xBFC02470u};
    for (u32 t = 0; t < 13; ++t) rom32(LOAD_TABLE + 4 * t, handlers[t < 5 ? t : 4]);
    stub(CACHE_SYNC, [](u32) { g::r(g::V0, 0); });
    stub(ELF_LOADER, [](u32) { g::r(g::V0, 0x55); });
    poke32(JUMP_BUFFER + JB_STATUS, 0x0000FF00u);
  }
  void put(u32 i, u32 type, u32 p1, u32 p2) {
    poke32(kList + 12 * i, type);
    poke32(kList + 12 * i + 4, p1);
    poke32(kList + 12 * i + 8, p2);
  }
  std::vector<u32> sync_flags() {
    std::vector<u32> v;
    for (const auto& c : calls())
      if (c.addr == CACHE_SYNC) v.push_back(c.a[0]);
    return v;
  }
};

TEST_F(LoadRecords, AnEmptyListOnlySynchronisesTheCaches) {
  ASSERT_TRUE(call(LOAD_RECORDS, kList, 0));
  EXPECT_EQ(v0(), 0u);
  EXPECT_EQ(sync_flags(), (std::vector<u32>{0xC1, 0x41}));
}

TEST_F(LoadRecords, AnElfRecordHandsTheWholeJobToTheLoader) {
  fill(0x80200000u, 0x10, 0xEE);
  put(0, 0, 0x80200000u, 0x8020000Fu);
  put(1, 13, 0x80100000u, 0);
  put(2, 2, 0x80010000u, 0);
  ASSERT_TRUE(call(LOAD_RECORDS, kList, 3));
  EXPECT_EQ(v0(), 0x55u);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{CACHE_SYNC, ELF_LOADER}));
  EXPECT_EQ(calls()[1].a[0], 0x80100000u);
  EXPECT_EQ(peek8(0x80200000u), 0xEEu);  // the first record was not executed

  // Without a file address the list ends with 0 and nothing is loaded.
  SetUp();
  put(0, 13, 0, 0);
  ASSERT_TRUE(call(LOAD_RECORDS, kList, 1));
  EXPECT_EQ(v0(), 0u);
  EXPECT_EQ(called_addrs(), std::vector<u32>{CACHE_SYNC});

  // A second parameter runs the RAM trampoline first, with 0x100 shifted
  // left by the port record's byte at +7 (5 here: 0x2000), with or without
  // a file to load after it.
  for (const u32 file : {0x80100000u, 0u}) {
    SCOPED_TRACE(file);
    SetUp();
    stub(0xBFC00B00u);
    put(0, 13, file, 1);
    ASSERT_TRUE(call(LOAD_RECORDS, kList, 1));
    EXPECT_EQ(v0(), file ? 0x55u : 0u);
    const std::vector<u32> want =
        file ? std::vector<u32>{CACHE_SYNC, 0xBFC00B00u, ELF_LOADER} : std::vector<u32>{CACHE_SYNC, 0xBFC00B00u};
    ASSERT_EQ(called_addrs(), want);
    EXPECT_EQ(calls()[1].a[0], 0x2000u);
  }
}

TEST_F(LoadRecords, AnInvalidTypeRefusesTheListBeforeAnythingRuns) {
  fill(0x80200000u, 0x10, 0xEE);
  put(0, 0, 0x80200000u, 0x8020000Fu);
  put(1, 14, 0, 0);
  ASSERT_TRUE(call(LOAD_RECORDS, kList, 2));
  EXPECT_EQ(v0(), 0xFFFFFFFFu);
  EXPECT_EQ(peek8(0x80200000u), 0xEEu);
}

TEST_F(LoadRecords, RecordsClearSetGpAndTheEntryThroughTheJumpTable) {
  fill(0x802000F0u, 0x120, 0xEE);
  poke32(0x80250000u, 0x80123456u);
  poke8(state(MS_FLAGS), 0x01);
  put(0, 0, 0x80200100u, 0x802001FFu);  // 256 bytes cleared
  put(1, 1, 0, 0x80250003u);            // gp from the word ending at P2
  put(2, 3, 0x80020000u, 0);            // 64-bit entry
  put(3, 4, 0, 0);                      // nothing
  put(4, 2, 0x80010000u, 0);            // 32-bit entry: the later one wins
  ASSERT_TRUE(call(LOAD_RECORDS, kList, 5));
  EXPECT_EQ(v0(), 0u);
  for (u32 a = 0x80200100u; a < 0x80200200u; ++a) ASSERT_EQ(peek8(a), 0u) << std::hex << a;
  EXPECT_EQ(peek8(0x802000FFu), 0xEEu);
  EXPECT_EQ(peek8(0x80200200u), 0xEEu);
  EXPECT_EQ(g::rd64(CONTEXT + pc_slot(g::GP)), 0xFFFFFFFF80123456ull);
  EXPECT_EQ(peek32(CONTEXT + PC_EPC), 0x80010000u);
  EXPECT_EQ(peek32(CONTEXT + PC_COUNT), 0u);
  EXPECT_EQ(peek32(CONTEXT + PC_COMPARE), 100000u);
  EXPECT_EQ(peek32(CONTEXT + PC_STATUS), 0x0000FF01u);
  EXPECT_EQ(state8(MS_FLAGS), 0x01u);  // bit 7 by the last entry record
  EXPECT_EQ(sync_flags(), (std::vector<u32>{0xC1, 0x41}));
}

// A gp word the range table does not let the checked read take gives 0; a
// clear outside the writable ranges stops unreported and the list goes on.
TEST_F(LoadRecords, UnreadableGpIsZeroAndABlockedClearIsNotReported) {
  g::wr64(CONTEXT + pc_slot(g::GP), 0x1111111122222222ull);
  poke32(0x80310000u, 0x80123456u);  // a write-only range
  put(0, 1, 0, 0x80310003u);
  put(1, 0, 0x80400000u, 0x804000FFu);  // in no range
  put(2, 3, 0x80020000u, 0);
  ASSERT_TRUE(call(LOAD_RECORDS, kList, 3));
  EXPECT_EQ(v0(), 0u);
  EXPECT_EQ(g::rd64(CONTEXT + pc_slot(g::GP)), 0u);
  EXPECT_EQ(state8(MS_FLAGS), 0x80u);
  EXPECT_EQ(peek32(CONTEXT + PC_EPC), 0x80020000u);
}

// The gp word is taken only when all four of its bytes could be read: a word
// that ends on the last byte of a readable range is the gp (a positive one
// here, so the high word is 0), one that runs a byte past it gives 0.
TEST_F(LoadRecords, GpWordReadInPartIsZero) {
  poke32(0x802FFFFCu, 0x12345678u);
  struct gp_case {
    u32 p2;
    u64 gp;
  };
  for (const gp_case c : {gp_case{0x802FFFFFu, 0x12345678ull}, {0x80300000u, 0}}) {
    SCOPED_TRACE(c.p2);
    g::wr64(CONTEXT + pc_slot(g::GP), 0x1111111122222222ull);
    put(0, 1, 0, c.p2);
    ASSERT_TRUE(call(LOAD_RECORDS, kList, 1));
    EXPECT_EQ(v0(), 0u);
    EXPECT_EQ(g::rd64(CONTEXT + pc_slot(g::GP)), c.gp);
  }
}

// ---- registers by number -----------------------------------------------------------

class Registers : public BootTest {};

TEST_F(Registers, ReadGivesTheSlotMostSignificantByteFirst) {
  for (u32 i = 0; i < PC_SIZE; ++i) poke8(CONTEXT + i, u8(i * 3 + 1));
  g::wr64(CONTEXT + pc_slot(g::GP), 0x00000000802C7820ull);
  struct read_case {
    u32 n, slot, size;
  };
  const read_case cases[] = {
      {0, 0x803F0038u, 8},   // r1, not the zero register
      {27, 0x803F0110u, 8},  // gp
      {31, 0x803F0130u, 8},  // HI
      {32, 0x803F0138u, 8},  // LO
      {33, 0x803F0140u, 4},  // coprocessor-0 register 0
      {42, 0x803F0164u, 4},  // EPC
      {52, 0x803F018Cu, 4},  // FCSR
      {85, 0x803F0210u, 4},  // f31
  };
  constexpr u32 kBuf = 0x80300001u;  // not aligned
  for (const read_case& c : cases) {
    SCOPED_TRACE(c.n);
    fill(kBuf - 1, 10, 0xEE);
    ASSERT_TRUE(call(REG_READ, c.n, kBuf));
    EXPECT_EQ(v0(), 0u);
    for (u32 i = 0; i < c.size; ++i) EXPECT_EQ(peek8(kBuf + i), peek8(c.slot + i));
    EXPECT_EQ(peek8(kBuf + c.size), 0xEEu);
  }
  const u8 gp[8] = {0, 0, 0, 0, 0x80, 0x2C, 0x78, 0x20};
  ASSERT_TRUE(call(REG_READ, 27, kBuf));
  for (u32 i = 0; i < 8; ++i) EXPECT_EQ(peek8(kBuf + i), gp[i]);
  for (const u32 n : {86u, 0xFFFFFFFFu}) {
    fill(kBuf, 8, 0xEE);
    ASSERT_TRUE(call(REG_READ, n, kBuf));
    EXPECT_EQ(v0(), 0xFFFFFFFFu);
    EXPECT_EQ(peek32(kBuf), 0xEEEEEEEEu);
  }
}

// Each write changes its own slot and nothing beside it: LO (32) is the
// last doubleword, 33 the first word, 85 the last register.
TEST_F(Registers, WriteStoresTheBytesIntoTheSlot) {
  constexpr u32 kBuf = 0x80300003u;
  poke_bytes(kBuf, {1, 2, 3, 4, 5, 6, 7, 8});
  struct write_case {
    u32 n, slot, size;
  };
  const write_case cases[] = {
      {31, 0x803F0130u, 8},  // HI
      {32, 0x803F0138u, 8},  // LO
      {33, 0x803F0140u, 4},  // coprocessor-0 register 0
      {42, 0x803F0164u, 4},  // EPC
      {85, 0x803F0210u, 4},  // f31
  };
  for (const write_case& c : cases) {
    SCOPED_TRACE(c.n);
    fill(CONTEXT, PC_SIZE, 0xEE);
    ASSERT_TRUE(call(REG_WRITE, c.n, kBuf));
    EXPECT_EQ(v0(), 0u);
    for (u32 a = CONTEXT; a < CONTEXT + PC_SIZE; ++a) {
      const bool in = a >= c.slot && a < c.slot + c.size;
      ASSERT_EQ(peek8(a), in ? 1 + (a - c.slot) : 0xEEu) << std::hex << a;
    }
  }
  fill(CONTEXT, PC_SIZE, 0xEE);
  ASSERT_TRUE(call(REG_WRITE, 86, kBuf));
  EXPECT_EQ(v0(), 0xFFFFFFFFu);
  for (u32 i = 0; i < PC_SIZE; i += 4) ASSERT_EQ(peek32(CONTEXT + i), 0xEEEEEEEEu);
}

}  // namespace
