// Loading and starting the game program: the ELF loader copies every loadable
// segment of the program image in the boot ROM into its place through the
// range-checked transfers, zero-fills the rest of each segment and prepares
// the program_context; the load-and-go service (the monitor's run-mode
// routine) loads once per power-on and then resumes, aims or steps the
// program by its request bits.
#include "guest/boot/boot_support.h"

using namespace boot;

namespace {

// ELF32 header fields.
enum : u32 {
  E_ENTRY = 24,
  E_PHOFF = 28,
  E_SHOFF = 32,
  E_FLAGS = 36,
  E_PHNUM = 44,
  E_SHNUM = 48,
};
// Program header fields.
enum : u32 { P_TYPE = 0, P_OFFSET = 4, P_VADDR = 8, P_FILESZ = 16, P_MEMSZ = 20 };

enum : u32 { SHT_MIPS_REGINFO = 0x70000006u, CONTEXT_F6 = 0x803F01ACu };

}  // namespace

// ELF loader, a0 = image: v0 = 0 when the program is loaded and its context
// prepared, -1 when the header is refused or a segment comes back short.
// 155 words: the split between the steps is an estimate (only the range is
// given): the frame and the header's checks (26), the refusal (2: v0 and
// the branch to the release), the first synchronisation (5: its arguments
// and pair), the segment loop's set-up (3) and a segment's pass (36: the
// header and its type's test 6, the size's test 2, the copy 10 with its
// arguments, pair and result's test, the zero part's tests 4, the fill 10
// likewise, the index's step and the branch back 4), the section scan's
// set-up (4) and pass (9: the type's test and step 6, the store 3), the
// context (16), the second synchronisation (5), the options, v0 and the
// frame's release (14, of them the release 8 that the refusal shares) and
// the return's pair. The steps outside the two loops (their argument moves
// besides) hold the 33 words of the range beyond these in proportion to
// their estimates (the second terms below), and the addresses follow from
// the estimates in the order the steps lie.
GUEST_ROUTINE(BFC02014, BFC0227C) {
  constexpr int kChecks = 26 + 13, kRefusal = 2 + 1, kSetUp = 3 + 2, kScanSetUp = 4 + 2, kContext = 16 + 8;
  constexpr int kOptions = 6 + 3, kRelease = 8 + 4;
  constexpr int kSync = 3 + 2, kHead = 6, kSize = 2, kCopy = 6 + 2 + 2, kZero = 4, kFill = 6 + 2 + 2;
  constexpr int kTail = 4, kPass = kHead + kSize + kCopy + kZero + kFill + kTail, kScanPass = 6 + 3;
  constexpr int kAfterLoop = kScanSetUp + kScanPass + kContext + kSync + kOptions;
  static_assert(kChecks + kRefusal + kSync + kSetUp + kPass + kAfterLoop + kRelease + 2 == 155, "the range");
  g::pc(0xBFC02014u);
  const u32 ra = g::r(g::RA);
  g::frame fr(72);
  const u32 img = g::r(g::A0);
  const bool ok = elf_header_ok(img);
  g::charge(kChecks);
  // The refusal: v0 and the frame's release, the rest of the routine left
  // out (`rest` words).
  auto refuse = [&](int rest) {
    gx::skips(rest);
    g::r(g::V0, 0xFFFFFFFFu);
    fr.pop();
    g::charge(kRefusal + kRelease);
    ret_from(ra);
  };
  if (!ok) return refuse(kSync + kSetUp + kPass + kAfterLoop);
  g::r(g::A0, 0xC1);  // both caches, whole
  g::r(g::A1, 0);
  g::r(g::A2, 0);
  g::charge(3);
  if (!g::call(CACHE_SYNC, 0xBFC020C8u)) return;

  const u32 phoff = g::rd32(img + E_PHOFF);
  g::charge(kSetUp);
  // e_phnum is read again on every pass.
  if (g::rd16(img + E_PHNUM) == 0) gx::skips(kPass);  // the loop not entered
  for (u32 i = 0; i < g::rd16(img + E_PHNUM); ++i) {
    // The pass's end: the index's step and the test against e_phnum.
    auto next = [&]() { gx::pass_end(i + 1 < g::rd16(img + E_PHNUM), kTail, kPass); };
    g::pc(0xBFC020E4u);
    const u32 h = img + phoff + 32 * i;
    g::charge(kHead);
    if ((g::rd32(h + P_TYPE) & 1u) == 0) {       // every odd type is loaded
      gx::skips(kSize + kCopy + kZero + kFill);  // the segment's steps
      next();
      continue;
    }
    const u32 filesz = g::rd32(h + P_FILESZ);
    g::charge(kSize);
    if (filesz == 0) {
      gx::skips(kCopy + kZero + kFill);  // the segment's copy and fill
      next();
      continue;
    }
    const u32 vaddr = g::rd32(h + P_VADDR);
    g::r(g::A0, vaddr);
    g::r(g::A1, img + g::rd32(h + P_OFFSET));
    g::r(g::A2, filesz);
    g::r(g::A3, 7);
    g::charge(6);
    if (!g::call(CHECKED_WRITE, 0xBFC0211Cu)) return;
    g::charge(2);
    if (g::r(g::V0) != filesz) return refuse(kZero + kFill + kTail + kAfterLoop);
    const u32 memsz = g::rd32(h + P_MEMSZ);
    g::charge(kZero);
    if (memsz != 0 && filesz < memsz) {
      const u32 rest = memsz - filesz;
      g::wr32(g::r(g::SP) + 16, 7);  // allowed widths, the fifth argument
      g::r(g::A0, vaddr + filesz);
      g::r(g::A1, rest);
      g::r(g::A2, 0);
      g::r(g::A3, 0);
      g::charge(6);
      if (!g::call(CHECKED_FILL, 0xBFC02154u)) return;
      g::charge(2);
      if (g::r(g::V0) != rest) return refuse(kTail + kAfterLoop);
    } else {
      gx::skips(kFill);  // the fill
    }
    next();
  }

  // Section scan: for every SHT_MIPS_REGINFO header it stores the word at
  // e_shoff + 20 into the f6 slot of the context, as the ROM's code does.
  g::pc(0xBFC02174u);
  const u32 shoff = g::rd32(img + E_SHOFF);
  const u32 shnum = g::rd16(img + E_SHNUM);
  g::charge(kScanSetUp);
  if (shnum == 0) gx::skips(kScanPass);  // the scan not entered
  for (u32 i = 0; i < shnum; ++i) {
    if (g::rd32(img + shoff + 40 * i + 4) == SHT_MIPS_REGINFO) {
      g::wr32(CONTEXT_F6, g::rd32(img + shoff + 20));
      g::charge(3);
    } else {
      gx::skips(3);  // the store
    }
    gx::pass_end(i + 1 < shnum, 6, kScanPass);
  }

  g::pc(0xBFC021B0u);
  g::wr32(CONTEXT + PC_COUNT, 0);
  g::wr32(CONTEXT + PC_COMPARE, 10000);
  g::wr32(CONTEXT + PC_EPC, g::rd32(img + E_ENTRY));
  g::wr32(CONTEXT + PC_STATUS, g::rd32(JUMP_BUFFER + JB_STATUS) | 1u);
  const u32 flags = g::rd8(state(MS_FLAGS));
  const bool wide = (g::rd32(img + E_FLAGS) & 0x20000000u) != 0;
  g::wr8(state(MS_FLAGS), u8(wide ? (flags | 0x80u) : (flags & 0x7Fu)));
  g::charge(kContext);
  g::r(g::A0, 0x41);  // data cache, whole
  g::r(g::A1, 0);
  g::r(g::A2, 0);
  g::charge(3);
  if (!g::call(CACHE_SYNC, 0xBFC0221Cu)) return;
  g::pc(0xBFC02224u);
  g::wr8(state(MS_OPTIONS), u8(g::rd8(state(MS_OPTIONS)) | 0x04u));
  g::r(g::V0, 0);
  gx::skips(kRefusal);  // the refusal's v0 and branch
  fr.pop();
  g::charge(kOptions + kRelease);
  ret_from(ra);
}

// Load-and-go service, a0 = request bits, a1 = resume address: loads the
// program once (options bit 2), then bit 3 removes the step breakpoints, bit
// 2 resumes the program (planting them first with bit 0), bit 1 sets the
// resume address; bit 0 is kept in options bit 1.
// 69 words: the split between the steps is an estimate (only the range is
// given), each step's estimate holding its share of the 9 words of the
// range that no step names, and the call sites follow from them: the frame
// and the arguments (7), the loaded bit's test (4), the load (7: its
// argument 3, the pair, the result's test 2), bit 3's test (2) and the
// removal (9: its argument 2, the pair, the options 5), bit 2's test (2)
// and the resume (14: bit 0's test 2, the plant's arguments 3 and pair, the
// resume's pair, the options 5), bit 1's test (2) and the address (7), the
// options (7), v0 and the frame's release (6, the return's pair besides).
GUEST_ROUTINE(BFC01E28, BFC01F38) {
  constexpr int kLoad = 7, kRemove = 9, kPlant = 3 + 2, kResume = 2 + kPlant + 2 + 5, kAddress = 7, kOptions = 7;
  constexpr int kAfterRemove = 2 + kResume + 2 + kAddress + kOptions;
  g::pc(0xBFC01E28u);
  const u32 ra = g::r(g::RA);
  g::frame fr(32);
  const u32 req = g::r(g::A0);
  const u32 addr = g::r(g::A1);
  g::charge(7);
  auto leave = [&](u32 v0) {
    g::r(g::V0, v0);
    fr.pop();
    g::charge(6);
    ret_from(ra);
  };
  g::charge(4);
  if ((g::rd8(state(MS_OPTIONS)) & 0x04u) == 0) {
    g::r(g::A0, IMAGE);
    g::charge(3);
    if (!g::call(ELF_LOADER, 0xBFC01E60u)) return;
    const u32 v0 = g::r(g::V0);
    g::charge(2);
    if (v0 != 0) {
      gx::skips(2 + kRemove + kAfterRemove);  // every request bit's step
      return leave(v0);
    }
  } else {
    gx::skips(kLoad);  // the load
  }
  g::pc(0xBFC01E70u);
  g::charge(2);
  if (req & 0x8u) {
    gx::skips(kAfterRemove);  // the other request bits' steps
    g::r(g::A0, STEP_BREAKPOINTS);
    g::charge(2);
    if (!g::call(STEP_REMOVE, 0xBFC01E80u)) return;
    g::wr8(state(MS_OPTIONS), u8(g::rd8(state(MS_OPTIONS)) & 0xFDu));
    g::charge(5);
    return leave(0);
  }
  gx::skips(kRemove);  // the removal
  g::charge(2);
  if (req & 0x4u) {
    gx::skips(2 + kAddress + kOptions);  // bit 1's step and the options
    g::charge(2);
    if (req & 0x1u) {
      g::r(g::A0, STEP_BREAKPOINTS);
      g::r(g::A1, CONTEXT);
      g::charge(3);
      if (!g::call(STEP_PLANT, 0xBFC01EB8u)) return;
    } else {
      gx::skips(kPlant);  // the plant
    }
    // Enters the program and does not come back.
    if (!g::call(RESUME, 0xBFC01EC0u)) return;
    g::wr8(state(MS_OPTIONS), u8(g::rd8(state(MS_OPTIONS)) & 0xFDu));
    g::charge(5);
    return leave(0);
  }
  gx::skips(kResume);  // the resume
  g::charge(2);
  if (req & 0x2u) {
    const bool erl = (g::rd32(CONTEXT + PC_STATUS) & 0x4u) != 0;
    g::wr32(erl ? CONTEXT + PC_ERROREPC : CONTEXT + PC_EPC, addr);
    g::charge(7);
  } else {
    gx::skips(kAddress);  // the address
  }
  const u8 options = g::rd8(state(MS_OPTIONS));
  g::wr8(state(MS_OPTIONS), u8((req & 1u) ? (options | 0x02u) : (options & 0xFDu)));
  g::charge(7);
  leave(0);
}
