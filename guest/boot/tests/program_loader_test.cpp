// The ELF loader (header checks, segment copy and zero fill through the
// range-checked transfers, the prepared context) and the load-and-go service
// with its request bits.
#include "guest/boot/tests/boot_test_support.h"

using namespace boot_test;
using namespace boot;

namespace {

class Loader : public BootTest {
 protected:
  void SetUp() override {
    BootTest::SetUp();
    put_monitor_tables();
    put_ranges({{0x80000000u, 0x803EFFFFu, 3, 0xF}, {0xBFC00000u, 0xBFFFFFFFu, 1, 0x7}});
    poke32(state(MS_DESCRIPTOR), DESCRIPTOR);
    poke32(JUMP_BUFFER + JB_STATUS, 0xF4418000u);
    stub(CACHE_SYNC);
    fill(0x80100000u, 0x400, 0xA5);
  }
  bool load(const elf_spec& image) {
    put_elf(image);
    return call(ELF_LOADER, IMAGE);
  }
  u32 ctx(u32 off) { return peek32(CONTEXT + off); }
};

elf_spec one(u32 type, u32 filesz, u32 memsz) {
  elf_spec s;
  s.entry = 0x80100040u;
  s.segments = {{type, 0x100, 0x80100000u, filesz, memsz}};
  return s;
}

struct header_case {
  const char* name;
  void (*change)(elf_spec&);
};

TEST_F(Loader, RefusedHeadersChangeNothing) {
  const header_case cases[] = {
      {"magic", [](elf_spec& s) { s.magic = 0x7F454C45u; }},
      {"e_machine 0", [](elf_spec& s) { s.machine = 0; }},
      // Only 8 and 10 pass: the values between and beside them do not.
      {"e_machine 7", [](elf_spec& s) { s.machine = 7; }},
      {"e_machine 9", [](elf_spec& s) { s.machine = 9; }},
      {"e_machine 11", [](elf_spec& s) { s.machine = 11; }},
      {"64-bit class", [](elf_spec& s) { s.cls = 2; }},
      {"little-endian", [](elf_spec& s) { s.data = 1; }},
      {"e_phentsize 33", [](elf_spec& s) { s.phentsize = 33; }},
      {"e_phentsize 31", [](elf_spec& s) { s.phentsize = 31; }},
      {"e_phnum 0", [](elf_spec& s) { s.phnum = 0; }},
      {"e_shentsize 0", [](elf_spec& s) { s.shentsize = 0; }},
      {"e_shentsize 41", [](elf_spec& s) { s.shentsize = 41; }},
  };
  for (const header_case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    elf_spec image = one(1, 0x20, 0x20);
    c.change(image);
    const u32 sp = g::r(g::SP);
    ASSERT_TRUE(load(image));
    EXPECT_EQ(v0(), 0xFFFFFFFFu);
    EXPECT_TRUE(calls().empty());  // not even the cache synchronisation
    EXPECT_EQ(peek32(0x80100000u), 0xA5A5A5A5u);
    EXPECT_EQ(ctx(PC_EPC), 0u);
    EXPECT_EQ(state8(MS_OPTIONS), 0u);
    EXPECT_EQ(g::r(g::SP), sp);
  }
}

struct segment_case {
  const char* name;
  elf_spec image;
  u32 copied, zeroed;  // bytes at 0x80100000: image bytes, then zeros
};

TEST_F(Loader, SegmentsAreCopiedAndTheirTailsZeroed) {
  elf_spec version0 = one(1, 0x10, 0x30);
  version0.version = 0;
  elf_spec machine10 = one(1, 0x10, 0x30);
  machine10.machine = 10;
  const segment_case cases[] = {
      {"PT_LOAD with a tail", one(1, 0x10, 0x30), 0x10, 0x20},
      {"odd byte count", one(1, 0x13, 0x31), 0x13, 0x1E},
      {"any version byte", version0, 0x10, 0x20},
      {"e_machine 10", machine10, 0x10, 0x20},
      {"PT_INTERP loads", one(3, 0x10, 0x10), 0x10, 0},
      {"PT_DYNAMIC is skipped", one(2, 0x10, 0x30), 0, 0},
      {"type 4 is skipped", one(4, 0x10, 0x30), 0, 0},
      {"type 6 is skipped", one(6, 0x10, 0x30), 0, 0},
      {"type 0x70000000 is skipped", one(0x70000000u, 0x10, 0x30), 0, 0},
      {"no file part: not even zeroed", one(1, 0, 0x100), 0, 0},
      {"file part beyond the memory size", one(1, 0x40, 0x10), 0x40, 0},
      {"no memory size", one(1, 0x40, 0), 0x40, 0},
  };
  for (const segment_case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ASSERT_TRUE(load(c.image));
    EXPECT_EQ(v0(), 0u);
    for (u32 i = 0; i < 0x200; ++i) {
      const u8 want = i < c.copied ? image_byte(0x100 + i) : i < c.copied + c.zeroed ? 0 : 0xA5;
      ASSERT_EQ(peek8(0x80100000u + i), want) << i;
    }
  }
}

// The zero fill runs only while the file part is shorter than the memory
// size: one byte short gets a fill of one byte after the file part (widths 7
// on the stack), equal sizes get none.
TEST_F(Loader, TheZeroFillRunsOnlyForAShorterFilePart) {
  struct fill_case {
    u32 filesz, memsz;
    int fills;
  };
  for (const fill_case c : {fill_case{0x10, 0x11, 1}, {0x10, 0x10, 0}, {0x11, 0x10, 0}}) {
    SCOPED_TRACE(testing::Message() << std::hex << c.filesz << " " << c.memsz);
    SetUp();
    static u32 widths;
    stub(CHECKED_FILL, [](u32) {
      widths = g::rd32(g::r(g::SP) + 16);
      g::r(g::V0, g::r(g::A1));
    });
    ASSERT_TRUE(load(one(1, c.filesz, c.memsz)));
    EXPECT_EQ(v0(), 0u);
    const auto fills = calls_of(CHECKED_FILL);
    ASSERT_EQ(int(fills.size()), c.fills);
    if (c.fills == 1) {
      EXPECT_EQ(fills[0].a[0], 0x80100010u);
      EXPECT_EQ(fills[0].a[1], 1u);
      EXPECT_EQ(fills[0].a[2], 0u);
      EXPECT_EQ(fills[0].a[3], 0u);
      EXPECT_EQ(widths, 7u);
    }
  }
}

TEST_F(Loader, ContextIsPreparedForTheEntry) {
  elf_spec image = one(1, 0x10, 0x10);
  image.entry = 0x80000380u;
  image.flags = 0x20000000u;
  poke8(state(MS_FLAGS), 0x01);
  poke8(state(MS_OPTIONS), 0x02);
  fill(CONTEXT, PC_SIZE, 0xEE);
  ASSERT_TRUE(load(image));
  EXPECT_EQ(v0(), 0u);
  EXPECT_EQ(ctx(PC_COUNT), 0u);
  EXPECT_EQ(ctx(PC_COMPARE), 10000u);
  EXPECT_EQ(ctx(PC_EPC), 0x80000380u);
  EXPECT_EQ(ctx(PC_STATUS), 0xF4418001u);
  EXPECT_EQ(ctx(0x08), 0xEEEEEEEEu);  // register slots are not touched
  EXPECT_EQ(ctx(PC_ERROREPC), 0xEEEEEEEEu);
  EXPECT_EQ(state8(MS_FLAGS), 0x81u);
  EXPECT_EQ(state8(MS_OPTIONS), 0x06u);
  ASSERT_EQ(calls().size(), 2u);
  EXPECT_EQ(calls()[0].a[0], 0xC1u);  // both caches before the copy
  EXPECT_EQ(calls()[1].a[0], 0x41u);  // the data cache after it
  EXPECT_EQ(calls()[1].a[1], 0u);

  image.flags = 0x10000000u;
  ASSERT_TRUE(load(image));
  EXPECT_EQ(state8(MS_FLAGS), 0x01u);
}

// The section scan stores the word at e_shoff + 20 into the context's f6
// slot for every SHT_MIPS_REGINFO header.
TEST_F(Loader, RegisterInfoSectionStoresOneWord) {
  elf_spec image = one(1, 0x10, 0x10);
  image.shoff = 0x800;
  image.shnum = 3;
  put_elf(image);
  rom32(0xBFC20800u + 20, 0x12345678u);  // sh_size of section 0
  rom32(0xBFC20800u + 40 * 2 + 4, 0x70000006u);
  rom32(0xBFC20800u + 40 * 2 + 20, 0x0BADF00Du);
  poke32(0x803F01ACu, 0xEEEEEEEEu);
  ASSERT_TRUE(call(ELF_LOADER, IMAGE));
  EXPECT_EQ(peek32(0x803F01ACu), 0x12345678u);

  rom32(0xBFC20800u + 40 * 2 + 4, 0x70000005u);
  poke32(0x803F01ACu, 0xEEEEEEEEu);
  ASSERT_TRUE(call(ELF_LOADER, IMAGE));
  EXPECT_EQ(peek32(0x803F01ACu), 0xEEEEEEEEu);
}

// A segment whose checked copy or fill comes back short fails the load at
// once: earlier segments stay, the context and the flags are untouched.
TEST_F(Loader, ShortTransferFailsTheLoadAtThatSegment) {
  struct short_case {
    const char* name;
    segment second;
  };
  const short_case cases[] = {
      {"copy into a read-only range", {1, 0x200, 0xBFC30000u, 0x10, 0x10}},
      {"copy past the writable range", {1, 0x200, 0x803EFFF8u, 0x10, 0x10}},
      {"fill past the writable range", {1, 0x200, 0x803EFFF0u, 0x8, 0x20}},
  };
  for (const short_case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    elf_spec image = one(1, 0x10, 0x10);
    image.segments.push_back(c.second);
    image.segments.push_back({1, 0x300, 0x80100100u, 0x10, 0x10});
    ASSERT_TRUE(load(image));
    EXPECT_EQ(v0(), 0xFFFFFFFFu);
    EXPECT_EQ(peek8(0x80100000u), image_byte(0x100));
    EXPECT_EQ(peek8(0x80100100u), 0xA5u);  // the segment after it is not loaded
    EXPECT_EQ(ctx(PC_EPC), 0u);
    EXPECT_EQ(state8(MS_OPTIONS), 0u);
    EXPECT_EQ(calls().size(), 1u);  // no synchronisation after the copy
  }
}

class Service : public Loader {
 protected:
  void SetUp() override {
    Loader::SetUp();
    put_elf(one(1, 0x10, 0x10));
    for (const u32 r : {STEP_REMOVE, STEP_PLANT, RESUME}) stub(r);
  }
  std::vector<u32> routines_called() {
    std::vector<u32> v;
    for (u32 a : called_addrs())
      if (a != CACHE_SYNC) v.push_back(a);
    return v;
  }
};

TEST_F(Service, FirstCallLoadsTheProgramOnceAndAFailureIsPassedOn) {
  ASSERT_TRUE(call(0xBFC01E28u, 0, 0));
  EXPECT_EQ(v0(), 0u);
  EXPECT_EQ(state8(MS_OPTIONS), 0x04u);
  EXPECT_EQ(peek8(0x80100000u), image_byte(0x100));
  // A second call does not look at the image again.
  std::memset(vdl_boot + kImage, 0, 4);
  poke8(0x80100000u, 0);
  ASSERT_TRUE(call(0xBFC01E28u, 1, 0));
  EXPECT_EQ(v0(), 0u);
  EXPECT_EQ(peek8(0x80100000u), 0u);
  EXPECT_EQ(state8(MS_OPTIONS), 0x06u);

  // A refused image: -1, and the options byte keeps its bits.
  poke8(state(MS_OPTIONS), 0x02);
  ASSERT_TRUE(call(0xBFC01E28u, 0x0, 0));
  EXPECT_EQ(v0(), 0xFFFFFFFFu);
  EXPECT_EQ(state8(MS_OPTIONS), 0x02u);
}

struct request_case {
  const char* name;
  u32 request, addr;
  u8 options_before;
  u32 status;
  std::vector<u32> routines;
  u8 options_after;
  u32 epc, errorepc;
};

TEST_F(Service, RequestBitsActInTheirOrder) {
  const request_case cases[] = {
      {"remove breakpoints wins", 0xF, 0x80000380u, 0x06, 0, {STEP_REMOVE}, 0x04, 0, 0},
      {"resume wins over the address", 0x6, 0x80000380u, 0x04, 0, {RESUME}, 0x04, 0, 0},
      {"step: breakpoints first", 0x5, 0, 0x06, 0, {STEP_PLANT, RESUME}, 0x04, 0, 0},
      {"resume address", 0x2, 0x80000380u, 0x04, 0, {}, 0x04, 0x80000380u, 0},
      {"resume address under ERL", 0x3, 0x80000380u, 0x04, 0x4, {}, 0x06, 0, 0x80000380u},
      {"step request kept", 0x1, 0, 0x04, 0, {}, 0x06, 0, 0},
      {"no request clears it", 0x0, 0, 0x06, 0, {}, 0x04, 0, 0},
  };
  for (const request_case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    poke8(state(MS_OPTIONS), c.options_before);
    poke32(CONTEXT + PC_STATUS, c.status);
    ASSERT_TRUE(call(0xBFC01E28u, c.request, c.addr));
    EXPECT_EQ(v0(), 0u);
    EXPECT_EQ(routines_called(), c.routines);
    EXPECT_EQ(state8(MS_OPTIONS), c.options_after);
    EXPECT_EQ(ctx(PC_EPC), c.epc);
    EXPECT_EQ(ctx(PC_ERROREPC), c.errorepc);
    for (const auto& r : calls()) {
      if (r.addr == STEP_REMOVE || r.addr == STEP_PLANT) {
        EXPECT_EQ(r.a[0], STEP_BREAKPOINTS);
      }
      if (r.addr == STEP_PLANT) {
        EXPECT_EQ(r.a[1], CONTEXT);
      }
    }
  }
}

}  // namespace
