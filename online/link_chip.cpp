// The K3J6 link chip: registers, link RAM transfers, the sent-packet history,
// the receive queue with its word budget and pacing, and the interrupt rules.
// Nothing crosses a wire here: transmitted packets are kept for the link
// frame, and the partner's packets are queued by the frame reader (or by the
// stand-in partner) and delivered one per link step.
#include <cstdio>
#include <cstring>

#include "core/env.h"
#include "core/file_replace.h"
#include "core/irq.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/runtime.h"
#include "online/link_chip.h"

namespace {

// Models the link chip on a link_chip record that both directions share. A guest write to register
// 5 makes transmit collect words from link RAM until an end mark, and packet_done files them in
// the history under the next id. Incoming packets enter through lc_rx_insert and wait until
// lc_step copies one into the receive half, sets rx_flag and raises the interrupt line. The vdl_*
// functions apply the lc_* ones to this single chip, which vdl_link_chip sets up on first use.
link_chip chip;
bool chip_ready;

// "VDVR_LINKDUMP": one line per completed packet, opened at the first one.
file_stream dump_stream;  // written under a temporary name, in the file's place from the first packet on
std::FILE* dump_file;     // dump_stream.f; null: nothing is dumped
// Set before the open is attempted, so the variable is looked up once and a failed open is not
// tried again for each packet.
bool dump_tried;

// The mask keeps 13 bits, so an index past 8191 wraps to the start instead of leaving the 16 KB.
u16 ram_word(const link_chip* c, u32 index) { return be16_load(c->ram + 2 * (index & 0x1FFF)); }
void ram_store(link_chip* c, u32 index, u16 v) { be16_store(c->ram + 2 * (index & 0x1FFF), v); }

// The level is recorded even when irq is false; only the call to the board's interrupt controller
// is left out.
void set_line(link_chip* c, bool up) {
  c->line = up;
  if (c->irq) vdl_irq_set(IRQ_LINK, up ? 1 : 0);
}

void clear_history(link_chip* c) {
  for (link_hist_entry& e : c->hist) {
    e.id = 0;
    e.count = 0;
  }
}

void rx_clear(link_chip* c) {
  c->rxr = c->rxw = 0;
  c->rx_words = 0;
}

// The queue must not be empty. The count is subtracted before the read index moves on, which keeps
// rx_words equal to the sum of the waiting packets.
void rx_drop_oldest(link_chip* c) {
  c->rx_words -= c->rxq[c->rxr].count;
  c->rxr = (c->rxr + 1) % LINK_RXQ;
  c->st.dropped += 1;
}

void dump_packet(const link_chip* c, int count) {
  if (!dump_tried) {
    dump_tried = true;
    const char* path = vdl_env("VDVR_LINKDUMP");
    if (path && *path) {
      vdl_stream_clear_leftovers(path, "[LINK]");
      file_replace_outcome out;
      const int r = vdl_stream_begin(&dump_stream, path, 0, &out);
      if (r != REPLACE_OK) {
        char why[sizeof out.why + 8];
        vdl_replace_failure(r, &out, why, sizeof why);
        vdl_log("[LINK] cannot open the link dump %s (%s)\n", path, why);
      }
      dump_file = dump_stream.f;
    }
  }
  if (!dump_file) return;
  std::fprintf(dump_file, "%u %u", kq_frame, unsigned(count));
  for (int i = 0; i < count; ++i) std::fprintf(dump_file, " %02X", c->txp[i] & 0xFF);
  std::fputc('\n', dump_file);
  // Each packet reaches the file as it is dumped.
  file_replace_outcome out;
  const int r = vdl_stream_place(&dump_stream, &out);
  if (r != REPLACE_OK) {
    char why[sizeof out.why + 8];
    vdl_replace_failure(r, &out, why, sizeof why);
    vdl_log("[LINK] cannot write the link dump %s (%s): the dump ends at frame %u\n", dump_stream.path, why, kq_frame);
    vdl_stream_drop(&dump_stream);
    dump_file = nullptr;
  }
}

// A packet of `count` collected words is complete.
void packet_done(link_chip* c, int count) {
  // The cast makes id 0 step back to 65535, which is slot 63. As 65536 is a multiple of 64,
  // neighbouring ids keep neighbouring slots across the wrap.
  const link_hist_entry& newest = c->hist[u16(c->next_id - 1) & (LINK_HIST - 1)];
  const bool repeat =
      c->n_sent > 0 && newest.count == count && std::memcmp(newest.words, c->txp, size_t(count) * sizeof(u16)) == 0;
  if (!repeat) {
    link_hist_entry& e = c->hist[c->next_id & (LINK_HIST - 1)];
    e.id = c->next_id;
    e.count = u16(count);
    std::memcpy(e.words, c->txp, size_t(count) * sizeof(u16));
    c->next_id = u16(c->next_id + 1);
    c->n_sent += 1;
  }
  dump_packet(c, count);
  if (c->ghost && count >= 8) lc_standin_answer(c, c->txp, count);
  c->st.tx += 1;
}

// Register 5: transmit n words from the transmit pointer on.
void transmit(link_chip* c, u32 n) {
  const u32 f = c->reg[7] & 0x1FFFu;
  for (u32 j = 0; j < n; ++j) {
    // A start in the receive half wraps inside that half: from 0x1FFF the next word is read at
    // 0x1000.
    const u32 index = f < LINK_RX_HALF ? f + j : (LINK_RX_HALF | ((f + j) & 0x0FFFu));
    const u16 word = ram_word(c, index) & 0x1FF;
    // txn lives in the record, so one packet may be spread over several transmissions. Words past
    // the 2,048th are not kept, yet a later end mark still closes the packet.
    if (c->txn < LINK_WORDS) c->txp[c->txn++] = word;
    if (word & LINK_END) {
      packet_done(c, int(c->txn));
      c->txn = 0;
    }
  }
  // The pointer moves on by n in its low 13 bits and the top three stay: 0x1FF0 plus 0x20 becomes
  // 0x0010.
  c->reg[7] = u16((c->reg[7] & 0xE000u) | ((f + n) & 0x1FFFu));
  c->tx_busy = true;
}

}  // namespace

void lc_init(link_chip* c, u8* ram, bool irq) {
  std::memset(c, 0, sizeof *c);
  c->ram = ram;
  c->irq = irq;
  c->self_state = -1;
  c->own_mark = 'V';
}

int lc_read(link_chip* c, u32 index, u32* value) {
  index &= 7;
  u32 v = c->reg[index];
  if (c->enabled) {
    // The status bits are made at read time: bit 1 tells that a packet was delivered, bit 2 that
    // no transmission is running. A stored 0 thus reads as 6 when both hold. Register 5 reads 0
    // once its transmission is over.
    if (index == 0)
      v = (v & 0xFFF9u) | (c->rx_flag ? 2u : 0u) | (c->tx_busy ? 0u : 4u);
    else if (index == 5 && !c->tx_busy)
      v = 0;
  }
  *value = v;
  return 1;
}

void lc_write(link_chip* c, u32 index, u32 value) {
  index &= 7;
  value &= 0xFFFFu;
  // The two special values are compared in all 16 bits, before an enabled chip cuts the stored
  // value to its low four. They move the line on a disabled chip too.
  if (index == 1) {
    if (value == 0x000Fu && c->line)
      set_line(c, false);
    else if (value == 0xFFFBu && !c->line)
      set_line(c, true);
    c->reg[1] = u16(c->enabled ? (value & 0x000Fu) : value);
    return;
  }
  c->reg[index] = u16(value);
  if (!c->enabled) return;
  // Writing register 0 with bit 1 clear releases the delivered packet; until then lc_step holds
  // back the next one.
  if (index == 0 && !(value & 2)) c->rx_flag = false;
  if (index == 5 && (value & 0xFF) && !c->tx_busy) transmit(c, value & 0x1FFu);
}

void lc_ack(link_chip* c) {
  if (c->enabled && c->line) set_line(c, false);
}

void lc_step(link_chip* c, u32 instructions) {
  if (!c->enabled) return;
  c->ins_acc += instructions;
  // Unused instructions carry over: 20,000 give two steps and leave 4,000 for the next call.
  while (c->ins_acc >= u32(LINK_STEP)) {
    c->ins_acc -= LINK_STEP;
    c->tx_busy = false;
    if (!c->rx_flag && c->rxr != c->rxw) {
      const link_rx_entry& e = c->rxq[c->rxr];
      u32 p = c->reg[6] & 0x0FFFu;
      for (int i = 0; i < e.count; ++i) {
        // The pointer advances before the store, so register 6 ends on the last word written. With
        // 0x0FF in it, three words go to 0x1100 to 0x1102 and it becomes 0x102.
        p = (p + 1) & 0x0FFFu;
        ram_store(c, LINK_RX_HALF + p, e.words[i] & 0x1FF);
      }
      c->reg[6] = u16((c->reg[6] & 0xF000u) | p);
      c->st.rx += 1;
      c->rx_flag = true;
      c->rx_words -= e.count;
      c->rxr = (c->rxr + 1) % LINK_RXQ;
    }
    const u32 r1 = c->reg[1];
    const u32 d = c->rx_flag ? (~r1 & 2u) : 0u;
    // The line rises when bit 2 of register 1 is clear, or when a packet is delivered and bit 1 is
    // clear. Setting those bits below stops the same cause from firing again: 4 with a packet
    // gives d = 2 and stores 6, and the next step finds d = 0.
    if (((r1 & 4u) | d) != 4u && !c->line) {
      c->reg[1] = u16(r1 | d | 4u);
      set_line(c, true);
    }
  }
}

void lc_set_enabled(link_chip* c, bool on) {
  // A repeated call must change nothing, because a real switch empties the history and the receive
  // queue.
  if (on == c->enabled) return;
  c->enabled = on;
  c->tx_busy = c->rx_flag = false;
  c->txn = 0;
  rx_clear(c);
  c->ins_acc = 0;
  c->next_id = 0;
  c->n_sent = 0;
  c->rx_have = false;
  c->self_state = -1;
  clear_history(c);
  if (!on) {
    c->ghost = false;
    if (c->line) set_line(c, false);
  }
  vdl_log("[LINK] K3J6 link %s\n", on ? "CONNECTED" : "disconnected (single cabinet)");
}

// Both id sequences start afresh: the next sent packet gets id 0, and with rx_have false the first
// id received is accepted whatever it is. Packets already queued stay.
void lc_session_reset(link_chip* c) {
  c->next_id = 0;
  c->n_sent = 0;
  c->rx_have = false;
  c->self_state = -1;
  c->partner_mark = 0;
  clear_history(c);
}

void lc_set_ghost(link_chip* c, bool on) {
  if (on == c->ghost) return;
  c->ghost = on;
  c->gtpl_n = false;
  if (on) {
    if (c->enabled)
      rx_clear(c);
    else
      lc_set_enabled(c, true);
  } else if (c->enabled) {
    lc_set_enabled(c, false);
  }
  vdl_log("[LINK] stand-in partner %s\n", on ? "ON (an idle right cabinet)" : "off");
}

void lc_rx_insert(link_chip* c, const u16* words, int count) {
  if (count < 1) return;
  // The waiting packets share a budget of 2,048 words. With three of 500 waiting, a new one of 700
  // would make 2,200, so the oldest goes and 1,700 remain. This clamp makes any single packet fit
  // once the queue is empty.
  if (count > LINK_WORDS) count = LINK_WORDS;
  while (c->rxr != c->rxw && c->rx_words + u32(count) > u32(LINK_WORDS)) rx_drop_oldest(c);
  link_rx_entry& e = c->rxq[c->rxw];
  e.count = u16(count);
  std::memcpy(e.words, words, size_t(count) * sizeof(u16));
  c->rx_words += u32(count);
  c->rxw = (c->rxw + 1) % LINK_RXQ;
  // Equal indices mean an empty queue, so a ring that has just filled up must give up its oldest
  // entry.
  if (c->rxw == c->rxr) rx_drop_oldest(c);
}

// ---- the program's chip ---------------------------------------------------

link_chip* vdl_link_chip() {
  if (!chip_ready) {
    chip_ready = true;
    // The link RAM bank never moves: ask for it once.
    lc_init(&chip, vdl_vram_ptr(0x06200000u), true);
  }
  return &chip;
}

void vdl_link_init() {}
void vdl_link_frame() {}

void vdl_link_step(u32 instructions) {
  link_chip* c = vdl_link_chip();
  if (!c->enabled) return;
  lc_step(c, instructions);
}

void vdl_link_ack() { lc_ack(vdl_link_chip()); }
int vdl_k3j6_read(u32 reg, u32* value) { return lc_read(vdl_link_chip(), reg, value); }
void vdl_k3j6_write(u32 reg, u32 value) { vdl_link_write(reg, value); }
void vdl_k3j6_load(u32 reg, u32 value) { vdl_link_chip()->reg[reg & 7] = u16(value); }
void vdl_link_write(u32 index, u32 value) { lc_write(vdl_link_chip(), index, value); }
void vdl_link_set_enabled(bool on) { lc_set_enabled(vdl_link_chip(), on); }
bool vdl_link_enabled() { return vdl_link_chip()->enabled; }
void vdl_link_session_reset() { lc_session_reset(vdl_link_chip()); }

void vdl_link_set_mark(int mark) { vdl_link_chip()->own_mark = (mark == 'J' || mark == 'L') ? u8(mark) : u8('V'); }

u32 vdl_link_partner_mark() {
  const link_chip* c = vdl_link_chip();
  // lc_set_enabled leaves partner_mark as it was, so this test is what hides an old mark while the
  // link is off.
  return c->enabled ? c->partner_mark : 0;
}

s32 vdl_link_self_state() {
  const link_chip* c = vdl_link_chip();
  return c->enabled ? c->self_state : -1;
}

void vdl_link_set_ghost(bool on) { lc_set_ghost(vdl_link_chip(), on); }
bool vdl_link_ghost() { return vdl_link_chip()->ghost; }
