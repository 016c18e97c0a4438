// Guest data of the key-framed tracks: the two bank tables by id, the kind
// tables and dispatch tables of the evaluation, the layout of a bank, of a
// track and of the 196-byte track state that its owner keeps.
#pragma once
#include "guest/gx.h"
#include "guest/program_addresses.h"

namespace tracks {

// ---- routines ---------------------------------------------------------------------------------
using prog::kTrackOpen;  // (bank, track index, state, count halfword)
using prog::kOpenById;
using prog::kCountA;
constexpr u32 kCountB = 0x80034B58u;  // (bank id): the same, second table
using prog::kTrackEval;               // (frame, state, three words, three halfwords)

// ---- bank tables (8-byte entries, word +0 = bank address; id 0 = no track) --------------------
using prog::kBankTableA;
using prog::kBankTableB;
constexpr u32 kLimitA = 825;
constexpr u32 kLimitB = 646;
inline u32 bank_entry(u32 table, u32 id) { return table + 8u * id; }

// ---- kind and dispatch tables -------------------------------------------------------------------
constexpr u32 kKinds2 = 0x8011B470u;          // four s16: kind word of a two-bit field (channels 0-2)
constexpr u32 kKinds1 = 0x8011B478u;          // two s16: kind word of a one-bit field (channels 3-5)
constexpr u32 kDispatchWide = 0x8011B480u;    // five code addresses for kind words 0-4, channels 0-2
constexpr u32 kDispatchNarrow = 0x8011B498u;  // the same for channels 3-5

// The blocks of the evaluation that the dispatch tables name, by what they
// deliver: 0, the current value, a 16-bit table, a 32-bit table, the stream.
constexpr u32 kWideBlocks[5] = {0x80034CA0u, 0x80034CA8u, 0x80034CB4u, 0x80034CCCu, 0x80034CECu};
constexpr u32 kNarrowBlocks[5] = {0x80034FCCu, 0x80034FD4u, 0x80034FE0u, 0x80034FF8u, 0x80035010u};

// ---- track (track data is read by halfwords) ------------------------------------------------
enum : u32 {
  TRACK_FORMAT = 0,   // s16: -1 per-frame tables, 0xFE00 tag = channel streams, 0 empty
  TRACK_COUNT = 2,    // u16: frames 0 .. count - 1
  TRACK_LENGTHS = 4,  // six u16: channel data lengths in halfwords
  TRACK_DATA = 16,
};
constexpr u32 kStreamTag = 0xFE00;
constexpr s32 kTables = -1;

// Stream kinds (the first halfword of a headed channel).
enum : s32 { STREAM_S16 = 1, STREAM_S32 = 2, STREAM_KEYS = 5 };
// Key header bits.
enum : u32 { KEY_WIDE = 0x8000, KEY_CORRECTIONS = 0x4000, KEY_FRAME = 0x3FFF };
constexpr u32 kKeyFrames = 0x4000;  // frames from here on read 0 from a key stream

// ---- track state (196 bytes, owned by the caller) ---------------------------------------------
enum : u32 {
  STATE_FORMAT = 0,  // s16
  STATE_COUNT = 2,   // u16
  STATE_TABLES = 4,  // per-frame tables: six table addresses at +4 + 4k
};
// Channel k of a stream-format track owns the 32 bytes from +4 + 32k.
enum : u32 {
  CH_DATA = 4,         // u32: the channel's data
  CH_FRAME = 8,        // s32: frame of the current key
  CH_NEXT_FRAME = 12,  // s32: frame of the next key
  CH_VALUE = 16,       // s32: current value
  CH_NEXT_VALUE = 20,  // s32: value of the next key
  CH_READ = 24,        // u32: read position in the key stream
  CH_CORRECTION = 28,  // u32: one byte before the next key's corrections, 0 = none
  CH_KIND = 32,        // s32: kind word
};
inline u32 channel(u32 state, u32 k) { return state + 32u * k; }

// A 32-bit value of track data: its high halfword, then its low halfword.
inline u32 rd_pair(u32 a) { return (u32(g::rd16(a)) << 16) | g::rd16(a + 2); }

}  // namespace tracks
