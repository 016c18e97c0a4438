// The K3J6 cabinet-link chip as the guest program sees it: eight 16-bit
// registers, the 16 KB link RAM, a history of the newest 64 packets the guest
// transmitted (each with a 16-bit id), a receive queue that delivers the
// partner's packets into link RAM one per 8,000 guest instructions, the
// link interrupt (source 4), and the stand-in partner that answers the
// guest's packets as an idle right cabinet would.
//
// The whole state of one chip is a `link_chip` record. The program has one,
// behind the vdl_* calls and the guest's register accesses; the lc_* calls
// work on any record, so that tests can join two chips through their frames.
// Everything runs on the emulation (main) thread.
#pragma once
#include "core/types.h"

enum : int {
  LINK_WORDS = 2048,      // words kept of one packet
  LINK_HIST = 64,         // sent packets remembered
  LINK_RXQ = 48,          // receive-queue entries (47 usable)
  LINK_STEP = 8000,       // guest instructions per link step
  LINK_RAM_WORDS = 8192,  // halfwords of link RAM
  LINK_RX_HALF = 0x1000,  // first word of the receive half
  LINK_END = 0x100,       // end-of-packet mark of a link word
};

struct link_hist_entry {
  u16 id;
  u16 count;
  u16 words[LINK_WORDS];
};

struct link_rx_entry {
  u16 count;
  u16 words[LINK_WORDS];
};

struct link_counters {
  u32 tx, rx, dropped, bad, unframeable, skipped;
};

struct link_chip {
  u16 reg[8];
  u8* ram;   // 16 KB link RAM, big-endian halfwords
  bool irq;  // drives interrupt source 4 of the board
  bool enabled, ghost, tx_busy, rx_flag, line;
  u32 ins_acc;
  u16 txp[LINK_WORDS];
  u32 txn;
  link_hist_entry hist[LINK_HIST];
  u16 next_id;
  u32 n_sent;
  link_rx_entry rxq[LINK_RXQ];
  int rxr, rxw;
  u32 rx_words;  // words of all waiting packets together
  u16 rx_last;
  bool rx_have;
  s32 self_state;
  u32 partner_mark;
  u8 own_mark;
  u8 gtpl[250];
  bool gtpl_n;
  link_counters st;
};

// ---- any chip record ------------------------------------------------------
// Power-on state: link off, everything zero, self state -1, own mark 'V'.
// `ram` is the chip's link RAM; `irq` true lets it raise source 4.
void lc_init(link_chip* c, u8* ram, bool irq);
int lc_read(link_chip* c, u32 index, u32* value);
void lc_write(link_chip* c, u32 index, u32 value);
void lc_ack(link_chip* c);
void lc_step(link_chip* c, u32 instructions);
void lc_set_enabled(link_chip* c, bool on);
void lc_session_reset(link_chip* c);
void lc_set_ghost(link_chip* c, bool on);
// Queues a packet of `count` words (1..2,048) from the partner.
void lc_rx_insert(link_chip* c, const u16* words, int count);
// The stand-in partner's answer to a completed packet of at least 8 words.
void lc_standin_answer(link_chip* c, const u16* words, int count);

// ---- the program's chip ---------------------------------------------------
// What the board uses: the set-up and per-frame calls (nothing to do), the
// per-slice timing, the acknowledge of the control block and the register
// window.
void vdl_link_init();
void vdl_link_frame();
void vdl_link_step(u32 instructions);
void vdl_link_ack();
int vdl_k3j6_read(u32 reg, u32* value);
void vdl_k3j6_write(u32 reg, u32 value);
// A register's value from a snapshot line; no side effect.
void vdl_k3j6_load(u32 reg, u32 value);

link_chip* vdl_link_chip();
void vdl_link_write(u32 index, u32 value);
void vdl_link_set_enabled(bool on);
bool vdl_link_enabled();
void vdl_link_session_reset();
void vdl_link_set_mark(int mark);
u32 vdl_link_partner_mark();
s32 vdl_link_self_state();
void vdl_link_set_ghost(bool on);
bool vdl_link_ghost();

// The built-in packet of an idle right cabinet (250 bytes).
extern const u8 standin_attract[250];
