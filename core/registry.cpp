// The registry of hand-written guest routines and the lookup from a guest
// address to the routine that may be entered there.
#include "core/registry.h"

#include <algorithm>
#include <map>
#include <vector>

#include "core/entry_check.h"
#include "core/log.h"
#include "core/registry_hook.h"

kq_cache_entry kq_fn_cache[KQ_CACHE_SIZE];
void (*kq_resolve_hook)(u32 target);
namespace {
kq_entry_fn entry_wrap;
kq_entry_fn entry_check;
}  // namespace

namespace {

// Registration happens from static constructors in any order, so the tables
// are built on first use.
std::vector<kq_routine>& routines() {
  static std::vector<kq_routine> v;
  return v;
}
std::map<u32, kq_fn>& overrides() {
  static std::map<u32, kq_fn> m;
  return m;
}
bool sorted = true;

u32 slot_index(u32 addr) { return (addr >> 2) & (KQ_CACHE_SIZE - 1); }
kq_cache_entry& slot(u32 addr) { return kq_fn_cache[slot_index(addr)]; }

// An empty slot holds an address that belongs to another slot, so that no
// address looked up there can match it.
void empty_slot(u32 index) {
  kq_cache_entry& e = kq_fn_cache[index];
  e.addr = ((index ^ 1u) << 2) | 1u;
  e.fn = nullptr;
}

void drop_cached(u32 addr) {
  if (slot(addr).addr == addr) empty_slot(slot_index(addr));
}

void drop_cached(const kq_routine& r) {
  drop_cached(r.start);
  for (u32 i = 0; i < r.n_entries; ++i) drop_cached(r.entries[i]);
}

// Start with every slot marked empty (a zero slot would match address 0).
struct cache_init {
  cache_init() {
    for (u32 i = 0; i < KQ_CACHE_SIZE; ++i) empty_slot(i);
  }
} cache_init_at_start;

void sort_routines() {
  if (sorted) return;
  auto& v = routines();
  std::sort(v.begin(), v.end(), [](const kq_routine& a, const kq_routine& b) { return a.start < b.start; });
  for (size_t i = 1; i < v.size(); ++i) {
    if (v[i].start <= v[i - 1].last)
      vdl_log("[VDL] guest routines %08X and %08X overlap\n", v[i - 1].start, v[i].start);
  }
  sorted = true;
}

}  // namespace

void kq_register(const kq_routine& r) {
  auto& v = routines();
  for (auto& have : v) {
    if (have.start == r.start) {  // a second registration replaces the first
      drop_cached(have);
      have = r;
      drop_cached(r);
      return;
    }
  }
  v.push_back(r);
  sorted = false;
  drop_cached(r);
}

void kq_override(u32 addr, kq_fn fn) {
  if (fn)
    overrides()[addr] = fn;
  else
    overrides().erase(addr);
  drop_cached(addr);
}

void kq_overrides_clear() {
  for (const auto& o : overrides()) drop_cached(o.first);
  overrides().clear();
}

const kq_routine* kq_routine_at(u32 addr) {
  sort_routines();
  const auto& v = routines();
  auto it = std::upper_bound(v.begin(), v.end(), addr, [](u32 a, const kq_routine& r) { return a < r.start; });
  if (it == v.begin()) return nullptr;
  --it;
  return addr <= it->last ? &*it : nullptr;
}

kq_fn kq_resolve(u32 target) {
  if (!overrides().empty()) {
    auto o = overrides().find(target);
    if (o != overrides().end()) return o->second;
  }
  const kq_routine* r = kq_routine_at(target);
  if (!r) return nullptr;
  for (u32 i = 0; i < r->n_entries; ++i)
    if (r->entries[i] == target) return entry_check ? entry_check : entry_wrap ? entry_wrap : r->fn;
  return nullptr;
}

void kq_set_entry_wrap(kq_entry_fn wrap) {
  entry_wrap = wrap;
  for (u32 i = 0; i < KQ_CACHE_SIZE; ++i) empty_slot(i);
}

void kq_set_entry_check(kq_entry_fn check) {
  entry_check = check;
  for (u32 i = 0; i < KQ_CACHE_SIZE; ++i) empty_slot(i);
}

void kq_run_entry(u32 pc) {
  if (entry_wrap) {
    entry_wrap(pc);
  } else if (const kq_routine* r = kq_routine_at(pc)) {
    r->fn(pc);
  }
}

kq_fn kq_lookup_slow(u32 target) {
  kq_fn fn = kq_resolve(target);
  if (fn) {
    if (kq_resolve_hook) kq_resolve_hook(target);
    kq_cache_entry& e = slot(target);
    e.addr = target;
    e.fn = fn;
  }
  return fn;
}

void kq_enter_slow(u32 target) {
  if (kq_fn fn = kq_lookup_slow(target))
    fn(target);
  else
    kq_report_miss(target, kq_pc);
}

int kq_is_known_start(u32 addr) {
  const kq_known_routine* b = kq_known_routines;
  const kq_known_routine* e = kq_known_routines + kq_known_count;
  const kq_known_routine* it =
      std::lower_bound(b, e, addr, [](const kq_known_routine& k, u32 a) { return k.start < a; });
  return it != e && it->start == addr;
}

const char* kq_miss_text(int inside_routine, int known_start) {
  if (inside_routine) return "entry inside a routine at an address that is no named entry";
  if (known_start) return "routine not written yet";
  return "jump to an address that is no known instruction";
}

void kq_report_miss(u32 target, u32 origin) {
  kq_trap(origin, target, kq_miss_text(kq_routine_at(target) != nullptr, kq_is_known_start(target)));
}

u32 kq_written_count() { return u32(routines().size()); }

const kq_routine* kq_written_routine(u32 i) {
  sort_routines();
  const auto& v = routines();
  return i < v.size() ? &v[i] : nullptr;
}

// Known routine starts that have their routine (the boot ROM's service
// entries are written too but are not in the table, so they are not counted).
u32 kq_known_written_count() {
  u32 n = 0;
  for (u32 i = 0; i < kq_known_count; ++i) {
    const kq_routine* r = kq_routine_at(kq_known_routines[i].start);
    if (r && r->start == kq_known_routines[i].start) ++n;
  }
  return n;
}

void kq_log_written() {
  vdl_log("[VDL] guest routines written: %u of %u known\n", kq_known_written_count(), kq_known_count);
}
