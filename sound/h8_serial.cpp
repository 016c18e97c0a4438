// Serial channels of the H8 on-chip peripherals: asynchronous and clocked
// frames that move from event to event (transmit data end, frame end, clocked
// receive end, the timed receive queue), their registers and the bytes that
// arrive from the other side.
#include "sound/h8_periph.h"
#include "sound/h8_periph_units.h"

namespace h8pu {

namespace {

// Each channel holds at most one frame going out, one clocked frame coming in and a queue of timed
// bytes, and sci_sync replays whichever event is due first until it reaches the given time.
// Register writes change flags or start a frame at p->time, so the channel has to be synced to
// that moment before sci_write.
constexpr int kMaxSciEvents = 4096;

// SMR 0 (8 data bits, no parity, one stop bit) gives 10 + 1 + 0 - 1 = 10; 7 data bits give 9, and
// parity adds one.
s64 frame_bits(const h8_sci& s) {
  return 10 + ((s.smr & 0x40) ? 0 : 1) + ((s.smr & 0x20) ? 1 : 0) - ((s.smr & 0x08) ? 0 : 1);
}

inline s64 round_up(s64 t, s64 period) {
  if (period < 1) period = 1;
  return ((t + period - 1) / period) * period;
}

void sci_tx_start(h8_periph* p, int ch, s64 t, u8 byte, bool from_tdr) {
  h8_sci& s = p->sci[ch];
  const s64 bt = bit_time(s);
  const bool was_busy = s.tx_busy != 0;
  s.tx_shift = byte;
  if (from_tdr) s.ssr |= SSR_TDRE;
  // Only a frame that starts from idle waits for the next clock edge; a back-to-back one begins
  // exactly where the last ended.
  if (!was_busy) t = round_up(t, clocked(s) ? bt / 2 : bt / 16);
  s.tx_busy = 1;
  s.tx_in_stop = 0;
  if (!clocked(s)) {
    s.tx_end = t + frame_bits(s) * bt;
    return;
  }
  s.tx_end = t + 8 * bt + ((was_busy && from_tdr) ? bt : 0);
  if ((s.scr & SCR_RE) && !s.rx_clocked && (s.ssr & (SSR_ORER | SSR_FER | SSR_PER)) == 0) {
    s.rx_clocked = 1;
    s.rx_end = s.tx_end;
  }
}

void sci_sync_rx_start(h8_periph* p, int ch) {
  h8_sci& s = p->sci[ch];
  if (s.rx_clocked || !clocked(s) || (s.scr & (SCR_TE | SCR_RE)) != SCR_RE) return;
  if (s.ssr & (SSR_ORER | SSR_FER | SSR_PER)) return;
  const s64 bt = bit_time(s);
  s.rx_clocked = 1;
  s.rx_end = round_up(p->time, bt / 2) + 8 * bt;
}

void sci_received(h8_sci& s, u8 byte) {
  // Overrun: RDR keeps the unread byte and the new one is lost.
  if (s.ssr & SSR_RDRF) {
    s.ssr |= SSR_ORER;
    return;
  }
  s.rdr = byte;
  s.ssr |= SSR_RDRF;
}

enum { EV_NONE, EV_TX, EV_RX, EV_QUEUE };

}  // namespace

s64 bit_time(const h8_sci& s) {
  if (s.scr & SCR_CKE1) return s.ext_bit_time ? s.ext_bit_time : 147;
  const int cks = s.smr & 3;
  // BRR 1 with clock select 1 gives 2 << 7 = 256 states a bit, or 2 << 4 = 32 when clocked.
  return s64(s.brr + 1) << (clocked(s) ? 2 * cks + 2 : 2 * cks + 5);
}

s64 stop_states(const h8_sci& s, s64 bt) {
  if (clocked(s)) return 0;
  return (s.smr & 0x08) ? 2 * bt : bt;
}

void sci_sync(h8_periph* p, int ch, s64 now) {
  h8_sci& s = p->sci[ch];
  for (int k = 0; k < kMaxSciEvents; ++k) {
    const s64 bt = bit_time(s);
    int ev = EV_NONE;
    s64 t = kNever;
    bool tx_data = false;
    if (s.tx_busy) {
      tx_data = !s.tx_in_stop;
      t = tx_data ? s.tx_end - stop_states(s, bt) : s.tx_end;
      ev = EV_TX;
    }
    // A clocked frame sent and received together has three steps at one time: the byte goes out,
    // the received one comes in, then the transmitter ends. Receiving has to precede that end, as
    // the next sci_tx_start arms a new receive only when rx_clocked is 0.
    if (s.rx_clocked && (ev == EV_NONE || (tx_data ? s.rx_end < t : s.rx_end <= t))) {
      ev = EV_RX;
      t = s.rx_end;
    }
    if (s.rx_count && (ev == EV_NONE || s.rx_time[s.rx_head] < t)) {
      ev = EV_QUEUE;
      t = s.rx_time[s.rx_head];
    }
    if (ev == EV_NONE || t > now) return;

    if (ev == EV_TX && tx_data) {
      s.tx_in_stop = 1;
      if (!clocked(s)) {
        if (p->sci_tx) p->sci_tx(p->user, ch, s.tx_shift, t + bt / 2);
        // The next byte leaves TDR when the stop bit begins, so TDR can be refilled before the
        // frame ends.
        if ((s.scr & SCR_TE) && !(s.ssr & SSR_TDRE)) {
          s.tx_next = s.tdr;
          s.tx_next_latched = 1;
          s.ssr |= SSR_TDRE;
        }
      } else if (p->sync_tx) {
        p->sync_tx(p->user, ch, s.tx_shift);
      }
    } else if (ev == EV_TX) {
      if (s.tx_next_latched) {
        s.tx_next_latched = 0;
        sci_tx_start(p, ch, s.tx_end, s.tx_next, false);
      } else if ((s.scr & SCR_TE) && !(s.ssr & SSR_TDRE)) {
        sci_tx_start(p, ch, s.tx_end, s.tdr, true);
      } else {
        s.tx_busy = 0;
        s.ssr |= SSR_TEND;
      }
    } else if (ev == EV_RX) {
      s.rx_clocked = 0;
      if (s.scr & SCR_RE) sci_received(s, p->sync_rx ? p->sync_rx(p->user, ch) : 0xFF);
    } else {
      const u8 byte = s.rx_queue[s.rx_head];
      s.rx_head = (s.rx_head + 1) & 255;
      --s.rx_count;
      // The byte has already left the queue, so with the receiver off it is lost.
      if ((s.scr & SCR_RE) && !clocked(s)) sci_received(s, byte);
    }
  }
}

u8 sci_read(h8_periph* p, int ch, int field) {
  h8_sci& s = p->sci[ch];
  switch (field) {
    case 0:
      return s.smr;
    case 1:
      return s.brr;
    case 2:
      return s.scr;
    case 3:
      return s.tdr;
    case 4:
      s.ssr_read = s.ssr;
      return s.ssr;
    default:
      return s.rdr;
  }
}

void sci_write(h8_periph* p, int ch, int field, u8 v) {
  h8_sci& s = p->sci[ch];
  switch (field) {
    case 0:
      s.smr = v;
      break;
    case 1:
      s.brr = v;
      break;
    case 2:
      s.scr = v;
      if (!(v & SCR_RE)) s.rx_clocked = 0;
      break;
    case 3:
      s.tdr = v;
      break;
    case 4: {
      u8 n = s.ssr;
      if ((s.scr & SCR_TE) && (s.ssr & SSR_TDRE) && (s.ssr_read & SSR_TDRE) && !(v & SSR_TDRE))
        n &= u8(~(SSR_TDRE | SSR_TEND));
      const u8 clearable = SSR_RDRF | SSR_ORER | SSR_FER | SSR_PER;
      // A flag is cleared only by writing 0 after it was read as 1: SSR C4 read, then 84 written,
      // drops RDRF and keeps the rest.
      n &= u8(~(clearable & s.ssr_read & ~v));
      n = u8((n & ~1u) | (v & 1u));
      s.ssr = n;
      s.ssr_read &= n;
      if (!s.tx_busy && !(s.ssr & SSR_TDRE)) sci_tx_start(p, ch, p->time, s.tdr, true);
      break;
    }
    default:
      break;  // RDR is read-only
  }
  sci_sync_rx_start(p, ch);
}

}  // namespace h8pu

// Bytes have to be added in time order, since sci_sync looks only at the head. A full queue of 256
// drops the new byte.
void h8p_sci_receive(h8_periph* p, int channel, u8 byte, s64 time) {
  h8_sci& s = p->sci[channel & 1];
  if (s.rx_count >= 256) return;
  const u32 at = (s.rx_head + s.rx_count) & 255;
  s.rx_queue[at] = byte;
  s.rx_time[at] = time;
  ++s.rx_count;
  h8p_plan(p);
}
