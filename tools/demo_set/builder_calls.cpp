// The builders' road: objects brought in by the handlers' gate in a game
// started after exactly eighteen coins, whose scripts call routines of the
// model-draw layer that no code of the program calls, through the script's
// long routine call (a0 the object body, a1 and a2 the command's words 2
// and 3), and a part drawn by the register-6 builder of the track-posed
// parts.
//
// The body's first words are the script state: the state flags, the name
// word (the word after the script's first: each caller's script begins
// with a compare whose immediate is that name), the key (the script's
// start), the command pointer and the continuation word. The routines that
// read a point, a matrix, a model list or a direct entry at a0 read those.
//
// - The direct entry (id 870): the 28 halfwords of its body go to the
//   geometry chip's direct control port.
// - The triangles (id 871): three points, the body's (x the flags, y the
//   name, z the key) and two of this file's blocks, as four direct entries
//   on the program's template.
// - The axes indicator (id 872): the body's first nine halfwords as the
//   matrix whose axes are drawn as twelve direct entries; then the
//   indicator's projection block, which the script marks before the call
//   and loads into its registers after it, in the same pass (the play
//   writes the block again before the run's end).
// - The projection (id 873): the body's first three words projected into a
//   block of this file.
// - The model lists (ids 874 and 878, one after the other): the body's
//   halfwords as a model list (ended by the key's high half, which is
//   negative) drawn at a position and with a matrix of this file, closed by
//   two flush words.
// - The table upload (id 875) sends the K7B3 table from its body; the reader
//   (id 876), brought in kReadDelay frames later by the controller (id 877),
//   reads the table's second word twice into the head of its own body, as
//   the chips' block road's readers do.
// - The track-posed part (type 551): a head of the attached-object routine
//   0x800DCA60 (hidden model; it puts its frame state at 2 every frame, so
//   that its part plays its track) and a part run in draw mode 1, whose
//   track was never opened (every output 0): the part takes the head's place
//   and matrix and draws its model with the register-6 builder of the second
//   prefix form.
// After each call that answers, the script loads a marker into register 0.
// The values (names, points, models, places) are this set's own choices
// (they come with a ROM set).
#include <vector>

#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {

constexpr u32 kDirectEntry = 0x800086D0u, kTriangles = 0x8000871Cu, kAxesByMatrix = 0x80008FB8u,
              kProjection = 0x800089C8u, kListBuilder = 0x80007ED8u, kTableUpload = 0x80008438u;
constexpr u32 kK7b3BlockRead = 0x80025830u;
constexpr u32 kTableWord = 0x200001u;  // the table's second word (K7B3 word address)
constexpr u32 kReadRepeats = 2;        // the state flags' two halves
constexpr u32 kReadDelay = 3;
constexpr u32 kMarker = 0x5EA4C401u;

constexpr u16 kDirectId = 870, kTrianglesId = 871, kAxesId = 872, kProjectionId = 873, kListId = 874, kUploadId = 875,
              kReaderId = 876, kControllerId = 877, kSecondListId = 878;

// The names (the body's second word).
constexpr u32 kDirectName = 0x12345678u;
constexpr u32 kTrianglesName = 0x0000FF38u;   // P0.y = 65,336
constexpr u32 kAxesName = 0x10002000u;        // m2 = 0x1000, m3 = 0x2000
constexpr u32 kProjectionName = 1073742u;     // y: 2000 x (-y) wraps to 2,147,483,296
constexpr u32 kListName = 0x01B301B4u;        // models 0x1B3 and 0x1B4
constexpr u32 kSecondListName = 0x01B60000u;  // model 0x1B6, then model 0

// The axes indicator's projection block: before the call the script marks
// the three words the indicator rewrites and stores the constant it copies
// into the block's first word; after the call, in the same pass, it loads
// the three words and the update count's word into registers 1-4.
constexpr u32 kIndicatorScale = 0x802BF858u;
constexpr u32 kScale = 0x3FA00000u;  // 1.25f
constexpr u32 kParamBlock = 0x802CE750u, kUpdateCount = 0x802CE748u;
constexpr u32 kBlockMarks[3] = {0x11111111u, 0x22222222u, 0x33333333u};

// The triangles' second and third points (x, y; z not read).
constexpr s32 kP1[3] = {-40, 25, 0}, kP2[3] = {30, 60, 0};
// The model list's position and matrix (a turn of a quarter about y).
constexpr s32 kListPlace[3] = {2000, -1500, 9000};
constexpr u16 kListMatrix[9] = {0, 0, 0xC000, 0, 0x4000, 0, 0x4000, 0, 0};

// The track-posed part's type.
constexpr u32 kAttachedHead = 0x800DCA60u;  // puts the frame state +644 at 2 each frame
constexpr u32 kTrackPartSecond = 0x800FDE74u;
constexpr u32 kTrackType = 551;
constexpr u16 kHiddenModel = 0x40;  // below 128: not drawn
constexpr u16 kTrackModel = 0x1B5;
constexpr s32 kTrackPlace[3] = {-3000, 1200, 8000};
constexpr u16 kTrackAngles[3] = {0, 0x2000, 0};  // an eighth of a turn about y

u32 block_of(guest_image& img, const s32 (&w)[3]) {
  const u32 b = img.alloc(12);
  for (u32 k = 0; k < 3; ++k) img.w32(b + 4 * k, u32(w[k]));
  return b;
}

// id, the compare that names the body (`name`), the long call of `routine`
// (a1, a2), then R0 := the marker, and a wait.
u32 put_caller(guest_image& img, u16 id, u32 name, u32 routine, u32 a1, u32 a2) {
  const u32 s = img.alloc(4 * 2 + 16 + 8 + 4);
  img.w32(s + 0, command(img, kCompare, u32(id) << 16));
  img.w32(s + 4, name);
  img.w32(s + 8, command(img, kCallLong));  // condition 0: always
  img.w32(s + 12, routine);
  img.w32(s + 16, a1);
  img.w32(s + 20, a2);
  load_word(img, s + 24, 0, data_word(img, kMarker));
  img.w32(s + 32, wait_here());
  return s;
}

// The axes indicator's caller: its name, the marks and the constant, the
// call, the loads, the marker.
u32 put_axes_caller(guest_image& img) {
  const u32 s = img.alloc(4 * 2 + 12 * 4 + 16 + 8 * 5 + 4);
  img.w32(s + 0, command(img, kCompare, u32(kAxesId) << 16));
  img.w32(s + 4, kAxesName);
  u32 at = s + 8;
  const u32 stores[4][2] = {{kBlockMarks[0], kParamBlock},
                            {kBlockMarks[1], kParamBlock + 4},
                            {kBlockMarks[2], kParamBlock + 8},
                            {kScale, kIndicatorScale}};
  for (const auto& st : stores) {
    img.w32(at + 0, command(img, kStoreWord));
    img.w32(at + 4, st[0]);
    img.w32(at + 8, st[1]);
    at += 12;
  }
  img.w32(at + 0, command(img, kCallLong));
  img.w32(at + 4, kAxesByMatrix);
  img.w32(at + 8, 0);
  img.w32(at + 12, 0);
  at += 16;
  const u32 loads[4] = {kParamBlock, kParamBlock + 4, kParamBlock + 8, kUpdateCount};
  for (u32 k = 0; k < 4; ++k) {
    img.w32(at + 0, command(img, kLoadWord, (k + 1) << 12));
    img.w32(at + 4, loads[k]);
    at += 8;
  }
  load_word(img, at, 0, data_word(img, kMarker));
  img.w32(at + 8, wait_here());
  return s;
}

u32 put_track_object(guest_image& img) {
  const u32 head = part_entry(img, kAttachedHead, kHiddenModel);
  const u32 part = part_entry(img, kTrackPartSecond, kTrackModel);
  two_record_layout(img, kTrackType, img.alloc(24), head, part);
  const u32 s = img.alloc(4 * 9);
  img.w32(s + 0, command(img, kActivate, kTrackType << 16));
  img.w32(s + 4, kScriptEnd);  // no action once activated
  img.w32(s + 8, command(img, kSetPosition));
  for (u32 k = 0; k < 3; ++k) img.w32(s + 12 + 4 * k, u32(kTrackPlace[k]));
  img.w32(s + 24, command(img, kSetAngles, u32(kTrackAngles[0]) << 16));
  img.w32(s + 28, u32(kTrackAngles[1]) << 16 | kTrackAngles[2]);
  img.w32(s + 32, wait_here());
  return s;
}

}  // namespace

u32 put_builder_calls(guest_image& img) {
  const u32 matrix = img.alloc(18);
  for (u32 e = 0; e < 9; ++e) img.w16(matrix + 2 * e, kListMatrix[e]);
  const std::vector<u32> first = {
      put_caller(img, kDirectId, kDirectName, kDirectEntry, 0, 0),
      put_caller(img, kTrianglesId, kTrianglesName, kTriangles, block_of(img, kP1), block_of(img, kP2)),
      put_axes_caller(img),
      put_caller(img, kProjectionId, kProjectionName, kProjection, img.alloc(12), 0),
      put_caller(img, kListId, kListName, kListBuilder, block_of(img, kListPlace), matrix),
      put_caller(img, kSecondListId, kSecondListName, kListBuilder, block_of(img, kListPlace), matrix),
      put_caller(img, kUploadId, 0, kTableUpload, 0, 0),
      put_track_object(img),
  };
  const std::vector<u32> readers = {put_caller(img, kReaderId, 0, kK7b3BlockRead, kTableWord, kReadRepeats)};
  const u32 s = img.alloc(4 * 8);
  img.w32(s + 0, command(img, kCompare, u32(kControllerId) << 16));
  img.w32(s + 4, 0);
  img.w32(s + 8, command(img, kCreateList));
  img.w32(s + 12, key_list(img, first));
  img.w32(s + 16, command(img, kWaitFrames, kReadDelay << 16));
  img.w32(s + 20, command(img, kCreateList));
  img.w32(s + 24, key_list(img, readers));
  img.w32(s + 28, wait_here());
  return key_list(img, {s});
}

}  // namespace demo
