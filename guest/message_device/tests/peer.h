// A scripted peer behind the message device for the tests: it holds the
// queue of messages it sends (tokens, with a command and parameters for the
// first), reports the receive flag while one is queued, drops the front one
// when the guest releases it, and keeps every message the guest sends (the
// transmit buffer as filled, and the length register). Other chip accesses
// go on to the fixture's log and scripted reads.
#pragma once
#include <deque>
#include <vector>

#include "guest/message_device/message_device.h"
#include "guest/testing/routine_test.h"

struct sent_message {
  std::vector<u16> halves;  // header and payload, as written to the buffer
  u32 length;
};

namespace test_peer {
inline std::deque<u16> tokens;
inline u16 command = 0;
inline std::vector<u16> params;
inline u16 dispatch_end = 0;
inline std::vector<sent_message> sent;
inline std::vector<u16> tx;
inline u32 length = 0;
inline int busy_reads = 0;  // control reads that answer busy before the next idle one
inline int control_reads = 0;
inline bool exhausted = false;

inline void reset() {
  tokens.clear();
  command = 0;
  params.clear();
  dispatch_end = 0;
  sent.clear();
  tx.clear();
  length = 0;
  busy_reads = 0;
  control_reads = 0;
  exhausted = false;
}

inline int on_read(u32 a, int size, u32* v) {
  using namespace message_device;
  if (a == kRxFlag) {
    if (tokens.empty()) {
      // Out of script: answer with a message anyway so that no wait hangs.
      exhausted = true;
      tokens.push_back(0xDEAD);
    }
    *v = 1;
  } else if (a == kRxToken) {
    *v = tokens.empty() ? 0 : tokens.front();
  } else if (a == kRxCommand) {
    *v = command;
  } else if (a >= kRxParams && a < kRxParams + 64) {
    const u32 i = (a - kRxParams) / 2;
    *v = i < params.size() ? params[i] : 0;
  } else if (a == kTxControl) {
    ++control_reads;
    *v = busy_reads > 0 ? 1 : 0;
    if (busy_reads > 0) --busy_reads;
  } else if (a == kDispatchEnd) {
    *v = dispatch_end;
  } else {
    return routine_test::on_read(a, size, v);
  }
  routine_test::reads.push_back(a);
  return 1;
}

inline void on_write(u32 a, int size, u32 v) {
  using namespace message_device;
  routine_test::on_write(a, size, v);
  if (a == kRxFlag && v == 0) {
    if (!tokens.empty()) tokens.pop_front();
  } else if (a >= kTxHeader && a < kTxHeader + 0x4000) {
    const u32 i = (a - kTxHeader) / 2;
    if (tx.size() <= i) tx.resize(i + 1);
    tx[i] = u16(v);
  } else if (a == kTxLength) {
    length = v;
  } else if (a == kTxControl && v == 1) {
    sent.push_back({tx, length});
    tx.clear();
  }
}
}  // namespace test_peer

class PeerTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    test_peer::reset();
    gx::io_hook = {test_peer::on_write, test_peer::on_read};
  }
  void TearDown() override {
    test_peer::reset();
    GuestRoutineTest::TearDown();
  }
  static std::vector<sent_message>& sent() { return test_peer::sent; }
  static void peer_tokens(std::initializer_list<u16> t) { test_peer::tokens.assign(t.begin(), t.end()); }
  // The 16-bit sum of a message's halfwords (0 for a well-formed one).
  static u16 sum(const sent_message& m) {
    u32 s = 0;
    for (u16 h : m.halves) s += h;
    return u16(s);
  }
  static std::vector<u16> header(const sent_message& m) {
    return std::vector<u16>(m.halves.begin(), m.halves.begin() + std::min<size_t>(8, m.halves.size()));
  }
  static std::vector<u16> payload(const sent_message& m) {
    return m.halves.size() > 8 ? std::vector<u16>(m.halves.begin() + 8, m.halves.end()) : std::vector<u16>{};
  }
};
