// Starting a program that a debugger has put into target memory: a list of
// three-word load records says what to do (load an ELF file lying in RAM,
// clear an area, take the program's gp from memory, set its entry address).
// An ELF record hands the whole job to the ELF loader; otherwise every record
// runs through the ROM's jump table. The program starts later by a resume.
#include "guest/boot/boot_support.h"

using namespace boot;

namespace {

enum : u32 {
  ELF_RECORD = 13,
  RECORD_TYPES = 14,
  // The record handlers the jump table selects.
  DO_CLEAR = 0xBFC023A4u,
  DO_GP = 0xBFC023D4u,
  DO_ENTRY32 = 0xBFC0241Cu,
  DO_ENTRY64 = 0xBFC02444u,
  DO_NOTHING = 0xBFC02470u,
};

// The entry address and the timer of a program about to start; `wide` picks
// the doubleword register image.
void set_entry(u32 entry, bool wide) {
  g::wr32(CONTEXT + PC_COUNT, 0);
  g::wr32(CONTEXT + PC_COMPARE, 0x186A0u);
  g::wr32(CONTEXT + PC_EPC, entry);
  g::wr32(CONTEXT + PC_STATUS, g::rd32(JUMP_BUFFER + JB_STATUS) | 1u);
  const u8 flags = g::rd8(state(MS_FLAGS));
  g::wr8(state(MS_FLAGS), u8(wide ? (flags | 0x80u) : (flags & 0x7Fu)));
  g::charge(wide ? 9 : 8);
}

}  // namespace

// a0 = first load_record, a1 = record count: v0 = 0 when done (or an ELF
// record without file address), the ELF loader's result for an ELF record,
// -1 for a record of an invalid type.
//
// Words of its range: 73 before the handlers, laid out by their steps'
// estimates (the handlers' addresses are given, the words before them are
// not): the frame 11 (sp, s0-s7, fp and ra kept), the arguments' moves 3,
// the first cache synchronisation's moves 3 and pair, the count's test 2; a
// first-pass record's pass 27 (the type's test 4, the ELF type's 2, the ELF
// record's 18: the file's load and P2's test 2, the trampoline 8 with its
// pair, P1's test 2, the return of 0 2, the loader's call 4; the next
// record's 3); the first pass's return of -1 2, the second pass's start 2,
// a second-pass record's test and dispatch 14 (the type's test 4, the ELF
// type's 2, the loads 6, the jump through the table and its slot) and its
// return of -1 2. The 8 words these leave of the stretch are shared out
// over the steps outside the loops by their words. Then the handlers' 51
// (zero-fill 12, gp 18, 32-bit entry 10, 64-bit entry 11, each with its
// jump back), and from 0xBFC02470 the next record's 4, the last
// synchronisation 5, the result 1 and the shared exit 14.
constexpr gx::step kRecordsSteps[] = {
    {.name = "frame", .fixed = 11},         {.name = "arguments", .words = 3},
    {.name = "sync", .words = 3},           {.name = "sync_call", .fixed = 2},
    {.name = "count_test", .words = 2},     {.name = "first_type", .fixed = 4},
    {.name = "first_elf_test", .fixed = 2}, {.name = "file", .fixed = 2},
    {.name = "trampoline", .fixed = 6},     {.name = "trampoline_call", .fixed = 2},
    {.name = "file_test", .fixed = 2},      {.name = "return_zero", .fixed = 2},
    {.name = "loader_call", .fixed = 4},    {.name = "first_next", .fixed = 3},
    {.name = "first_refusal", .words = 2},  {.name = "second_start", .words = 2},
    {.name = "second_type", .fixed = 4},    {.name = "second_elf_test", .fixed = 2},
    {.name = "dispatch", .fixed = 6},       {.name = "jump", .fixed = 2},
    {.name = "second_refusal", .words = 2},
};
constexpr gx::layout kRecords = gx::lay_out({.first = 0xBFC02280u, .last = DO_CLEAR - 4}, kRecordsSteps);
using laid_records = gx::laid<kRecords>;
enum : int {
  kFirstPass = laid_records::steps("first_type", "first_next"),
  kHandlers = 12 + 18 + 10 + 11,
  kSecondPass = laid_records::steps("second_type", "jump") + kHandlers + 4,
  // from the first return of -1 to the result
  kSecondPassOn =
      laid_records::steps("first_refusal", "second_start") + kSecondPass + laid_records::with("second_refusal") + 5 + 1,
};
GUEST_ROUTINE(BFC02280, BFC024CC) {
  constexpr laid_records lay;
  g::pc(lay.at("frame"));
  const u32 ra = g::r(g::RA);
  g::frame fr(88);
  const u32 list = g::r(g::A0), count = g::r(g::A1);
  const u32 word_buffer = g::r(g::SP) + 16;
  auto leave = [&](u32 v0) {
    g::r(g::V0, v0);
    fr.pop();
    g::charge(12);
    ret_from(ra);
  };
  lay.run("frame");
  lay.run("arguments");
  g::r(g::A0, 0xC1);  // both caches, whole
  g::r(g::A1, 0);
  g::r(g::A2, 0);
  lay.run("sync");
  if (!g::call(CACHE_SYNC, lay.at("sync_call"))) return;
  lay.run("count_test");

  if (count != 0) {
    // First pass: an ELF record does the whole job.
    for (u32 i = 0; i < count; ++i) {
      g::pc(lay.at("first_type"));
      const u32 rec = list + 12 * i;
      const u32 type = g::rd32(rec);
      lay.run("first_type");
      if (type >= RECORD_TYPES) {
        // the pass's rest, all after the return
        gx::skips(kFirstPass - lay.with("first_type") + kSecondPassOn - lay.with("first_refusal"));
        lay.run("first_refusal");
        return leave(0xFFFFFFFFu);
      }
      lay.run("first_elf_test");
      if (type != ELF_RECORD) {
        lay.skip("file", "loader_call");  // the ELF record's
        gx::pass_end(i + 1 < count, lay.with("first_next"), kFirstPass);
        continue;
      }
      const u32 file = g::rd32(rec + 4);
      lay.run("file");
      if (g::rd32(rec + 8) != 0) {
        g::r(g::A0, 0x100u << (g::rd8(port() + PR_LINE) & 31u));
        lay.run("trampoline");
        if (!g::call(0xBFC00B00u, lay.at("trampoline_call"))) return;
      } else {
        lay.skip("trampoline", "trampoline_call");
      }
      lay.run("file_test");
      gx::skips(lay.with("first_next") + kSecondPassOn);  // the next record's, all after the first pass
      if (file == 0) {
        lay.skip("loader_call");
        lay.run("return_zero");
        return leave(0);
      }
      lay.skip("return_zero");
      g::r(g::A0, file);  // in the call's delay slot
      if (!g::call(ELF_LOADER, lay.at("loader_call"))) return;
      g::charge(lay.with("loader_call") - 2);  // the result's move and the branch to the exit
      return leave(g::r(g::V0));
    }
    lay.skip("first_refusal");
    lay.run("second_start");
    // Second pass: every record through the jump table.
    for (u32 i = 0; i < count; ++i) {
      g::pc(lay.at("second_type"));
      const u32 rec = list + 12 * i;
      const u32 type = g::rd32(rec);
      lay.run("second_type");
      if (type >= RECORD_TYPES) {
        // the pass's rest, the synchronisation, the result
        gx::skips(kSecondPass - lay.with("second_type") + 5 + 1);
        lay.run("second_refusal");
        return leave(0xFFFFFFFFu);
      }
      lay.run("second_elf_test");
      if (type == ELF_RECORD) {
        gx::skips(lay.steps("dispatch", "jump") + kHandlers);  // the dispatch, the handlers
        gx::pass_end(i + 1 < count, 4, kSecondPass);
        continue;
      }
      const u32 p1 = g::rd32(rec + 4), p2 = g::rd32(rec + 8);
      const u32 handler = g::rd32(LOAD_TABLE + 4 * type);
      lay.run("dispatch");
      // The jump through the table and its delay slot, to a handler.
      const bool known = handler == DO_CLEAR || handler == DO_GP || handler == DO_ENTRY32 || handler == DO_ENTRY64 ||
                         handler == DO_NOTHING;
      if (known) lay.run("jump");
      switch (handler) {
        case DO_CLEAR:
          g::pc(DO_CLEAR);
          gx::skips(kHandlers - 12);     // the other handlers
          g::wr32(g::r(g::SP) + 16, 7);  // allowed widths, the fifth argument
          g::r(g::A0, p1);
          g::r(g::A1, p2 - p1 + 1);
          g::r(g::A2, 0);
          g::r(g::A3, 0);
          g::charge(8);
          if (!g::call(CHECKED_FILL, 0xBFC023C4u)) return;
          g::charge(2);
          break;
        case DO_GP: {
          g::pc(DO_GP);
          gx::skips(kHandlers - 18);  // the other handlers
          g::r(g::A0, p2 - 3);
          g::r(g::A1, word_buffer);
          g::r(g::A2, 4);
          g::r(g::A3, 7);
          g::charge(5);
          if (!g::call(CHECKED_READ, 0xBFC023E8u)) return;
          g::charge(2);
          u32 gp = 0;
          if (g::r(g::V0) < 4) {
            gx::skips(1);  // the word's load
          } else {
            gp = g::rd32(word_buffer);
            g::charge(1);
          }
          g::wr32(CONTEXT + pc_slot(g::GP), s32(gp) < 0 ? 0xFFFFFFFFu : 0);
          g::wr32(CONTEXT + pc_slot(g::GP) + 4, gp);
          g::charge(6 + 2);
          break;
        }
        case DO_ENTRY32:
          g::pc(DO_ENTRY32);
          gx::skips(kHandlers - 10);  // the other handlers
          set_entry(p1, false);
          g::charge(2);
          break;
        case DO_ENTRY64:
          g::pc(DO_ENTRY64);
          gx::skips(kHandlers - 11);  // the other handlers
          set_entry(p1, true);
          g::charge(2);
          break;
        case DO_NOTHING:
          g::pc(DO_NOTHING);
          gx::skips(kHandlers);  // the handlers
          break;
        default:
          // An address that is none of the handlers: the core's jump.
          g::pc(lay.at("jump"));
          g::r(g::AT, handler);
          g::jr(handler);
          return;
      }
      gx::pass_end(i + 1 < count, 4, kSecondPass);
    }
    lay.skip("second_refusal");
  } else {
    gx::skips(kFirstPass + kSecondPassOn - 5 - 1);  // both passes
  }
  g::pc(0xBFC02480u);
  g::r(g::A0, 0x41);  // data cache, whole
  g::r(g::A1, 0);
  g::r(g::A2, 0);
  g::charge(3);
  if (!g::call(CACHE_SYNC, 0xBFC0248Cu)) return;
  g::charge(1);
  leave(0);
}
