// The in-process LAN host: a complete one-room server of the online wire
// protocol (room 1, up to 16 member slots, one session at a time, GO until
// acknowledged, FRAME relay, PING, INFO for LAN discovery, chat relay,
// renaming, member time-outs). Serviced from the client's poll.
#pragma once
#include "core/types.h"
#include "net/sock.h"
#include "net/wire.h"

// Binds the host socket to the configured bind address and the port (0 lets
// the system choose); true also when already running.
int eng_nethost_start(int port, const net_game_info* g);
void eng_nethost_stop();
int eng_nethost_running();
// The port the running host is bound to, 0 when stopped.
int eng_nethost_port();
// The member that lost its slot last (the hosting copy's own client aside)
// gave it up with a LEAVE: it chose to leave. 0 when it fell silent or was
// dropped, and when none lost a slot since the host started.
int eng_nethost_last_gone_left();
// The address the member of the slot acknowledged its GO of the running
// session from (a GO's number cannot be guessed: the member hears the host
// there): 1, or 0 when the slot holds no such member or holds the hosting
// copy's own client.
int eng_nethost_member_heard_at(int slot, net_addr* a);
void eng_nethost_set_name(const char* text);
// The address of the hosting copy's own client (null: none). It is trusted
// from its HELLO on: what it receives is not bounded by what it sent.
void eng_nethost_set_own_client(const net_addr* a);
void eng_nethost_poll();

// One datagram as the host's receive step would take it, without the
// network (tests and fuzzers); answers still go out through sock_send.
void eng_nethost_rx(const u8* d, int n, const net_addr* from, u32 now);
// The same for a datagram that arrived at the tick `arrived` (before now
// when it waited in the system): offers of a slot are timed by arrivals.
void eng_nethost_rx_at(const u8* d, int n, const net_addr* from, u32 now, u32 arrived);
// Runs the host's time-outs and session rules at the given tick.
void eng_nethost_tick(u32 now);
