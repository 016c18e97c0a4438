// What the LAN host tells the log of the traffic of strangers (datagrams
// from addresses that are no members, and datagrams that are no message of
// the game from anyone): once an interval, one line with the datagrams and
// the addresses seen of each kind, how many of them were dropped (the host
// did not act on them or answered them nothing), and the addresses that
// sent the most; nothing for an interval without such traffic. However many
// addresses a flood comes from, the line is one and the tables are fixed:
// addresses are counted exactly up to NETHOST_SUMMARY_EXACT of a count and
// estimated beyond (within a few percent), and the addresses that sent the
// most are kept among NETHOST_SUMMARY_HEAVY candidates: up to
// NETHOST_SUMMARY_TOP of them are named, those known to have sent more
// than one in NETHOST_SUMMARY_HEAVY + 1 of the interval's datagrams, each
// with what it is known to have sent at least. No count of addresses is
// ever more than the datagrams it counts the senders of, nor the addresses
// of the dropped more than those of all. The line ends with the datagrams
// the system dropped before the host could read them (a full receive
// buffer, or what the socket's filter keeps out) when there were any.
#pragma once
#include "core/types.h"
#include "net/sock.h"

// The kinds the line tells apart: four requests a stranger may send, any
// other message of the game, and what is no message of the game.
enum {
  NETHOST_SEEN_HELLO,
  NETHOST_SEEN_INFO_REQ,
  NETHOST_SEEN_ROOMS_REQ,
  NETHOST_SEEN_PING,
  NETHOST_SEEN_OTHER,
  NETHOST_SEEN_JUNK,
  NETHOST_SEEN_KINDS
};

enum {
  NETHOST_SUMMARY_MS = 10000,
  NETHOST_SUMMARY_EXACT = 64,
  NETHOST_SUMMARY_HEAVY = 16,
  NETHOST_SUMMARY_TOP = 3,
};

// Forgets the interval's counts and begins a new interval at now; the seed
// keys the hash that spreads addresses over the estimate's registers.
void nethost_summary_reset(u32 seed, u32 now);
// Counts one datagram of the kind from the address, dropped or not.
void nethost_summary_count(int kind, const net_addr* from, int dropped);
// Counts n datagrams of the kind from the address at once, of which
// `dropped` were dropped (what a member that lost its slot before it showed
// it was there sent since it joined).
void nethost_summary_count_n(int kind, const net_addr* from, u64 n, u64 dropped);
// The system's count of the datagrams it dropped on the host's socket as it
// last told it (wrapping): the interval's drops are how far it moved.
void nethost_summary_system_drops(u32 total);
// The size of the socket's receive buffer as the system reports it, told
// with the system's drops (0: unknown).
void nethost_summary_receive_buffer(int bytes);
// Once NETHOST_SUMMARY_MS have passed since the interval began: writes the
// interval's line (with its tag and line end) into line when the interval
// saw any traffic, and begins a new interval at now. Returns the line's
// length, 0 when no line is due.
int nethost_summary_take(u32 now, char* line, int size);
