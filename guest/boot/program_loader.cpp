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
// given): the frame 9 (sp, s0-s6 and ra kept), the image's move 1, the
// header's checks (laid in as a part), the refusal (2: v0 and the branch to
// the release), the first synchronisation (its arguments 3 and pair), the
// segment loop's set-up (3) and a segment's pass (36: the header and its
// type's test 6, the size's test 2, the copy 10 with its arguments, pair and
// result's test, the zero part's tests 4, the fill 10 likewise, the index's
// step and the branch back 4), the section scan's set-up (4) and pass (9:
// the type's test and step 6, the store 3), the context (16), the second
// synchronisation (its arguments 3 and pair), the options and v0 (6), the
// frame's release (8, which the refusal shares) and the return's pair. The
// words the steps leave of the range are shared out over the steps outside
// the two loops by their words, so that a refused header charges only the
// checks it ran; the call sites and places stand where that layout puts
// them.
constexpr gx::step kLoaderSteps[] = {
    {.name = "frame", .fixed = 9},
    {.name = "image", .words = 1},
    {.name = "checks", .part = kHeaderCheckSteps},
    {.name = "refusal", .words = 2},
    {.name = "sync", .words = 3},
    {.name = "sync_call", .fixed = 2},
    {.name = "set_up", .words = 3},
    {.name = "head", .fixed = 6},
    {.name = "size", .fixed = 2},
    {.name = "copy", .fixed = 6},
    {.name = "copy_call", .fixed = 2},
    {.name = "copy_test", .fixed = 2},
    {.name = "zero", .fixed = 4},
    {.name = "fill", .fixed = 6},
    {.name = "fill_call", .fixed = 2},
    {.name = "fill_test", .fixed = 2},
    {.name = "tail", .fixed = 4},
    {.name = "scan_start", .words = 4},
    {.name = "scan_pass", .fixed = 6},
    {.name = "scan_store", .fixed = 3},
    {.name = "context", .words = 16},
    {.name = "sync2", .words = 3},
    {.name = "sync2_call", .fixed = 2},
    {.name = "options", .words = 6},
    {.name = "release", .words = 8},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kLoader = gx::lay_out({.first = 0xBFC02014u, .last = 0xBFC0227Cu}, kLoaderSteps);

GUEST_ROUTINE(BFC02014, BFC0227C) {
  constexpr gx::laid<kLoader> lay;
  g::pc(lay.at("frame"));
  const u32 ra = g::r(g::RA);
  g::frame fr(72);
  lay.run("frame");
  const u32 img = g::r(g::A0);
  lay.run("image");
  const bool ok = header_checks(lay, img);
  // The refusal: v0 and the branch to the frame's release, the steps from
  // `rest` to the options left out.
  auto refuse = [&](int rest) {
    gx::skips(rest);
    g::r(g::V0, 0xFFFFFFFFu);
    fr.pop();
    lay.run("refusal");
    lay.run("release");
    ret_from(ra);
  };
  if (!ok) return refuse(lay.steps("sync", "options"));
  g::r(g::A0, 0xC1);  // both caches, whole
  g::r(g::A1, 0);
  g::r(g::A2, 0);
  lay.run("sync");
  if (!g::call(CACHE_SYNC, lay.at("sync_call"))) return;

  const u32 phoff = g::rd32(img + E_PHOFF);
  lay.run("set_up");
  constexpr int kPass = lay.steps("head", "tail");
  // e_phnum is read again on every pass.
  if (g::rd16(img + E_PHNUM) == 0) gx::skips(kPass);  // the loop not entered
  for (u32 i = 0; i < g::rd16(img + E_PHNUM); ++i) {
    // The pass's end: the index's step and the test against e_phnum.
    auto next = [&]() { gx::pass_end(i + 1 < g::rd16(img + E_PHNUM), lay.with("tail"), kPass); };
    g::pc(lay.at("head"));
    const u32 h = img + phoff + 32 * i;
    lay.run("head");
    if ((g::rd32(h + P_TYPE) & 1u) == 0) {  // every odd type is loaded
      lay.skip("size", "fill_test");        // the segment's steps
      next();
      continue;
    }
    const u32 filesz = g::rd32(h + P_FILESZ);
    lay.run("size");
    if (filesz == 0) {
      lay.skip("copy", "fill_test");  // the segment's copy and fill
      next();
      continue;
    }
    const u32 vaddr = g::rd32(h + P_VADDR);
    g::r(g::A0, vaddr);
    g::r(g::A1, img + g::rd32(h + P_OFFSET));
    g::r(g::A2, filesz);
    g::r(g::A3, 7);
    lay.run("copy");
    if (!g::call(CHECKED_WRITE, lay.at("copy_call"))) return;
    lay.run("copy_test");
    if (g::r(g::V0) != filesz) return refuse(lay.steps("zero", "options"));
    const u32 memsz = g::rd32(h + P_MEMSZ);
    lay.run("zero");
    if (memsz != 0 && filesz < memsz) {
      const u32 rest = memsz - filesz;
      g::wr32(g::r(g::SP) + 16, 7);  // allowed widths, the fifth argument
      g::r(g::A0, vaddr + filesz);
      g::r(g::A1, rest);
      g::r(g::A2, 0);
      g::r(g::A3, 0);
      lay.run("fill");
      if (!g::call(CHECKED_FILL, lay.at("fill_call"))) return;
      lay.run("fill_test");
      if (g::r(g::V0) != rest) return refuse(lay.steps("tail", "options"));
    } else {
      lay.skip("fill", "fill_test");  // the fill
    }
    next();
  }

  // Section scan: for every SHT_MIPS_REGINFO header it stores the word at
  // e_shoff + 20 into the f6 slot of the context, as the ROM's code does.
  g::pc(lay.at("scan_start"));
  const u32 shoff = g::rd32(img + E_SHOFF);
  const u32 shnum = g::rd16(img + E_SHNUM);
  lay.run("scan_start");
  if (shnum == 0) lay.skip("scan_pass", "scan_store");  // the scan not entered
  for (u32 i = 0; i < shnum; ++i) {
    if (g::rd32(img + shoff + 40 * i + 4) == SHT_MIPS_REGINFO) {
      g::wr32(CONTEXT_F6, g::rd32(img + shoff + 20));
      lay.run("scan_store");
    } else {
      lay.skip("scan_store");
    }
    gx::pass_end(i + 1 < shnum, lay.with("scan_pass"), lay.steps("scan_pass", "scan_store"));
  }

  g::pc(lay.at("context"));
  g::wr32(CONTEXT + PC_COUNT, 0);
  g::wr32(CONTEXT + PC_COMPARE, 10000);
  g::wr32(CONTEXT + PC_EPC, g::rd32(img + E_ENTRY));
  g::wr32(CONTEXT + PC_STATUS, g::rd32(JUMP_BUFFER + JB_STATUS) | 1u);
  const u32 flags = g::rd8(state(MS_FLAGS));
  const bool wide = (g::rd32(img + E_FLAGS) & 0x20000000u) != 0;
  g::wr8(state(MS_FLAGS), u8(wide ? (flags | 0x80u) : (flags & 0x7Fu)));
  lay.run("context");
  g::r(g::A0, 0x41);  // data cache, whole
  g::r(g::A1, 0);
  g::r(g::A2, 0);
  lay.run("sync2");
  if (!g::call(CACHE_SYNC, lay.at("sync2_call"))) return;
  g::pc(lay.at("options"));
  g::wr8(state(MS_OPTIONS), u8(g::rd8(state(MS_OPTIONS)) | 0x04u));
  g::r(g::V0, 0);
  lay.skip("refusal");  // the refusal's v0 and branch
  fr.pop();
  lay.run("options");
  lay.run("release");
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
