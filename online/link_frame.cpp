// Writing and reading the link frame: the newest sent link packets that fit
// (every frame repeats them, so a lost frame costs nothing while a later one
// still carries its packets), the voice block, the side block and the
// trailer. The partner's frames are checked entry by entry: every count and
// offset must stay inside the frame before anything is copied.
#include <cstring>

#include "core/log.h"
#include "core/memory.h"
#include "core/runtime.h"
#include "online/link_chip.h"
#include "online/link_frame.h"
#include "online/voice_chat.h"
#include "vr/front_end.h"

// Builds the frame sent to the partner and takes in the one received. frame_out clears the buffer,
// packs history packets and voice into the area before the side block, then adds that block and
// the trailer. frame_in reads the side block first, then lc_unpack queues the packets not yet seen
// and returns the offset at which the voice block starts. The side agreement lives in vdl_side,
// while packet ids and the partner's state live in the link_chip record.
link_side vdl_side = {false, 0, false, 0, false, false, false, -1, 0};

void link_side_reset() { vdl_side = link_side{false, 0, false, 0, false, false, false, -1, 0}; }

int lc_pack(link_chip* c, u8* buffer, int room) {
  if (!c->enabled || room < 1) return 0;
  if (c->ghost) {
    buffer[0] = 0;
    return 1;
  }
  const int limit = room < LINK_FRAME_TRAILER ? room : LINK_FRAME_TRAILER;
  const u32 available = c->n_sent < u32(LINK_HIST) ? c->n_sent : u32(LINK_HIST);
  int total = 1;
  u32 k = 0;
  // Counts back from the newest packet until one does not fit. With 300, 400 and 500 bytes, newest
  // first, and a limit of 1012, the total goes 1, 305, 709; the third would make 1213, so k is 2.
  while (k < available) {
    const link_hist_entry& e = c->hist[u16(c->next_id - 1 - k) & (LINK_HIST - 1)];
    if (total + 4 + e.count > limit) break;
    total += 4 + e.count;
    ++k;
  }
  buffer[0] = u8(k);
  int pos = 1;
  for (u32 i = 0; i < k; ++i) {
    // Writing starts at the oldest chosen id, so the receiver sees rising ids: next_id 2 with k =
    // 3 gives 65535, 0, 1.
    const u16 id = u16(c->next_id - k + i);
    const link_hist_entry& e = c->hist[id & (LINK_HIST - 1)];
    be16_store(buffer + pos, id);
    be16_store(buffer + pos + 2, e.count);
    pos += 4;
    // Only the low byte travels. The end mark in bit 8 is lost here, and lc_unpack sets it again
    // on the last word.
    for (int j = 0; j < e.count; ++j) buffer[pos++] = u8(e.words[j]);
  }
  return pos;
}

bool lc_pack_fits_newest(const link_chip* c, int room) {
  if (c->n_sent == 0) return true;
  // The 5 is the packet count byte plus the four bytes of id and length.
  return c->hist[u16(c->next_id - 1) & (LINK_HIST - 1)].count + 5 <= room;
}

void lc_trailer(const link_chip* c, u8* buffer) {
  buffer[1016] = 'Q';
  buffer[1017] = '7';
  buffer[1018] = vdl_ram[0x2F3502];
  buffer[1019] = c->own_mark;
  be32_store(buffer + 1020, kq_frame);
}

int lc_unpack(link_chip* c, const u8* data) {
  if (!c->enabled) return -1;
  // The trailer is read before the packets, so state and mark are updated even when the packet
  // area is then refused.
  if (data[1016] == 'Q' && data[1017] == '7') {
    c->self_state = data[1018];
    const u8 mark = data[1019];
    c->partner_mark = (mark == 'J' || mark == 'L' || mark == 'V') ? mark : 0;
  }
  const int n = data[0];
  if (n == 0) return 1;
  int pos = 1;
  static u16 words[LINK_WORDS];
  for (int i = 0; i < n; ++i) {
    if (pos >= 1013) {
      c->st.bad += 1;
      return -1;
    }
    const int m = be16_load(data + pos + 2);
    const int end = pos + 4 + m;
    // Entries before a bad one have already been queued and stay so; the -1 only stops the rest.
    if (m == 0 || m > LINK_WORDS || end >= 1017) {
      if (c->st.bad < 5) vdl_log("[LINK] bad payload entry %d of %d (n %d)\n", i, n, m);
      c->st.bad += 1;
      return -1;
    }
    if (!c->ghost) {
      const u16 id = be16_load(data + pos);
      bool take = true;
      if (c->rx_have) {
        // The signed difference survives the id wrap: after 65535, id 1 gives 2, so it is taken
        // and one packet counts as skipped. Repeats give 0 or less and are passed over.
        const s16 d = s16(u16(id - c->rx_last));
        if (d <= 0)
          take = false;
        else if (d > 1)
          c->st.skipped += u32(d - 1);
      }
      if (take) {
        for (int j = 0; j < m; ++j) words[j] = data[pos + 4 + j];
        words[m - 1] |= LINK_END;
        lc_rx_insert(c, words, m);
        c->rx_last = id;
        c->rx_have = true;
      }
    }
    pos = end;
  }
  return pos;
}

int frame_out(u8* buffer) {
  const bool link_on = vdl_link_enabled();
  if (!link_on && !vdl_side.side_pending) return 0;
  std::memset(buffer, 0, LINK_FRAME);
  if (link_on) {
    // Voice gets its w bytes only if the newest packet fits in the remainder. With w = 100 the
    // packets may use 912 bytes, and voice gets all that they leave.
    const int w = vdl_voice_wanted_bytes();
    if (w <= 0) {
      vdl_link_pack(buffer, LINK_FRAME_AREA);
    } else if (vdl_link_pack_fits_newest(LINK_FRAME_AREA - w)) {
      const int e = vdl_link_pack(buffer, LINK_FRAME_AREA - w);
      vdl_voice_pack(buffer + e, LINK_FRAME_AREA - e);
    } else {
      // Link packets first: the voice chunks wait for a later frame.
      vdl_link_pack(buffer, LINK_FRAME_AREA);
    }
  }
  // Bits 0-1 hold the preference, bit 2 staying, and bits 3-4 the side once nothing is pending.
  // Preference 1, staying, side 2 gives 0x15, with check byte 0x4F.
  u8 s = u8((vdl_side.my_pref & 3) | (vdl_side.my_staying ? 4 : 0));
  if (!vdl_side.side_pending) s |= u8((qvdl_cabinet_side << 3) & 0x18);
  buffer[1012] = 'S';
  buffer[1013] = 'D';
  buffer[1014] = s;
  buffer[1015] = u8(s ^ 0x5A);
  vdl_link_trailer(buffer);
  return 1;
}

// A frame with only the trailer marks the partner as upstream just while it is unknown, so it
// cannot overrule a side block seen earlier.
void frame_in(int slot, const u8* data, u32) {
  if (data[1012] == 'S' && data[1013] == 'D' && (data[1014] ^ data[1015]) == 0x5A) {
    vdl_side.partner_pref = data[1014] & 3;
    vdl_side.partner_staying = (data[1014] & 4) != 0;
    vdl_side.partner_side = (data[1014] >> 3) & 3;
    vdl_side.partner_upstream = false;
    vdl_side.partner_known = true;
    vdl_side.partner_slot = slot;
  } else if (data[1016] == 'Q' && data[1017] == '7' && !vdl_side.partner_known) {
    vdl_side.partner_upstream = true;
    vdl_side.partner_known = true;
    vdl_side.partner_slot = slot;
  }
  if (vdl_side.side_pending) return;
  const int r = vdl_link_unpack(data);
  // After -1 the start of the voice block is unknown, so voice is skipped too.
  if (r > 0) vdl_voice_unpack(data + r, LINK_FRAME_TRAILER - r);
}

int vdl_link_pack(u8* buffer, int room) { return lc_pack(vdl_link_chip(), buffer, room); }
bool vdl_link_pack_fits_newest(int room) { return lc_pack_fits_newest(vdl_link_chip(), room); }
void vdl_link_trailer(u8* buffer) { lc_trailer(vdl_link_chip(), buffer); }
int vdl_link_unpack(const u8* data) { return lc_unpack(vdl_link_chip(), data); }
