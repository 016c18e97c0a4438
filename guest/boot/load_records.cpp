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
// Words of its range: 73 before the handlers (the frame, the first cache
// synchronisation and the count's test 26, 8 of them beyond the operations
// they name; a first-pass record's pass 27 with the ELF record's 18; the two
// invalid types' returns 2 each; the second pass's start 2; a second-pass
// record's test and dispatch 14), the handlers' 51 (zero-fill 12, gp 18,
// 32-bit entry 10, 64-bit entry 11, each with its jump back), and from
// 0xBFC02470 the next record's 4, the last synchronisation 5, the result 1
// and the shared exit 14. The split outside the handlers is an estimate, and
// the addresses before the handlers follow from it: the first pass from
// 0xBFC022E8, its return of -1 and the second pass's start after it, the
// second pass from 0xBFC02364 (its jump through the table at 0xBFC02394),
// its return of -1 just before the handlers.
enum : int {
  kFirstPass = 4 + 2 + 18 + 3,
  kHandlers = 12 + 18 + 10 + 11,
  kSecondPass = 14 + kHandlers + 4,
  kSecondPassOn = 2 + 2 + 2 + kSecondPass + 5 + 1,  // from the first return of -1 to the result
};
GUEST_ROUTINE(BFC02280, BFC024CC) {
  g::pc(0xBFC02280u);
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
  g::r(g::A0, 0xC1);  // both caches, whole
  g::r(g::A1, 0);
  g::r(g::A2, 0);
  g::charge(22);
  if (!g::call(CACHE_SYNC, 0xBFC022D8u)) return;
  g::charge(2);

  if (count != 0) {
    // First pass: an ELF record does the whole job.
    for (u32 i = 0; i < count; ++i) {
      g::pc(0xBFC022E8u);
      const u32 rec = list + 12 * i;
      const u32 type = g::rd32(rec);
      g::charge(4);
      if (type >= RECORD_TYPES) {
        gx::skips(kFirstPass - 4 + kSecondPassOn - 2);  // the pass's rest, all after the return
        g::charge(2);
        return leave(0xFFFFFFFFu);
      }
      g::charge(2);
      if (type != ELF_RECORD) {
        gx::skips(18);  // the ELF record's
        gx::pass_end(i + 1 < count, 3, kFirstPass);
        continue;
      }
      const u32 file = g::rd32(rec + 4);
      g::charge(2);
      if (g::rd32(rec + 8) != 0) {
        g::r(g::A0, 0x100u << (g::rd8(port() + PR_LINE) & 31u));
        g::charge(6);
        if (!g::call(0xBFC00B00u, 0xBFC02320u)) return;
      } else {
        gx::skips(8);  // the trampoline
      }
      g::charge(2);
      gx::skips(3 + kSecondPassOn);  // the next record's, all after the first pass
      if (file == 0) {
        gx::skips(4);  // the loader's call
        g::charge(2);
        return leave(0);
      }
      gx::skips(2);       // the return of 0
      g::r(g::A0, file);  // in the call's delay slot
      if (!g::call(ELF_LOADER, 0xBFC02338u)) return;
      g::charge(2);
      return leave(g::r(g::V0));
    }
    gx::skips(2);  // the first pass's return of -1
    g::charge(2);
    // Second pass: every record through the jump table.
    for (u32 i = 0; i < count; ++i) {
      g::pc(0xBFC02364u);
      const u32 rec = list + 12 * i;
      const u32 type = g::rd32(rec);
      g::charge(4);
      if (type >= RECORD_TYPES) {
        gx::skips(kSecondPass - 4 + 5 + 1);  // the pass's rest, the synchronisation, the result
        g::charge(2);
        return leave(0xFFFFFFFFu);
      }
      g::charge(2);
      if (type == ELF_RECORD) {
        gx::skips(8 + kHandlers);  // the dispatch, the handlers
        gx::pass_end(i + 1 < count, 4, kSecondPass);
        continue;
      }
      const u32 p1 = g::rd32(rec + 4), p2 = g::rd32(rec + 8);
      const u32 handler = g::rd32(LOAD_TABLE + 4 * type);
      g::charge(6);
      // The jump through the table and its delay slot, to a handler.
      const bool known = handler == DO_CLEAR || handler == DO_GP || handler == DO_ENTRY32 || handler == DO_ENTRY64 ||
                         handler == DO_NOTHING;
      if (known) g::charge(2);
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
          g::pc(0xBFC02394u);
          g::r(g::AT, handler);
          g::jr(handler);
          return;
      }
      gx::pass_end(i + 1 < count, 4, kSecondPass);
    }
    gx::skips(2);  // the second pass's return of -1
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
