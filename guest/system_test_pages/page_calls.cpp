// The calls that the system layer's test pages make alike: text-library
// calls with their arguments, the leave test, and the two ways back to a
// menu (the test menu of the page machine, the device-test page's menu).
#include "guest/system_test_pages/system_test_pages.h"

namespace system_test_pages {

bool clear_text(u32 site) { return g::call(kClearText, site); }

// The records' count and address: three words, the last in the jal's delay
// slot.
bool print_records(u32 site, s32 count, u32 records) {
  return call4(kPrintRecords, site, u32(count), records, 0, 0, 2);
}

bool print_string(u32 site, s32 col, s32 row, u32 attr, u32 text) {
  return call4(kPrintString, site, u32(col), u32(row), attr, text);
}

bool print_hex4(u32 site, s32 col, s32 row, u32 attr, u32 value) {
  return call4(kPrintHex4, site, u32(col), u32(row), attr, value);
}

bool back_to_test_menu(u32 site, u32 site2) {
  if (!clear_text(site)) return false;
  if (!print_records(site2, 3, kTitleRecords)) return false;
  g::pc(site2 + 8);
  g::wr32(kPageState, 1);
  g::charge(3);
  return true;
}

bool back_to_device_menu(u32 site, u32 site2) {
  if (!clear_text(site)) return false;
  if (!print_records(site2, 2, kHeaderRecords)) return false;
  g::pc(site2 + 8);
  g::wr32(kDeviceStep, STEP_MENU);
  g::r(g::V0, 0);
  g::charge(4);
  return true;
}

bool leave_test(u32 site, bool* leave) {
  if (!g::call(kLeaveTest, site)) return false;
  *leave = g::r(g::V0) != 0;
  g::charge(2);
  return true;
}

}  // namespace system_test_pages
