// The system calls' road: objects brought in by the handlers' gate in a game
// started after exactly twenty-two coins, whose scripts call, through the
// routine-call commands (a0 the object body, the long form's words 2 and 3
// in a1 and a2), routines of the link, the gun's marks, the checksum page,
// the music, the system layer's inputs and the sound CPU's start that no
// code calls. Each object sets up in one pass of its script what the
// routine reads, calls it and copies what it left into its script
// registers, so that no frame's own run of the same steps comes in between;
// what it stored only for the call it puts back in the same pass.
//
// - The link's no-reception step (id 950): the lag 16 (below the limit: it
//   grows to 17), then the lag 17 with the frame type 4 and the link state
//   1 (at the limit: the type 0 and the state 2, the lag kept).
// - Starting a shot mark (ids 951, 952), at x the low half of the body's
//   address and y the command's word 2: with the first slot in use (1
//   frame left) and the second free (0 frames left); and with all eight
//   slots in use, where only the shot point is written.
// - The checksum page: its set-up (id 953) over marks in its words; its
//   step (ids 954-956) with newly pressed player-1 bits stored just before
//   the call and put back just after: the cursor moved and a digit edited,
//   both sums over a block of this file's, the cursor and the digits
//   wrapping at their ends, the sums asked for over a length of 0.
// - The byte sum (ids 957, 958) over the body's first byte (no halfword:
//   the sum 0 holds the script on the call) and its first four bytes.
// - The music step (ids 959, 960): with the music switch 0 (the outgoing
//   sync word 0, the incoming one kept) and with the switch as the game
//   left it (the incoming word cleared, the position followed).
// - The wait for a player-1 input with a limit (id 961), through the input
//   words of the system layer's input read.
// - The sound CPU's check screen (id 962), later than the others: one
//   bring-up of the sound CPU and its start parameters.
// - The channel release (id 965) on the negative channel that the low half
//   of its body's address gives, behind two objects that only wait.
#include <vector>

#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {

constexpr u32 kNoOp = 0x800B751Cu;
constexpr u32 kCallShort = 0x800B7810u;     // calls word 1 with the body until done
constexpr u32 kCallLong = 0x800B7884u;      // calls word 1 with a1, a2 = words 2, 3 until done
constexpr u32 kLoadWord = 0x800B7DE4u;      // register (bits 12-15) := the word at the address in word 1
constexpr u32 kStoreWord = 0x800B7E88u;     // the word at the address in word 2 := word 1
constexpr u32 kStoreReg = 0x800B7ECCu;      // the word at the address in word 1 := register (bits 16-19)
constexpr u32 kSetImmediate = 0x800B8744u;  // register (bits 12-15) := word 1
constexpr u32 kAndImmediate = 0x800B8B84u;  // register (bits 12-15) &= word 1
constexpr u32 kOrImmediate = 0x800B8C2Cu;   // register (bits 12-15) |= word 1
constexpr u32 kAddImmediate = 0x800B87E4u;  // register (bits 12-15) += word 1
constexpr u32 kMulImmediate = 0x800B89F0u;  // register (bits 12-15) *= word 1 (the low word)
constexpr u32 kWaitFrames = 0x800BA850u;    // waits the frames in its upper half

constexpr u32 kStartWait = 30;  // frames before the first pass, the game in play by then

// The script words of one object, its id in the first command's upper half.
struct script {
  guest_image& img;
  std::vector<u32> w;
  script(guest_image& image, u16 id) : img(image) {
    w = {(u32(id) << 16) | command(img, kNoOp), command(img, kWaitFrames, kStartWait << 16)};
  }
  void load(u32 reg, u32 from) { w.insert(w.end(), {command(img, kLoadWord, reg << 12), from}); }
  void store(u32 value, u32 at) { w.insert(w.end(), {command(img, kStoreWord), value, at}); }
  void store_reg(u32 reg, u32 at) { w.insert(w.end(), {command(img, kStoreReg, reg << 16), at}); }
  void set(u32 reg, u32 value) { w.insert(w.end(), {command(img, kSetImmediate, reg << 12), value}); }
  // The high half of the word at `at` := `high`, its low half kept; the
  // word as stored stays in `reg`.
  void store_high(u32 reg, u32 at, u16 high) {
    load(reg, at);
    w.insert(w.end(), {command(img, kAndImmediate, reg << 12), 0x0000FFFFu});
    w.insert(w.end(), {command(img, kOrImmediate, reg << 12), u32(high) << 16});
    store_reg(reg, at);
  }
  void call_short(u32 routine) { w.insert(w.end(), {command(img, kCallShort), routine}); }
  void call_long(u32 routine, u32 a1, u32 a2) { w.insert(w.end(), {command(img, kCallLong), routine, a1, a2}); }
  u32 put() {
    w.push_back(wait_here());
    const u32 s = img.alloc(4 * u32(w.size()));
    for (u32 i = 0; i < w.size(); ++i) img.w32(s + 4 * i, w[i]);
    return s;
  }
};

// The link's no-reception step and its words.
constexpr u32 kNoReception = 0x8000BB28u;
constexpr u32 kPeerTypeWord = 0x802F3500u;   // its byte +2: the incoming frame's type
constexpr u32 kLagWord = 0x802F3504u;        // its high half: the frames the peer lags
constexpr u32 kLinkStateWord = 0x802CEDDCu;  // its high half: the link state
constexpr u16 kLostLag = 17;

// R0: the lag word as stored (16); R1: after the call. R2, R3, R4: the type,
// state and lag words as stored (4, 1, 17); R5, R6, R7: after the call.
u32 put_link_step(guest_image& img) {
  script s(img, 950);
  s.store_high(0, kLagWord, kLostLag - 1);
  s.call_short(kNoReception);
  s.load(1, kLagWord);
  s.load(2, kPeerTypeWord);
  s.w.insert(s.w.end(), {command(img, kAndImmediate, 2u << 12), 0xFFFF00FFu});
  s.w.insert(s.w.end(), {command(img, kOrImmediate, 2u << 12), 0x00000400u});
  s.store_reg(2, kPeerTypeWord);
  s.store_high(3, kLinkStateWord, 1);
  s.store_high(4, kLagWord, kLostLag);
  s.call_short(kNoReception);
  s.load(5, kPeerTypeWord);
  s.load(6, kLinkStateWord);
  s.load(7, kLagWord);
  return s.put();
}

// Starting a shot mark: the shot point's halfwords (x at 0x802CEF52, the
// low half of its word; y at 0x802CEF84, the high half of its word) and
// the eight 6-byte slots from 0x80338D30 (frames left, x, y).
constexpr u32 kStartMark = 0x80090B14u;
constexpr u32 kShotXWord = 0x802CEF50u, kShotYWord = 0x802CEF84u;
constexpr u32 kMarks = 0x80338D30u;
constexpr u32 kMarkY = 0x1234u, kFullMarkY = 0x0567u;

// R0, R1: the shot point's words; R2-R5: the words 0x80338D30-0x80338D3C
// (slot 0 {1, 0x1111, 0x2222}, slot 1 {0, 0x3333, 0x4444} as stored, slot
// 2's first word as found).
u32 put_mark_in_free_slot(guest_image& img) {
  script s(img, 951);
  s.store(0x00011111u, kMarks + 0);
  s.store(0x22220000u, kMarks + 4);
  s.store(0x33334444u, kMarks + 8);
  s.call_long(kStartMark, kMarkY, 0);
  s.load(0, kShotXWord);
  s.load(1, kShotYWord);
  for (u32 k = 0; k < 4; ++k) s.load(2 + k, kMarks + 4 * k);
  return s.put();
}

// All eight slots in use: slot i {i + 1, 0x100 + i, 0x200 + i}. R0, R1:
// the shot point's words; R2: the first slot's first word, R3, R4: the
// last slot's two words, R5: the word after the table, R6: that word as
// found before the call.
u32 put_mark_in_full_slots(guest_image& img) {
  script s(img, 952);
  u8 bytes[48];
  for (u32 i = 0; i < 8; ++i) {
    const u16 h[3] = {u16(i + 1), u16(0x100 + i), u16(0x200 + i)};
    for (u32 k = 0; k < 3; ++k) {
      bytes[6 * i + 2 * k] = u8(h[k] >> 8);
      bytes[6 * i + 2 * k + 1] = u8(h[k]);
    }
  }
  for (u32 k = 0; k < 12; ++k)
    s.store(u32(bytes[4 * k]) << 24 | u32(bytes[4 * k + 1]) << 16 | u32(bytes[4 * k + 2]) << 8 | bytes[4 * k + 3],
            kMarks + 4 * k);
  s.load(6, kMarks + 48);
  s.call_long(kStartMark, kFullMarkY, 0);
  s.load(0, kShotXWord);
  s.load(1, kShotYWord);
  s.load(2, kMarks + 0);
  s.load(3, kMarks + 40);
  s.load(4, kMarks + 44);
  s.load(5, kMarks + 48);
  return s.put();
}

// The checksum page: the area's start and length, the digit cursor, the
// word sum and the byte sum (halfwords at +12 and +14), and the newly
// pressed player-1 bits it reads.
constexpr u32 kPageSetUp = 0x80116B20u, kPageStep = 0x80116B7Cu, kByteSum = 0x80116AE8u;
constexpr u32 kPage = 0x802D3030u;
constexpr u32 kPressed = 0x802CF0E0u;
constexpr u32 kLeft = 0x20, kRight = 0x10, kUp = 0x80, kDown = 0x40, kSum = 0x08, kSumToo = 0x800;
// The page's five label records (column, row, attribute, text), program data
// that comes with the set.
constexpr u32 kLabels = 0x802BE3E0u;
struct label {
  u32 column, row;
  const char* text;
};
constexpr label kLabelTexts[5] = {
    {12, 3, "CHECK SUM"}, {0, 7, "START"}, {19, 7, "LENGTH"}, {8, 11, "WORD SUM"}, {8, 12, "BYTE SUM"}};
// The area the step sums: four halfwords.
constexpr u8 kSummed[8] = {0xFF, 0xFE, 0x80, 0x01, 0x12, 0x34, 0xF0, 0x0F};

void put_labels(guest_image& img) {
  for (u32 i = 0; i < 5; ++i) {
    const u32 rec = kLabels + 16 * i;
    img.w32(rec + 0, kLabelTexts[i].column);
    img.w32(rec + 4, kLabelTexts[i].row);
    img.w32(rec + 8, 0);
    img.w32(rec + 12, img.alloc_str(kLabelTexts[i].text));
  }
}

// R0-R3: the page's four words after the set-up, marks stored before it.
u32 put_page_set_up(guest_image& img) {
  script s(img, 953);
  const u32 marks[4] = {0x12345678u, 0x00000ABCu, 0x00000005u, 0x5A5AA5A5u};
  for (u32 k = 0; k < 4; ++k) s.store(marks[k], kPage + 4 * k);
  s.call_short(kPageSetUp);
  for (u32 k = 0; k < 4; ++k) s.load(k, kPage + 4 * k);
  return s.put();
}

// One step with the page's words `page` and the pressed bits `pressed`,
// which R7 keeps as found and puts back right after the call. R0-R3: the
// page's four words after the step.
u32 put_page_step(guest_image& img, u16 id, const u32 (&page)[4], u32 pressed) {
  script s(img, id);
  for (u32 k = 0; k < 4; ++k) s.store(page[k], kPage + 4 * k);
  s.load(7, kPressed);
  s.store(pressed, kPressed);
  s.call_short(kPageStep);
  s.store_reg(7, kPressed);
  for (u32 k = 0; k < 4; ++k) s.load(k, kPage + 4 * k);
  return s.put();
}

// The byte sum over the body's first `bytes` bytes; once the call goes on,
// R0 := 0x600D.
u32 put_byte_sum(guest_image& img, u16 id, u32 bytes) {
  script s(img, id);
  s.call_long(kByteSum, bytes, 0);
  s.set(0, 0x600Du);
  return s.put();
}

// The music step and its words: the outgoing sync word and the music
// switch (the high and low halves of 0x802CEFB8), the incoming sync word
// (the high half of 0x802CEFBC), the fade-out flag.
constexpr u32 kMusicStep = 0x8009DBBCu;
constexpr u32 kSyncWords = 0x802CEFB8u, kIncomingWord = 0x802CEFBCu, kFadeOut = 0x802CEB44u;
constexpr u16 kOutgoingMark = 0x0001;  // never built: a prediction below 2 frames goes out as 15
constexpr u16 kIncomingMark = 0x5A70;  // same code bits as music 0x15, no change predicted

// The switch 0: R0 the switch word as found; R1 the incoming word as
// stored; R2, R3 both after the call; then the switch word is put back.
u32 put_music_switched_off(guest_image& img) {
  script s(img, 959);
  s.load(0, kSyncWords);
  s.store(u32(kOutgoingMark) << 16, kSyncWords);
  s.store_high(1, kIncomingWord, kIncomingMark);
  s.call_short(kMusicStep);
  s.load(2, kSyncWords);
  s.load(3, kIncomingWord);
  s.store_reg(0, kSyncWords);
  return s.put();
}

// The switch as found (the switch word with the outgoing mark kept at +16
// of the block at R7) and,
// for the call alone, the fade-out flag 0, music 0x15 wanted and seen last
// step, the sound mode 1, the incoming word 0x5A70 (the same music, no
// change predicted: no start and no re-synchronisation), the music position
// 0x33 in parameter word 0xE4, position 0x32 seen for 30 frames, the
// previous one 10 frames long. After the call R1-R6 := the sync words, the
// seen and wanted codes, the current position, its frame count and the
// previous length; then the fade-out flag, the codes, the sound mode and
// the parameter word are put back (R7 and the block at R7 keep them as
// found: +0 the flag, +4 the codes, +8 the sound mode, +12 the parameter).
constexpr u32 kCodes = 0x802CEB38u, kSoundMode = 0x802CEFC4u;
constexpr u32 kPosition = 0x802CEB48u, kFrames = 0x802CEB4Cu, kPreviousLength = 0x802CEB50u;
constexpr u32 kPositionParameter = 0xA44003C8u;  // parameter word 0xE4 (the high half)
constexpr u16 kWantedMusic = 0x15, kReportedPosition = 0x33;

u32 put_music_switched_on(guest_image& img) {
  const u32 kept = img.alloc(20);
  script s(img, 960);
  s.set(7, kept);
  const u32 saved[4] = {kFadeOut, kCodes, kSoundMode, kPositionParameter};
  for (u32 k = 0; k < 4; ++k) {
    s.load(1, saved[k]);
    s.store_reg(1, kept + 4 * k);
  }
  s.store_high(0, kSyncWords, kOutgoingMark);
  s.store_reg(0, kept + 16);
  s.store(0, kFadeOut);
  s.store(u32(kWantedMusic) << 16 | kWantedMusic, kCodes);
  s.store_high(1, kSoundMode, 1);
  s.store_high(1, kPositionParameter, kReportedPosition);
  s.store(kReportedPosition - 1, kPosition);
  s.store(30, kFrames);
  s.store(10, kPreviousLength);
  s.store_high(1, kIncomingWord, kIncomingMark);
  s.call_short(kMusicStep);
  const u32 after[6] = {kSyncWords, kIncomingWord, kCodes, kPosition, kFrames, kPreviousLength};
  for (u32 k = 0; k < 6; ++k) s.load(1 + k, after[k]);
  for (u32 k = 0; k < 4; ++k) {
    s.load(0, kept + 4 * k);
    s.store_reg(0, saved[k]);
  }
  return s.put();
}

// The wait for a newly pressed player-1 input with a limit, and the input
// read's words it runs through: player 1's held and new words, player 2's
// held and new words. Marks are stored in the four; R0-R3 := the four
// after the call, and the words as found (kept in R4-R7 meanwhile) are put
// back.
constexpr u32 kLimitedWait = 0x80110178u;
constexpr u32 kInputWords[4] = {0x802CF08Cu, 0x802CF0E0u, 0x802CF110u, 0x802CF0D8u};
constexpr u32 kInputMarks[4] = {0x00000FFFu, 0x00000ABCu, 0x00000FFFu, 0x00000CBAu};

u32 put_limited_wait(guest_image& img) {
  script s(img, 961);
  for (u32 k = 0; k < 4; ++k) s.load(4 + k, kInputWords[k]);
  for (u32 k = 0; k < 4; ++k) s.store(kInputMarks[k], kInputWords[k]);
  s.call_short(kLimitedWait);
  for (u32 k = 0; k < 4; ++k) s.load(k, kInputWords[k]);
  for (u32 k = 0; k < 4; ++k) s.store_reg(4 + k, kInputWords[k]);
  return s.put();
}

// The sound CPU's check screen: the bring-up (stop, shared RAM cleared,
// start, the request and its answer, the second request) and the start
// parameters it writes; then its text page cleared. It comes in
// kCheckScreenWait frames after the others, whose checks read the shared
// RAM before it. R0-R7 := the shared words of the start parameters right
// after the call.
constexpr u32 kCheckScreen = 0x8011727Cu;
constexpr u32 kCheckScreenWait = 120;
constexpr u32 kSharedRam = 0xA4400000u;
constexpr u32 kStartParameterWords[8] = {0x3050, 0x3058, 0x305C, 0x3060, 0x3064, 0x306C, 0x3070, 0x30F0};

u32 put_check_screen(guest_image& img) {
  script s(img, 962);
  s.w.push_back(command(img, kWaitFrames, kCheckScreenWait << 16));
  s.call_short(kCheckScreen);
  for (u32 k = 0; k < 8; ++k) s.load(k, kSharedRam + kStartParameterWords[k]);
  return s.put();
}

// The channel release, whose channel is the low half of a0 (the body's
// address), sign-extended: two objects that only wait (ids 963, 964) come
// first, so that the releaser's record lies where that half is 0x8000 or
// more, a channel below 3. The releaser (id 965) gives the last request
// entry state 3, code 0x50 and its own channel (the current-object word,
// the record's address, + 24, times 0x10000: the body's low half in the
// high half), calls the release and copies the entry's two words into R3
// and R4; then it puts back the entry's words as found (R0, R1).
constexpr u32 kChannelRelease = 0x8009EEA8u;
constexpr u32 kCurrentObject = 0x802CEEA8u;
constexpr u32 kLastRequest = 0x802D1B20u + 40 * 29;  // state, code; channel, sound

u32 put_waiter(guest_image& img, u16 id) { return script(img, id).put(); }

u32 put_channel_release(guest_image& img) {
  script s(img, 965);
  s.load(0, kLastRequest);
  s.load(1, kLastRequest + 4);
  s.store(0x00030050u, kLastRequest);
  s.load(2, kCurrentObject);
  s.w.insert(s.w.end(), {command(img, kAddImmediate, 2u << 12), 24});
  s.w.insert(s.w.end(), {command(img, kMulImmediate, 2u << 12), 0x10000u});
  s.store_reg(2, kLastRequest + 4);
  s.call_short(kChannelRelease);
  s.load(3, kLastRequest);
  s.load(4, kLastRequest + 4);
  s.store_reg(0, kLastRequest);
  s.store_reg(1, kLastRequest + 4);
  return s.put();
}

}  // namespace

u32 put_system_calls(guest_image& img) {
  put_labels(img);
  const u32 summed = img.alloc(256 + 16);
  const u32 area = (summed + 255) & ~255u;  // digit 1 of area + 0x10 is 1
  for (u32 i = 0; i < 8; ++i) img.w8(area + i, kSummed[i]);
  // The step's three cases: cursor 8 (the start's lowest digit) moved left
  // to 9, digit 1 of the start stepped down (area + 0x10 to area), both sums
  // over 8 bytes; cursor 14 moved left (wrapping to 0) and the length's
  // lowest digit up by 2 (0x2E wraps to 0x20); cursor 0 moved right
  // (wrapping to 14) and the start's digit 6 down (0 wraps to 15), the sums
  // asked for over a length of 0 (they keep their values).
  const u32 moved[4] = {area + 0x10, 8, 8, 0x11112222u};
  const u32 wrapped_left[4] = {0x01234560u, 0x2E, 14, 0x11112222u};
  const u32 wrapped_right[4] = {0x10345678u, 0, 0, 0x11112222u};
  return key_list(
      img, {put_link_step(img), put_mark_in_free_slot(img), put_mark_in_full_slots(img), put_page_set_up(img),
            put_page_step(img, 954, moved, kLeft | kDown | kSum), put_page_step(img, 955, wrapped_left, kLeft | kUp),
            put_page_step(img, 956, wrapped_right, kRight | kDown | kSumToo), put_byte_sum(img, 957, 1),
            put_byte_sum(img, 958, 4), put_music_switched_off(img), put_music_switched_on(img), put_limited_wait(img),
            put_check_screen(img), put_waiter(img, 963), put_waiter(img, 964), put_channel_release(img)});
}

}  // namespace demo
