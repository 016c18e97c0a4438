// The entries of the multi-part types' layout table that the stage's
// object types share: a part entry, and the layouts of one record and of a
// head with one part.
#include <string>

#include "tools/demo_set/object_scripts.h"

namespace demo {

u32 part_entry(guest_image& img, u32 handler, u16 model, u32 contact) {
  const u32 e = img.alloc(24);
  img.w16(e + 0, model);
  img.w16(e + 2, 0xFFFF);  // no second model
  img.w32(e + 4, handler);
  img.w32(e + 8, contact);
  return e;
}

void put_type_layout(guest_image& img, u32 type, u32 items) {
  const std::string what = "the layout of object type " + std::to_string(type);
  img.claim(kPartLayouts + 4 * type, what.c_str());
  img.w32(kPartLayouts + 4 * type, items);
}

void one_record_type(guest_image& img, u32 type, u16 model, u32 handler) {
  const u32 entry = part_entry(img, handler, model);
  const u32 items = img.alloc(12);
  img.w32(items + 0, entry);
  img.w16(items + 4, 1);  // one record, part 0
  put_type_layout(img, type, items);
}

void two_record_layout(guest_image& img, u32 type, u32 items, u32 head, u32 part) {
  img.w32(items + 0, head);
  img.w16(items + 4, 2);  // records, the head's included
  img.w32(items + 12, part);
  img.w16(items + 16, 0);  // the parent: the head
  img.w16(items + 18, 1);  // part number
  img.w16(items + 20, 1);
  put_type_layout(img, type, items);
}

}  // namespace demo
