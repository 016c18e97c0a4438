// A pool record as the pool hands it out in play: the allocator sets only
// the links and keeps every other field the object that last used the
// record left there. A creating routine's case that fills the record with
// such leftovers first shows every field the routine must store, zeros
// included; on all-zero memory a dropped store of 0 passes.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/object_pool/record_layout.h"

namespace fixture {

// Fills record `index` with leftovers, a byte pattern from `seed` in which
// no byte is 0 and no two neighbouring bytes are equal, keeping its two
// list links (so that a real allocator's lists stay intact).
inline void stale_record(s32 index, u8 seed = 0xA5) {
  const u32 base = object_pool::record(index);
  for (u32 k = 0; k < object_pool::kRecordSize; ++k) {
    if (k - object_record::REC_PREV < 2 || k - object_record::REC_NEXT < 2) continue;
    u8 v = u8(seed + 37 * k);
    if (v == 0) v = 0x5A;
    g::wr8(base + k, v);
  }
}

// A record's expected state after a creating routine: the leftovers it held
// when the allocator handed it out, with the stores the case names laid over
// them. The check reads every named field and every other byte of the
// record, so a dropped store (of 0 too), a store one halfword off and a
// stray store all show.
struct record_image {
  struct field {
    u32 off, size, value;
  };
  u32 base;
  std::vector<u8> before;
  std::vector<field> fields;

  // Takes the record's bytes as they are now (after `stale_record`).
  explicit record_image(s32 index) : base(object_pool::record(index)) {
    for (u32 k = 0; k < object_pool::kRecordSize; ++k) before.push_back(g::rd8(base + k));
  }
  record_image& w8(u32 off, u32 v) { return put(off, 1, v & 0xFFu); }
  record_image& w16(u32 off, u32 v) { return put(off, 2, v & 0xFFFFu); }
  record_image& w32(u32 off, u32 v) { return put(off, 4, v); }
  record_image& put(u32 off, u32 size, u32 v) {
    for (auto& f : fields) {
      if (f.off == off && f.size == size) {
        f.value = v;
        return *this;
      }
    }
    fields.push_back({off, size, v});
    return *this;
  }

  void check() const {
    std::vector<bool> named(before.size(), false);
    for (const auto& f : fields) {
      const u32 got = f.size == 1 ? g::rd8(base + f.off) : f.size == 2 ? g::rd16(base + f.off) : g::rd32(base + f.off);
      EXPECT_EQ(got, f.value) << "field +" << f.off;
      for (u32 k = 0; k < f.size; ++k) named[f.off + k] = true;
    }
    for (u32 k = 0; k < before.size(); ++k) {
      if (!named[k]) {
        EXPECT_EQ(g::rd8(base + k), before[k]) << "leftover byte +" << k;
      }
    }
  }
};

// The images of several records a case may hand out (made, or left alone),
// checked together, each under its own trace.
class record_set {
 public:
  // Fills record `index` with leftovers and takes its image; a record taken
  // before keeps its first image. Each record's leftovers differ from the
  // others' (the seed follows the index), so that a byte copied from one
  // record into another shows.
  record_image& stale(s32 index) { return stale(index, u8(0xA5 + 0x2B * u32(index))); }
  record_image& stale(s32 index, u8 seed) {
    const auto it = images_.find(index);
    if (it != images_.end()) return it->second;
    stale_record(index, seed);
    return take(index);
  }
  // Takes the record's image as it stands now (its leftovers laid before).
  record_image& take(s32 index) { return images_.insert_or_assign(index, record_image(index)).first->second; }
  record_image& at(s32 index) { return images_.at(index); }
  void clear() { images_.clear(); }
  void check() const {
    for (const auto& [index, want] : images_) {
      SCOPED_TRACE(testing::Message() << "record " << index);
      want.check();
    }
  }
  auto begin() { return images_.begin(); }
  auto end() { return images_.end(); }

 private:
  std::map<s32, record_image> images_;
};

}  // namespace fixture
