// Guest data of the bookkeeping: the block kept in backup RAM and its words,
// the attributes of its pages, and the printing of one value (count, hours
// and minutes, hours minutes and seconds) that every page shares.
#pragma once
#include "guest/gx.h"
#include "guest/text_layer/text_layer.h"
#include "guest/program_addresses.h"

namespace bookkeeping {

constexpr u32 kBlock = 0x802F3D20u;  // 644 bytes, backup blocks 3 to 6
inline u32 word(u32 offset) { return kBlock + offset; }

enum : u32 { ATTR_LABEL = 0xE000, ATTR_NONZERO = 0xD000, ATTR_ZERO = 0xF000 };
constexpr s32 kFramesPerSecond = 60;
constexpr s32 kFramesPerMinute = 3600;

using prog::kPrint;
using prog::kPrintDec;
using prog::kPrintDigits;
constexpr u32 kHoursMinutesSep = 0x802C29F0u;
constexpr u32 kHoursSecondsSep = 0x802C29F8u;

using prog::kBlockWrite;              // (backup block, source): 255 bytes
constexpr u32 kFirstBackupBlock = 3;  // blocks 3 to 6 hold the block
// The writes of backup blocks 3 to 6 from the block's four 200-byte parts,
// all from the call at `site` (false while an unwind passes).
[[nodiscard]] bool save_all(u32 site);

// The value printers, as steps a page makes in line (false while an unwind
// passes); `site` is the address of the first call, later calls follow it
// where the printer's words lay them. A printer's words: a label 5 (its call
// after three moves), a count 9 (after the attribute's 4 and three moves),
// hours and minutes 43, with seconds 61 (the first call after the first
// division's 8 words, the attribute's 4 and four moves).
constexpr int kLabelWords = 5, kCountWords = 9, kHoursMinutesWords = 43, kHoursSecondsWords = 61;
constexpr int kFirstPrintWords = 8 + 4 + 4;
[[nodiscard]] bool print_count(u32 site, s32 col, s32 row, s32 value, s32 width);
[[nodiscard]] bool print_hours_minutes(u32 site, s32 col, s32 row, s32 frames, s32 width);
[[nodiscard]] bool print_hours_seconds(u32 site, s32 col, s32 row, s32 frames, s32 width);
[[nodiscard]] bool print_label(u32 site, s32 col, s32 row, u32 text);

}  // namespace bookkeeping
