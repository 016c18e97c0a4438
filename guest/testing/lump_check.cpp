// The charge check's hold on where a path's words are charged
// (lump_check.h).
#include "guest/testing/lump_check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace charge_check {

// Discards whatever an earlier call left in t, then sets the entry as a place of no words with
// nothing charged, so the first stretch is measured from there.
void lump_enter(lump_track& t, u32 start, u32 last, u32 entry, u32 pc) {
  t = lump_track{};
  t.start = start;
  t.last = last;
  t.pc_seen = pc;
  lump_place(t, entry, entry, 0);
}

// With VDL_LUMP_TRACE naming a routine's start (hex), every stretch between
// two places of its calls is printed: to find where a routine's words stand.
static u32 traced() {
  static const char* const v = std::getenv("VDL_LUMP_TRACE");
  // Zero means no tracing, which is also what strtoul gives for text that is not hex; both statics
  // are set once, at the first call.
  static const u32 start = v ? u32(std::strtoul(v, nullptr, 16)) : 0;
  return start;
}

// end is exclusive. With leave 0x1000 and at 5, a place 0x1010 to 0x1018 with took 12 spans 6
// words but charges 7, an excess of 1. A place behind leave is not compared, yet still becomes the
// new starting point. A place outside the range changes nothing, so its charges fall into the next
// stretch.
void lump_place(lump_track& t, u32 first, u32 end, s64 took) {
  if (first < t.start || first > end || end > t.last + 4) return;  // none of the routine's own
  if (t.have && first >= t.leave) {
    const s64 between = s64(end - t.leave) / 4;
    const s64 over = took - t.at - between;
    if (traced() && traced() == t.start)
      std::fprintf(stderr, "lump %08X %08X-%08X words %lld charged %lld\n", t.start, t.leave, end, (long long)between,
                   (long long)(took - t.at));
    if (over > t.worst) {
      t.worst = over;
      t.worst_took = took - t.at;
      t.worst_from = t.leave;
      t.worst_to = end;
    }
  }
  t.have = true;
  t.leave = end;
  t.at = took;
}

// The word at pc is not yet in took, so the place is empty and that word counts towards the next
// stretch.
void lump_step(lump_track& t, u32 pc, s64 took) {
  if (pc == t.pc_seen) {
    // lump_call already set pc_seen to the return address, so the return is no move; this is where
    // its word is noted as run.
    if (pc == t.back_to) t.ran.push_back({pc, pc, t.passes});
    t.back_to = 0;
    return;
  }
  t.back_to = 0;
  t.pc_seen = pc;
  if (pc < t.start || pc > t.last) return;
  t.ran.push_back({pc, pc, t.passes});
  lump_place(t, pc, pc, took);
}

void lump_call(lump_track& t, u32 site, u32 pc, s64 took) {
  // took already holds the jal pair, so the step before it stands at two less. A step at the site
  // itself is passed as no move, since the pair's own place covers it.
  lump_step(t, pc == site ? t.pc_seen : pc, took - 2);
  t.ran.push_back({site, site + 4, t.passes});
  lump_place(t, site, site + 8, took);
  t.pc_seen = site + 8;
  t.back_to = site + 8;
}

void lump_pass(lump_track& t, u32 pc) {
  t.back_to = 0;
  // leave and at go stale here; the next place in range overwrites them without comparing.
  t.have = false;
  t.pc_seen = pc;
  ++t.passes;
}

void lump_left_out(lump_track& t, int words, u32 first, u32 last) {
  if (first || last)
    t.left_out.push_back({first, last, t.passes});
  else
    t.left_out_by_count += words;
}

void lump_return(lump_track& t, s64 took, bool eret) {
  // The jr ra and its delay slot end the range, charged by the call that
  // entered the routine; an eret is the last word, charged by the routine.
  const u32 end = eret ? t.last + 4 : t.last - 4;
  lump_place(t, end, end, took);
}

std::string lump_fault(const lump_track& t, bool returned, s64 words) {
  char line[240];
  if (t.worst > 0) {
    std::snprintf(line, sizeof line,
                  "charges %lld instructions between the places at %08X and %08X, %lld words apart: %lld more "
                  "than the path runs there",
                  (long long)t.worst_took, t.worst_from, t.worst_to, (long long)(t.worst_took - t.worst),
                  (long long)t.worst);
    return line;
  }
  // Both spans are inclusive, so sharing a single word is enough: 0x1010-0x101C meets
  // 0x101C-0x1020.
  for (const lump_span& l : t.left_out)
    for (const lump_span& r : t.ran)
      if (l.pass == r.pass && r.first <= l.last && l.first <= r.last) {
        std::snprintf(line, sizeof line, "declares %08X-%08X left out, but runs %08X-%08X on the same pass", l.first,
                      l.last, r.first, r.last);
        return line;
      }
  // The count by words carries no pass, so it can be compared only where there was no loop pass.
  if (returned && t.passes == 0 && t.last >= t.start) {
    // One flag per word counts a word once however many spans name it. With 7 flagged and 4 by
    // count, a range of 10 words is exceeded.
    std::vector<bool> seen((t.last - t.start) / 4 + 1, false);
    const auto mark = [&](const lump_span& s) {
      for (u32 a = std::max(s.first, t.start); a <= s.last && a <= t.last; a += 4) seen[(a - t.start) / 4] = true;
    };
    for (const lump_span& r : t.ran) mark(r);
    for (const lump_span& l : t.left_out) mark(l);
    const s64 named = std::count(seen.begin(), seen.end(), true);
    if (named + t.left_out_by_count > words) {
      std::snprintf(line, sizeof line,
                    "runs or declares left out %lld words of its range's %lld: %lld its places show run or its "
                    "stretches declare, %lld declared by count",
                    (long long)(named + t.left_out_by_count), (long long)words, (long long)named,
                    (long long)t.left_out_by_count);
      return line;
    }
  }
  return {};
}

bool lump_held(u32 start) {
  // Only presence matters: a value of 0 holds them all too.
  static const bool hold_all = std::getenv("VDL_CHARGE_LUMPS") != nullptr;
  return hold_all || !std::binary_search(kLumpsLeft, kLumpsLeft + kLumpsLeftCount, start);
}

namespace {

struct passed_over {
  u32 calls = 0, faulted = 0;
};
std::map<u32, passed_over>& passed() {
  static std::map<u32, passed_over> by_routine;
  return by_routine;
}

void tell_passed_over() {
  u32 calls = 0, faulted = 0, clean = 0;
  for (const auto& [start, p] : passed()) {
    calls += p.calls;
    faulted += p.faulted;
    if (!p.faulted) ++clean;
  }
  std::fprintf(stderr,
               "[charge check] the lump check passed over %u calls of %zu routines still listed to mend "
               "(%u of them it would have failed; %u routines' calls here it would have held clean); "
               "VDL_CHARGE_LUMPS=1 holds them\n",
               calls, passed().size(), faulted, clean);
}

}  // namespace

void lump_passed_over(u32 start, bool faulted) {
  // Calling passed() first builds the map before the handler is registered, so at exit the handler
  // runs before the map is destroyed. The map is empty only at the first call, so it registers
  // once.
  if (passed().empty()) std::atexit(tell_passed_over);
  passed_over& p = passed()[start];
  ++p.calls;
  if (faulted) ++p.faulted;
}

}  // namespace charge_check
