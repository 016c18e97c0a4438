// Shared pieces of the online session's tests: a fresh session in a fresh
// folder, and a small scripted test guest in place of the arcade program. The
// test guest keeps the guest bytes the session reads (credits, coin counter,
// game mode, the partner link state), counts a coin on each press of the
// coin switch as the I/O board reports it, restarts on the TEST switch, and
// while the link chip is on sends one link packet a frame and takes what the
// chip delivers. Every socket is on 127.0.0.1.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/inputs.h"
#include "core/memory.h"
#include "core/runtime.h"
#include "core/testing/temp_dir.h"
#include "net/client.h"
#include "net/nethost.h"
#include "net/tests/net_fixture.h"
#include "online/link.h"
#include "online/link_chip.h"
#include "online/link_frame.h"
#include "online/online_clock.h"
#include "online/online_settings.h"
#include "online/session.h"
#include "online/online_menu.h"
#include "online/session_state.h"
#include "online/tests/link_fixture.h"
#include "vr/front_end.h"

namespace sessiontest {

inline u8& ram_byte(u32 guest) { return vdl_ram[guest & (VDL_RAM_SIZE - 1)]; }

inline int no_addresses(char[3][20]) { return 0; }

// The whole online layer back to its state at process start, the network
// settings on 127.0.0.1 and the given port.
inline void reset_online(int port) {
  eng_nethost_stop();
  eng_net_reset();
  online_settings_reset();
  online_session_reset();
  online_address_source(no_addresses);
  // The copies here play as fast as they can, not at 60 frames a second.
  *eng_net_settings() = net_settings{port, "127.0.0.1", {"127.0.0.1", "", "", ""}, 5000};
  link_chip* c = vdl_link_chip();
  lc_init(c, c->ram, true);
  for (u32 a : {u32(prog::kPeerFrameType), u32(prog::kPendingCoinsLow), u32(prog::kBookCoinsLow),
                u32(prog::kLinkModeLow), u32(prog::kSequenceModeLow), u32(prog::kModeChoiceShown),
                u32(prog::kModeChoiceCountdown), u32(prog::kModeChoiceCountdown + 1)})
    ram_byte(a) = 0;
  kq_frame = 0;
  vdl_inputs = 0;
  qvdl_cabinet_side = 1;
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// Starts the online layer on a settings file written first.
inline void start_online(const std::string& name, int side, const std::string& extra = "") {
  spit("online.cfg", "name=" + name + "\nserver=127.0.0.1:9\nvoice=0\n" + extra);
  qvdl_cabinet_side = side;
  vdl_online_init();
}

struct TestGuest {
  u8 tag = 'A';  // second byte of every packet it sends
  bool coin_was = false;
  u32 sent = 0;
  u32 from_partner = 0;  // packets whose second byte is the partner's tag
  u32 from_standin = 0;
  u32 last_rx_frame = 0;
  u32 restarts = 0;
  u16 rx_pointer = 0;
  bool drive_partner_state = true;  // false: the test writes the partner link state

  // The coin switch as the I/O board reports it to the game.
  static bool coin_switch() { return ((vdl_inputs & IN_COIN) && !vdl_link_hold_start()) || vdl_link_coin_inject(); }

  void frame() {
    kq_frame += 1;
    if (vdl_inputs & IN_TEST) {
      if (ram_byte(prog::kPendingCoinsLow) || ram_byte(prog::kLinkModeLow)) restarts += 1;
      ram_byte(prog::kPendingCoinsLow) = 0;
      ram_byte(prog::kLinkModeLow) = 0;
    }
    const bool coin = coin_switch();
    if (coin && !coin_was) {
      ram_byte(prog::kPendingCoinsLow) += 1;
      ram_byte(prog::kBookCoinsLow) += 1;
    }
    coin_was = coin;
    link_chip* c = vdl_link_chip();
    if (c->enabled) {
      std::vector<u8> bytes = {0x5A, tag, 0, 1, u8(kq_frame), u8(kq_frame >> 8), 0, 0, 0, 0};
      guest_send(c, c->ram, packet_words(bytes));
      ++sent;
      std::vector<u8> got;
      for (int i = 0; i < 8 && guest_take(c, c->ram, &rx_pointer, &got); ++i) {
        if (got.size() >= 2 && got[0] == 0x5A && got[1] != tag && got[1] >= 'A' && got[1] <= 'Z')
          ++from_partner;
        else
          ++from_standin;
        last_rx_frame = kq_frame;
      }
      lc_step(c, LINK_STEP);
    }
    // The game's own view of its partner: linked while packets come in.
    if (drive_partner_state)
      ram_byte(prog::kPeerFrameType) = (c->enabled && kq_frame - last_rx_frame < 60 && last_rx_frame) ? 2 : 0;
  }
};

// A lobby server played by hand on 127.0.0.1: it answers this machine's HELLO,
// starts sessions and sends the partner's link frames.
struct FakeLobby {
  nettest::Peer peer;
  net_addr client{};
  u32 frame_number = 0;

  FakeLobby() {
    peer.id[0] = 'q';
    peer.id[1] = '7';
    peer.game_version = 1;
    peer.accept_v1 = 0;
  }
  std::string address() const { return "127.0.0.1:" + std::to_string(peer.port()); }

  // Polls the client until the condition holds (nettest::step_until).
  template <class F>
  static bool poll_until(F cond) {
    return nettest::step_until([] { eng_net_poll_paused(); }, cond);
  }
  // Answers the client's HELLO with this member list; true once connected.
  bool welcome(int slot, const std::vector<nettest::Member>& members) {
    std::vector<nettest::Dgram> h = peer.take_kind(NK_HELLO, nettest::kAwait);
    if (h.empty()) return false;
    client = h[0].from;
    peer.send(client, NK_WELCOME, nettest::welcome(slot, members, LINK_FRAME), h[0].m.seq, 1);
    return poll_until([] { return eng_net_connected() != 0; });
  }
  bool go(u32 sid, const std::vector<nettest::Member>& members) {
    peer.send(client, NK_GO, nettest::go(sid, members), 9, 1);
    return poll_until([] { return eng_net_session_active() != 0; });
  }
  void roster(u32 sid, const std::vector<nettest::Member>& members) {
    peer.send(client, NK_ROSTER, nettest::roster(sid ? 1 : 0, sid, members), 0, 1);
  }
  // A partner frame: a side block (unless side_block is false) and the trailer.
  void partner_frame(u32 sid, int slot, int pref, bool staying, int side, bool side_block = true, u8 state = 2,
                     u8 mark = 'V') {
    std::vector<u8> p;
    nettest::put32(p, sid);
    nettest::put32(p, frame_number++);
    p.push_back(u8(slot));
    std::vector<u8> f(LINK_FRAME, 0);
    if (side_block) {
      const u8 s = u8((pref & 3) | (staying ? 4 : 0) | ((side & 3) << 3));
      f[1012] = 'S';
      f[1013] = 'D';
      f[1014] = s;
      f[1015] = u8(s ^ 0x5A);
    }
    f[1016] = 'Q';
    f[1017] = '7';
    f[1018] = state;
    f[1019] = mark;
    p.insert(p.end(), f.begin(), f.end());
    peer.send(client, NK_FRAME, p, 0, 1);
  }
};

// A session in a fresh folder, with the session clock in the test's hands.
class SessionTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    port = nettest::free_port();
    reset_online(port);
    online_clock_override(&now, nullptr);
  }
  void TearDown() override {
    eng_nethost_stop();
    eng_net_reset();
    online_clock_override(nullptr, nullptr);
    nettest::g_now = 1000;
    net_set_clock(nullptr);
    unsetenv("VDL_NET_SCRIPT");
    TempDirTest::TearDown();
  }
  // One emulated frame: the test guest, then the online frame; time moves on
  // by a frame.
  void frame() {
    guest.frame();
    vdl_online_frame();
    now += 17;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // The network client on the session's clock too (nettest::use_fake_clock
  // at `now`), both moved by `pass`: `ms` on both clocks, then one frame.
  void share_clock() { nettest::use_fake_clock(now); }
  void pass(u32 ms) {
    now += ms;
    nettest::g_now += ms;
    guest.frame();
    vdl_online_frame();
  }
  std::string toast() {
    char b[64];
    return vdl_online_toast(b, sizeof b, nullptr) ? std::string(b) : std::string();
  }
  int port = 0;
  u32 now = 100000;
  TestGuest guest;
};

}  // namespace sessiontest
