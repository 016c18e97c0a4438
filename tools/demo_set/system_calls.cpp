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
#include <initializer_list>
#include <vector>

#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {

constexpr u32 kAddImmediate = 0x800B87E4u;  // register (bits 12-15) += word 1
constexpr u32 kMulImmediate = 0x800B89F0u;  // register (bits 12-15) *= word 1 (the low word)

constexpr u32 kStartWait = 30;  // frames before the first pass, the game in play by then

// The script words of one object, its id in the first command's upper half.
struct script {
  guest_image* img;
  std::vector<u32> w;
};
script script_of(guest_image& img, u16 id) {
  return {&img, {(u32(id) << 16) | command(img, kNoOp), command(img, kWaitFrames, kStartWait << 16)}};
}
void add(script& s, std::initializer_list<u32> words) { s.w.insert(s.w.end(), words); }
void wait_frames(script& s, u32 frames) { add(s, {command(*s.img, kWaitFrames, frames << 16)}); }
void load(script& s, u32 reg, u32 from) { add(s, {command(*s.img, kLoadWord, reg << 12), from}); }
void store(script& s, u32 value, u32 at) { add(s, {command(*s.img, kStoreWord), value, at}); }
void store_reg(script& s, u32 reg, u32 at) { add(s, {command(*s.img, kStoreRegister, reg << 16), at}); }
// Register `reg` := (it `op` the immediate), op one of the immediate commands.
void immediate(script& s, u32 op, u32 reg, u32 value) { add(s, {command(*s.img, op, reg << 12), value}); }
// The high half of the word at `at` := `high`, its low half kept; the word
// as stored stays in `reg`.
void store_high(script& s, u32 reg, u32 at, u16 high) {
  load(s, reg, at);
  immediate(s, kAndImmediate, reg, 0x0000FFFFu);
  immediate(s, kOrImmediate, reg, u32(high) << 16);
  store_reg(s, reg, at);
}
void call_short(script& s, u32 routine) { add(s, {command(*s.img, kCallShort), routine}); }
void call_long(script& s, u32 routine, u32 a1, u32 a2) { add(s, {command(*s.img, kCallLong), routine, a1, a2}); }
// The script ended by a wait for good, placed; its key word.
u32 put_script(script& s) {
  s.w.push_back(wait_here());
  const u32 at = s.img->alloc(4 * u32(s.w.size()));
  for (u32 i = 0; i < s.w.size(); ++i) s.img->w32(at + 4 * i, s.w[i]);
  return at;
}

// The link's no-reception step and its words.
constexpr u32 kNoReception = 0x8000BB28u;
constexpr u32 kPeerTypeWord = 0x802F3500u;   // its byte +2: the incoming frame's type
constexpr u32 kLagWord = 0x802F3504u;        // its high half: the frames the peer lags
constexpr u32 kLinkStateWord = 0x802CEDDCu;  // its high half: the link state
constexpr u16 kLostLag = 17;

// R0: the lag word as stored (16); R1: after the call. R2, R3, R4: the type,
// state and lag words as stored (4, 1, 17); R5, R6, R7: after the call.
u32 put_link_step(guest_image& img) {
  script s = script_of(img, 950);
  store_high(s, 0, kLagWord, kLostLag - 1);
  call_short(s, kNoReception);
  load(s, 1, kLagWord);
  load(s, 2, kPeerTypeWord);
  immediate(s, kAndImmediate, 2u, 0xFFFF00FFu);
  immediate(s, kOrImmediate, 2u, 0x00000400u);
  store_reg(s, 2, kPeerTypeWord);
  store_high(s, 3, kLinkStateWord, 1);
  store_high(s, 4, kLagWord, kLostLag);
  call_short(s, kNoReception);
  load(s, 5, kPeerTypeWord);
  load(s, 6, kLinkStateWord);
  load(s, 7, kLagWord);
  return put_script(s);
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
  script s = script_of(img, 951);
  store(s, 0x00011111u, kMarks + 0);
  store(s, 0x22220000u, kMarks + 4);
  store(s, 0x33334444u, kMarks + 8);
  call_long(s, kStartMark, kMarkY, 0);
  load(s, 0, kShotXWord);
  load(s, 1, kShotYWord);
  for (u32 k = 0; k < 4; ++k) load(s, 2 + k, kMarks + 4 * k);
  return put_script(s);
}

// All eight slots in use: slot i {i + 1, 0x100 + i, 0x200 + i}. R0, R1:
// the shot point's words; R2: the first slot's first word, R3, R4: the
// last slot's two words, R5: the word after the table, R6: that word as
// found before the call.
u32 put_mark_in_full_slots(guest_image& img) {
  script s = script_of(img, 952);
  u8 bytes[48];
  for (u32 i = 0; i < 8; ++i) {
    const u16 h[3] = {u16(i + 1), u16(0x100 + i), u16(0x200 + i)};
    for (u32 k = 0; k < 3; ++k) {
      bytes[6 * i + 2 * k] = u8(h[k] >> 8);
      bytes[6 * i + 2 * k + 1] = u8(h[k]);
    }
  }
  for (u32 k = 0; k < 12; ++k)
    store(s, u32(bytes[4 * k]) << 24 | u32(bytes[4 * k + 1]) << 16 | u32(bytes[4 * k + 2]) << 8 | bytes[4 * k + 3],
          kMarks + 4 * k);
  load(s, 6, kMarks + 48);
  call_long(s, kStartMark, kFullMarkY, 0);
  load(s, 0, kShotXWord);
  load(s, 1, kShotYWord);
  load(s, 2, kMarks + 0);
  load(s, 3, kMarks + 40);
  load(s, 4, kMarks + 44);
  load(s, 5, kMarks + 48);
  return put_script(s);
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
  script s = script_of(img, 953);
  const u32 marks[4] = {0x12345678u, 0x00000ABCu, 0x00000005u, 0x5A5AA5A5u};
  for (u32 k = 0; k < 4; ++k) store(s, marks[k], kPage + 4 * k);
  call_short(s, kPageSetUp);
  for (u32 k = 0; k < 4; ++k) load(s, k, kPage + 4 * k);
  return put_script(s);
}

// One step with the page's words `page` and the pressed bits `pressed`,
// which R7 keeps as found and puts back right after the call. R0-R3: the
// page's four words after the step.
u32 put_page_step(guest_image& img, u16 id, const u32 (&page)[4], u32 pressed) {
  script s = script_of(img, id);
  for (u32 k = 0; k < 4; ++k) store(s, page[k], kPage + 4 * k);
  load(s, 7, kPressed);
  store(s, pressed, kPressed);
  call_short(s, kPageStep);
  store_reg(s, 7, kPressed);
  for (u32 k = 0; k < 4; ++k) load(s, k, kPage + 4 * k);
  return put_script(s);
}

// The byte sum over the body's first `bytes` bytes; once the call goes on,
// R0 := 0x600D.
u32 put_byte_sum(guest_image& img, u16 id, u32 bytes) {
  script s = script_of(img, id);
  call_long(s, kByteSum, bytes, 0);
  immediate(s, kSetImmediate, 0, 0x600Du);
  return put_script(s);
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
  script s = script_of(img, 959);
  load(s, 0, kSyncWords);
  store(s, u32(kOutgoingMark) << 16, kSyncWords);
  store_high(s, 1, kIncomingWord, kIncomingMark);
  call_short(s, kMusicStep);
  load(s, 2, kSyncWords);
  load(s, 3, kIncomingWord);
  store_reg(s, 0, kSyncWords);
  return put_script(s);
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
  script s = script_of(img, 960);
  immediate(s, kSetImmediate, 7, kept);
  const u32 saved[4] = {kFadeOut, kCodes, kSoundMode, kPositionParameter};
  for (u32 k = 0; k < 4; ++k) {
    load(s, 1, saved[k]);
    store_reg(s, 1, kept + 4 * k);
  }
  store_high(s, 0, kSyncWords, kOutgoingMark);
  store_reg(s, 0, kept + 16);
  store(s, 0, kFadeOut);
  store(s, u32(kWantedMusic) << 16 | kWantedMusic, kCodes);
  store_high(s, 1, kSoundMode, 1);
  store_high(s, 1, kPositionParameter, kReportedPosition);
  store(s, kReportedPosition - 1, kPosition);
  store(s, 30, kFrames);
  store(s, 10, kPreviousLength);
  store_high(s, 1, kIncomingWord, kIncomingMark);
  call_short(s, kMusicStep);
  const u32 after[6] = {kSyncWords, kIncomingWord, kCodes, kPosition, kFrames, kPreviousLength};
  for (u32 k = 0; k < 6; ++k) load(s, 1 + k, after[k]);
  for (u32 k = 0; k < 4; ++k) {
    load(s, 0, kept + 4 * k);
    store_reg(s, 0, saved[k]);
  }
  return put_script(s);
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
  script s = script_of(img, 961);
  for (u32 k = 0; k < 4; ++k) load(s, 4 + k, kInputWords[k]);
  for (u32 k = 0; k < 4; ++k) store(s, kInputMarks[k], kInputWords[k]);
  call_short(s, kLimitedWait);
  for (u32 k = 0; k < 4; ++k) load(s, k, kInputWords[k]);
  for (u32 k = 0; k < 4; ++k) store_reg(s, 4 + k, kInputWords[k]);
  return put_script(s);
}

// The sound CPU's check screen: the bring-up (stop, shared RAM cleared,
// start, the request and its answer, the second request) and the start
// parameters it writes; then its text page cleared. It comes in
// kCheckScreenWait frames after the others, whose checks read the shared
// RAM before it. R0-R7 := the shared words of the start parameters right
// after the call.
constexpr u32 kCheckScreen = 0x8011727Cu;
constexpr u32 kCheckScreenWait = 200;
constexpr u32 kSharedRam = 0xA4400000u;
constexpr u32 kStartParameterWords[8] = {0x3050, 0x3058, 0x305C, 0x3060, 0x3064, 0x306C, 0x3070, 0x30F0};

u32 put_check_screen(guest_image& img) {
  script s = script_of(img, 962);
  wait_frames(s, kCheckScreenWait);
  call_short(s, kCheckScreen);
  for (u32 k = 0; k < 8; ++k) load(s, k, kSharedRam + kStartParameterWords[k]);
  return put_script(s);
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

u32 put_waiter(guest_image& img, u16 id) {
  script s = script_of(img, id);
  return put_script(s);
}

u32 put_channel_release(guest_image& img) {
  script s = script_of(img, 965);
  load(s, 0, kLastRequest);
  load(s, 1, kLastRequest + 4);
  store(s, 0x00030050u, kLastRequest);
  load(s, 2, kCurrentObject);
  immediate(s, kAddImmediate, 2u, 24);
  immediate(s, kMulImmediate, 2u, 0x10000u);
  store_reg(s, 2, kLastRequest + 4);
  call_short(s, kChannelRelease);
  load(s, 3, kLastRequest);
  load(s, 4, kLastRequest + 4);
  store_reg(s, 0, kLastRequest);
  store_reg(s, 1, kLastRequest + 4);
  return put_script(s);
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
