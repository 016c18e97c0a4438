// Key-framed tracks: the motion of one thing over a run of frames, three
// 32-bit channels (a position) and three 16-bit channels (three angles),
// opened from a track bank into a state that the caller owns and evaluated
// at any frame from per-frame tables, constants or key streams.
#include "guest/tracks/tracks.h"
#include "guest/gx.h"

using namespace tracks;

namespace {

// The empty result of an open: format, count and the caller's count halfword 0.
void open_empty(u32 state, u32 count_at) {
  g::wr16(state + STATE_FORMAT, 0);
  g::wr16(state + STATE_COUNT, 0);
  g::wr16(count_at, 0);
  g::charge(4);
}

// The initial kind word of channel k of a stream-format track.
s32 initial_kind(u32 format, u32 k) {
  if (k < 3) return g::rds16(kKinds2 + 2u * ((format >> (2u * k)) & 3u));
  return g::rds16(kKinds1 + 2u * ((format >> (6u + (k - 3u))) & 1u));
}

// The two copies of the channel code (channels 0-2 and 3-5) differ in their
// blocks and in the width of what they deliver.
struct group {
  bool wide;
  u32 dispatch;
  const u32* blocks;
  u32 divide_at;    // the interpolation's divide
  u32 overflow_at;  // its check of 0x80000000 / -1
};

// The most keys one evaluation reads. A stream whose key frames rise needs
// at most one key per frame below 0x4000; a stream that has no key at or
// after the frame asked for would otherwise be read on without end.
constexpr int kMaxKeysRead = int(kKeyFrames);

// The words of one pass over a channel (201 for each group): the channel's
// set-up and dispatch 12, the blocks of kinds 0-3 (2, 3, 6 and 8 words, up
// to the stream path's block), the stream path 165 and the value's store
// with the loop's test 5. Inside the stream path only its start is given:
// the split of its words is an estimate, in the order they lie. Its steps'
// own words leave 29 of the 165 over; the steps that run once hold them in
// proportion to their words (the advance's pass keeps its own), each share
// written beside its step's words below: the kind's test 1, the reading of
// the stream kind 8 (its head 2, each of the value's test and reads, the
// value's store, the keys' test and the keys' start 1), the three tests of
// the frame 1 each, the restart 8, the test of the next key 1, the
// interpolation 5, its divide 1, the correction's test and add 1 each.
constexpr int kChannelHead = 5 + 3, kDispatch = 4, kHead = kChannelHead + kDispatch;
constexpr int kBlockWords[4] = {2, 3, 6, 8};
constexpr int kBlocks = 2 + 3 + 6 + 8;
constexpr int kKeyHead = 4, kWideValue = 4, kNarrowValue = 3, kCorrectionTest = 2, kCorrection = 5, kNoCorrection = 1,
              kKeyStores = 4;
constexpr int kReadKey =
    kKeyHead + kWideValue + kNarrowValue + kCorrectionTest + kCorrection + kNoCorrection + kKeyStores;
constexpr int kKindTest = 3 + 1;
constexpr int kResolveHead = 6 + 2, kValueTest = 3 + 1, kS16 = 2 + 1, kS32 = 4 + 1, kValueStore = 3 + 1,
              kKeysTest = 2 + 1, kOtherKind = 2, kKeysStart = 4 + 1;
constexpr int kResolve = kResolveHead + kValueTest + kS16 + kS32 + kValueStore + kKeysTest + kOtherKind + kKeysStart;
constexpr int kFrameTest = 3 + 1, kOut = 2, kRestartSet = 4 + 8, kRestart = kRestartSet + kReadKey;
constexpr int kTest = 3, kAdvance = 7 + kReadKey + 2, kAdvancePass = kTest + kAdvance;
constexpr int kNextTest = 3 + 1, kInterpolation = 16 + 5, kDivide = 5 + 1, kCorrTest = 3 + 1, kCorrectionAdd = 3 + 1;
constexpr int kAfterAdvance = kNextTest + kOut + kInterpolation + kDivide + kCorrTest + kCorrectionAdd;
constexpr int kKeys = 3 * (kFrameTest + kOut) - kOut + kRestart + kAdvancePass + kAfterAdvance;
constexpr int kStream = kKindTest + kResolve + kKeys;
static_assert(kStream == 165);
constexpr int kTail = 5, kPass = kHead + kBlocks + kStream + kTail;
static_assert(kPass == 201);
// The interpolation's divide, where the stream path's words put it.
constexpr u32 kDivideOffset = 4u * u32(kStream - kDivide - kCorrTest - kCorrectionAdd);
constexpr group kWide{true, kDispatchWide, kWideBlocks, kWideBlocks[4] + kDivideOffset,
                      kWideBlocks[4] + kDivideOffset + 0x28u};
constexpr group kNarrow{false, kDispatchNarrow, kNarrowBlocks, kNarrowBlocks[4] + kDivideOffset,
                        kNarrowBlocks[4] + kDivideOffset + 0x28u};

// Reads the key whose header is `header` and whose value starts at `pos`
// into the channel's next-key fields; `base` is subtracted from the key's
// frame to size its correction area.
void read_key(u32 ch, u32 header, u32 pos, s32 base) {
  const s32 frame = s32(header & KEY_FRAME);
  g::charge(kKeyHead);
  u32 value;
  if (header & KEY_WIDE) {
    value = rd_pair(pos);
    pos += 4;
    g::charge(kWideValue);
    gx::skips(kNarrowValue);  // the halfword's read
  } else {
    value = u32(s32(g::rds16(pos)));
    pos += 2;
    g::charge(kNarrowValue);
    gx::skips(kWideValue);  // the word's read
  }
  u32 correction = 0;
  g::charge(kCorrectionTest);
  if (header & KEY_CORRECTIONS) {
    correction = pos - 1;
    pos += 2u * u32((frame - base) / 2);
    g::charge(kCorrection);
    gx::skips(kNoCorrection);  // the base's clearing
  } else {
    g::charge(kNoCorrection);
    gx::skips(kCorrection);  // the correction area
  }
  g::wr32(ch + CH_NEXT_FRAME, u32(frame));
  g::wr32(ch + CH_NEXT_VALUE, value);
  g::wr32(ch + CH_READ, pos);
  g::wr32(ch + CH_CORRECTION, correction);
  g::charge(kKeyStores);
}

// The value of a key-stream channel at frame f.
u32 key_stream(u32 ch, s32 f, const group& gr) {
  g::charge(kFrameTest);
  if (u32(f) >= kKeyFrames) {
    g::charge(kOut);
    gx::skips(kKeys - kFrameTest - kOut);  // the rest of the stream's evaluation
    return 0;
  }
  gx::skips(kOut);  // the zero's way out
  g::charge(kFrameTest);
  if (f == g::rds32(ch + CH_FRAME)) {
    g::charge(kOut);
    gx::skips(kKeys - 2 * (kFrameTest + kOut));  // the rest of the stream's evaluation
    return g::rd32(ch + CH_VALUE);
  }
  gx::skips(kOut);  // the current value's way out
  const u32 data = g::rd32(ch + CH_DATA);
  g::charge(kFrameTest);
  if (f < g::rds32(ch + CH_FRAME)) {
    // Restart from the first key: the values rise from 0 at frame -1.
    g::wr32(ch + CH_FRAME, 0xFFFFFFFFu);
    g::wr32(ch + CH_VALUE, 0);
    g::charge(kRestartSet);
    read_key(ch, g::rd16(data + 2), data + 4, 0);
  } else {
    gx::skips(kRestart);  // the restart
  }
  int read = 0;
  for (;;) {
    g::charge(kTest);
    if (g::rds32(ch + CH_NEXT_FRAME) >= f) {
      gx::skips(kAdvance);  // the advance: the pass that leaves the loop
      break;
    }
    if (++read > kMaxKeysRead) {
      kq_trap(kq_pc, g::rd32(ch + CH_READ), "key stream has no key at or after the frame");
      gx::skips(kAdvance + kAfterAdvance);  // the advance and the rest of the evaluation
      return 0;
    }
    const s32 f0 = g::rds32(ch + CH_NEXT_FRAME);
    g::wr32(ch + CH_FRAME, u32(f0));
    g::wr32(ch + CH_VALUE, g::rd32(ch + CH_NEXT_VALUE));
    const u32 pos = g::rd32(ch + CH_READ);
    g::charge(7);
    read_key(ch, g::rd16(pos), pos + 2, f0);
    gx::loop_pass(2, kAdvancePass);
  }
  const s32 f1 = g::rds32(ch + CH_NEXT_FRAME);
  g::charge(kNextTest);
  if (f == f1) {
    g::charge(kOut);
    gx::skips(kAfterAdvance - kNextTest - kOut);  // the interpolation
    return g::rd32(ch + CH_NEXT_VALUE);
  }
  gx::skips(kOut);  // the next value's way out
  const s32 f0 = g::rds32(ch + CH_FRAME);
  const u32 v0 = g::rd32(ch + CH_VALUE);
  const u32 v1 = g::rd32(ch + CH_NEXT_VALUE);
  const u32 d = u32(f) - u32(f0);
  const u32 blend = v1 * d + v0 * (u32(f1) - u32(f));
  gx::host_multiplies(2);
  g::charge(3 * 2);
  g::charge(kInterpolation);
  u32 q = u32(gx::div_checked(blend, u32(f1) - u32(f0), gr.divide_at, 35 + kDivide, gr.overflow_at));
  g::pc(gr.divide_at + 4u * kDivide);
  const u32 correction = g::rd32(ch + CH_CORRECTION);
  g::charge(kCorrTest);
  if (correction != 0) {
    q += u32(s32(g::rds8(correction + d)));
    g::charge(kCorrectionAdd);
  } else {
    gx::skips(kCorrectionAdd);  // the correction's add
  }
  return q;
}

// The value of channel k (of group `gr`) at frame f into *out; false when
// a dispatch entry names no block of the routine (the core's jump has taken
// it over).
bool channel_value(u32 state, u32 k, s32 f, const group& gr, u32* out) {
  const u32 ch = channel(state, k);
  const s32 kind = g::rds32(ch + CH_KIND);
  const u32 data = g::rd32(ch + CH_DATA);
  g::charge(kChannelHead);
  if (kind >= 0 && kind <= 4) {
    const u32 target = g::rd32(gr.dispatch + 4u * u32(kind));
    g::charge(kDispatch);
    int block = -1;
    for (int b = 0; b < 5; ++b)
      if (target == gr.blocks[b]) block = b;
    if (block < 0) {
      g::jump(target);
      return false;
    }
    g::pc(target);
    if (block < 4) {
      g::charge(kBlockWords[block]);
      gx::skips(kBlocks - kBlockWords[block] + kStream);  // the other blocks, the stream path
    }
    switch (block) {
      case 0:
        *out = 0;
        return true;
      case 1:
        *out = g::rd32(ch + CH_VALUE);
        return true;
      case 2:
        *out = gr.wide ? u32(s32(g::rds16(data + 2u * u32(f)))) : g::rd16(data + 2u * u32(f));
        return true;
      case 3:
        *out = gr.wide ? rd_pair(data + 4u * u32(f)) : g::rd16(data + 4u * u32(f) + 2u);
        return true;
      default:
        break;  // the stream path; the kind word is not negative here
    }
    gx::skips(kBlocks);  // the blocks of kinds 0-3
  } else {
    gx::skips(kDispatch + kBlocks);  // the dispatch and its blocks
  }
  g::charge(kKindTest);
  if (kind < 0) {
    // The first evaluation after an open reads the stream kind.
    const s32 s = g::rds16(data);
    g::wr32(ch + CH_KIND, u32(s));
    g::charge(kResolveHead + kValueTest);
    if (s == STREAM_S16 || s == STREAM_S32) {
      const bool narrow = s == STREAM_S16;
      const u32 v = narrow ? u32(s32(g::rds16(data + 2))) : rd_pair(data + 2);
      g::charge(narrow ? kS16 : kS32);
      gx::skips(narrow ? kS32 : kS16);  // the other width's read
      g::wr32(ch + CH_VALUE, v);
      g::charge(kValueStore);
      gx::skips(kKeysTest + kOtherKind + kKeysStart + kKeys);  // the other kinds, the key stream
      *out = v;
      return true;
    }
    gx::skips(kS16 + kS32 + kValueStore);  // the values of kinds 1 and 2
    g::charge(kKeysTest);
    if (s != STREAM_KEYS) {
      *out = 0;
      g::charge(kOtherKind);
      gx::skips(kKeysStart + kKeys);  // the key stream
      return true;
    }
    gx::skips(kOtherKind);  // the zero of other kinds
    g::wr32(ch + CH_FRAME, 0x7FFF);
    g::wr32(ch + CH_NEXT_FRAME, 0xFFFF8001u);
    g::charge(kKeysStart);
  } else {
    gx::skips(kResolve);  // the stream kind's reading
  }
  *out = key_stream(ch, f, gr);
  return true;
}

}  // namespace

// Opens track a1 of the bank at a0 into the state a2; the frame count also
// goes to the halfword a3.
// The six channels of each format are written out one after the other, six
// and ten words a channel; the split between the steps is an estimate.
GUEST_ROUTINE(80034878, 80034A88) {
  const u32 bank = g::r(g::A0);
  const s32 index = g::rs(g::A1);
  const u32 state = g::r(g::A2);
  const u32 count_at = g::r(g::A3);
  // The words after the bounds' test: the empty result and its return (6),
  // the start words' pass (8), the stores (10), the two formats' tests and
  // channels (2 + 36, 2 + 60), the end and its return (4).
  constexpr int kTablesWords = 6 * 6, kStreamWords = 6 * 10;
  g::pc(0x80034878u);
  const s32 n = g::rds16(bank);
  g::charge(5);
  if (index < 0 || index >= n) {
    g::pc(0x8003488Cu);
    open_empty(state, count_at);
    gx::skips(8 + 10 + 2 + kTablesWords + 2 + kStreamWords + 4);  // the opening and its return
    g::ret();
    return;
  }
  gx::skips(4 + 2);  // the empty result and its return
  // Start words of tracks 1 .. index, each one that falls carrying 0x10000.
  g::pc(0x8003488Cu);
  u32 offset = 0;
  u32 carry = 0, before = 0;
  if (index < 1) gx::skips(8);  // no start word to read
  for (s32 k = 1; k <= index; ++k) {
    const u32 w = g::rd16(bank + 2u * u32(k));
    if (w < before) carry += 0x10000u;
    before = w;
    offset = w + carry;
    gx::pass_end(k < index, 8, 8);
  }
  const u32 track = bank + 2u * u32(n) + 2u * offset;
  g::pc(0x800348ACu);
  const s32 format = g::rds16(track + TRACK_FORMAT);
  const u16 count = g::rd16(track + TRACK_COUNT);
  g::wr16(state + STATE_FORMAT, u16(format));
  g::wr16(count_at, count);
  g::wr16(state + STATE_COUNT, count);
  g::charge(10 + 2);
  if (format == kTables) {
    gx::skips(2 + kStreamWords);  // the stream format's test and channels
    u32 data = track + TRACK_DATA;
    for (u32 k = 0; k < 6; ++k) {
      g::wr32(state + STATE_TABLES + 4u * k, data);
      data += 2u * g::rd16(track + TRACK_LENGTHS + 2u * k);
      g::charge(6);
    }
  } else {
    gx::skips(kTablesWords);  // the table format's channels
    g::charge(2);
    if ((u32(format) & kStreamTag) == kStreamTag) {
      u32 data = track + TRACK_DATA;
      for (u32 k = 0; k < 6; ++k) {
        const u32 ch = channel(state, k);
        g::wr32(ch + CH_DATA, data);
        g::wr32(ch + CH_KIND, u32(initial_kind(u32(format), k)));
        data += 2u * g::rd16(track + TRACK_LENGTHS + 2u * k);
        g::charge(10);
      }
    } else {
      gx::skips(kStreamWords);  // the stream format's channels
    }
  }
  g::pc(0x800349D4u);
  g::charge(2);
  g::ret();
}

// Opens a track by bank id: a1 >= 0 names track a1 of a bank of the first
// table, a negative a1 track 0 of a bank of the second.
// The split of the 40 words between the steps is an estimate (only the range
// is given), and the step addresses and the call's site are where it puts
// them: the frame 2, the table's choice 9 and the id's bounds 8, the bank's
// read 6, the empty result's stores 4, the opening's four moves and its pair,
// the reload and the frame's end 3, the return 2.
constexpr gx::step kOpenSteps[] = {
    {.name = "frame", .fixed = 2},  // sp, ra
    {.name = "choice", .words = 9}, {.name = "bounds", .words = 8}, {.name = "bank", .words = 6},
    {.name = "empty", .words = 4},  {.name = "open", .words = 4},   {.name = "open_call", .fixed = 2},
    {.name = "close", .words = 3},  {.name = "return", .fixed = 2},
};
constexpr gx::layout kOpen = gx::lay_out({.first = 0x80034A8Cu, .last = 0x80034B28u}, kOpenSteps);

GUEST_ROUTINE(80034A8C, 80034B28) {
  constexpr gx::laid<kOpen> lay;
  gx::frame fr(24, 16);
  lay.run("frame");
  const u32 state = g::r(g::A2);
  const u32 count_at = g::r(g::A3);
  g::pc(lay.at("choice"));
  u32 id = g::r(g::A0) & 0xFFFFu;
  const bool first = g::rs(g::A1) >= 0;
  const u32 table = first ? kBankTableA : kBankTableB;
  const u32 limit = first ? kLimitA : kLimitB;
  const u32 index = first ? g::r(g::A1) : 0u;
  lay.run("choice");
  if (id == 0 || id >= limit) id = 0;
  lay.run("bounds");
  const u32 bank = g::rd32(bank_entry(table, id));
  lay.run("bank");
  if (id == 0) {
    g::pc(lay.at("empty"));
    lay.lead("empty");  // open_empty charges its stores
    open_empty(state, count_at);
    lay.skip("open", "open_call");  // the opening's call
  } else {
    lay.skip("empty");  // the empty result's stores
    lay.lead("open");
    if (!gx::call4(kTrackOpen, lay.at("open_call"), bank, index, state, count_at)) return;
  }
  g::pc(lay.at("close"));
  lay.run("close");
  fr.pop();
  g::ret();
}

namespace {
// v0 = the frame count of track 0 of the bank of `id` in `table`.
void count_of(u32 table, u32 at) {
  g::pc(at);
  const u32 bank = g::rd32(bank_entry(table, g::r(g::A0) & 0xFFFFu));
  const s32 n = g::rds16(bank);
  g::r(g::V0, u32(s32(g::rds16(bank + 2u * u32(n) + 2u))));
  gx::exit_stretch(at, at + 0x28);
  g::ret();
}
}  // namespace

// Frame count of track 0 of a bank of the first table, by id.
GUEST_ROUTINE(80034B2C, 80034B54) { count_of(kBankTableA, 0x80034B2Cu); }

// The same for the second table.
GUEST_ROUTINE(80034B58, 80034B80) { count_of(kBankTableB, 0x80034B58u); }

// Evaluates the track state a1 at frame a0: channels 0-2 to the words at a2,
// channels 3-5 to the halfwords at a3.
GUEST_ROUTINE(80034B84, 800352C4) {
  // The words before the channels' loops (59, an estimate of their split):
  // the tests 7, the zeros 5 and their return, the per-frame tables' test 2,
  // their copies 33 and their return, the tag's test 3 and its return, the
  // loops' set-up 3; between the two loops 2, after them the return.
  constexpr int kTests = 7, kZeros = 5 + 2, kTableTest = 2, kCopies = 33 + 2, kTagTest = 3, kUntagged = 2, kSetUp = 3;
  constexpr int kBetween = 2, kLoops = kSetUp + kPass + kBetween + kPass + 2;
  static_assert(kTests + kZeros + kTableTest + kCopies + kTagTest + kUntagged + kLoops == 465);
  const s32 f = g::rs(g::A0);
  const u32 state = g::r(g::A1);
  const u32 words = g::r(g::A2);
  const u32 halves = g::r(g::A3);
  g::pc(0x80034B84u);
  const s32 format = g::rds16(state + STATE_FORMAT);
  g::charge(2);
  bool empty = format == 0;
  if (empty) {
    gx::skips(kTests - 2);  // the frame's tests
  } else {
    g::charge(2);
    empty = f < 0;
    if (empty) {
      gx::skips(kTests - 4);  // the count's test
    } else {
      g::charge(kTests - 4);
      empty = f >= g::rds16(state + STATE_COUNT);
    }
  }
  if (empty) {
    g::pc(0x80034BB0u);
    for (u32 k = 0; k < 3; ++k) g::wr32(words + 4u * k, 0);
    for (u32 k = 0; k < 3; ++k) g::wr16(halves + 2u * k, 0);
    g::charge(kZeros - 2);
    gx::skips(kTableTest + kCopies + kTagTest + kUntagged + kLoops);  // all after the zeros
    g::ret();
    return;
  }
  gx::skips(kZeros);  // the zeros
  g::charge(kTableTest);
  if (format == kTables) {
    g::pc(0x80034BDCu);
    for (u32 k = 0; k < 3; ++k) {
      const u32 table = g::rd32(state + STATE_TABLES + 4u * k);
      g::wr32(words + 4u * k, rd_pair(table + 4u * u32(f)));
      g::charge(6);
    }
    for (u32 k = 3; k < 6; ++k) {
      const u32 table = g::rd32(state + STATE_TABLES + 4u * k);
      g::wr16(halves + 2u * (k - 3u), g::rd16(table + 2u * u32(f)));
      g::charge(5);
    }
    gx::skips(kTagTest + kUntagged + kLoops);  // the tagged formats' way
    g::ret();
    return;
  }
  gx::skips(kCopies);  // the per-frame tables
  g::charge(kTagTest);
  if ((u32(format) & kStreamTag) != kStreamTag) {
    gx::skips(kLoops);  // the channels
    g::ret();
    return;
  }
  gx::skips(kUntagged);  // the untagged format's return
  g::charge(kSetUp);
  for (u32 k = 0; k < 3; ++k) {
    g::pc(0x80034C70u);
    u32 v = 0;
    if (!channel_value(state, k, f, kWide, &v)) return;
    g::pc(0x80034F80u);
    g::wr32(words + 4u * k, v);
    gx::pass_end(k + 1 < 3, kTail, kPass);
  }
  g::charge(kBetween);
  for (u32 k = 3; k < 6; ++k) {
    g::pc(0x80034F9Cu);
    u32 v = 0;
    if (!channel_value(state, k, f, kNarrow, &v)) return;
    g::pc(0x800352A8u);
    g::wr16(halves + 2u * (k - 3u), u16(v));
    gx::pass_end(k + 1 < 6, kTail, kPass);
  }
  g::pc(0x800352C4u);
  g::ret();
}
