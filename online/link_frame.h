// The 1024-byte link frame that two linked machines exchange once per
// emulated frame (big-endian except the voice block):
//   0        packet count n (0-64)
//   1        n entries, oldest first: id (2), byte count m (2, 1-2,048), m bytes
//   e        voice block when present (voice_chat.h), e = 1 + sum of (4 + m)
//   ..1011   zero
//   1012     "SD", side byte, side byte XOR 0x5A
//   1016     "Q7", guest link-state byte, cabinet mark, sender's frame (4)
// The network client calls frame_out for each frame it sends and frame_in for
// each newer frame of the partner; both run on the main thread.
#pragma once
#include "core/types.h"

enum : int {
  LINK_FRAME = 1024,
  LINK_FRAME_AREA = 1012,  // packets and voice end at or before this offset
  LINK_FRAME_SIDE = 1012,
  LINK_FRAME_TRAILER = 1016,
};

// The side agreement's fields that the frame carries; owned by the online
// session, which sets them when a session begins.
struct link_side {
  bool side_pending;  // the agreement runs: the partner's packets and voice are not read
  int my_pref;        // side this player asks for (low 2 bits sent)
  bool my_staying;
  int partner_pref;  // set by frame_in
  bool partner_staying;
  bool partner_upstream;  // the partner's frames carry the trailer but no side block
  bool partner_known;
  int partner_slot;  // -1 = none yet
  int partner_side;  // side the partner took once agreed (0 while it agrees)
};
extern link_side vdl_side;
// Initial values: nothing pending, no preference, partner unknown.
void link_side_reset();

// 1 when the buffer holds a frame to send, 0 when there is nothing to send
// (link off and no side agreement pending; the buffer is left as it was).
int frame_out(u8* buffer);
// The partner's newer frame (1024 bytes); the frame number is not used.
void frame_in(int slot, const u8* data, u32 frame);

// The link chip's packets in the frame: any chip record (lc_*) and the
// program's chip (vdl_*). Packing writes the packet count and entries and
// returns the offset after them (0 when the link is off); unpacking queues
// the partner's new packets and returns the offset after them (-1 when the
// link is off or the packet area is malformed); the trailer fills bytes
// 1016-1023.
struct link_chip;
int lc_pack(link_chip* c, u8* buffer, int room);
bool lc_pack_fits_newest(const link_chip* c, int room);
void lc_trailer(const link_chip* c, u8* buffer);
int lc_unpack(link_chip* c, const u8* data);
int vdl_link_pack(u8* buffer, int room);
bool vdl_link_pack_fits_newest(int room);
void vdl_link_trailer(u8* buffer);
int vdl_link_unpack(const u8* data);
