// The LAN host's summary of stranger traffic, fed directly: its counts of
// addresses never exceed the datagrams they are the senders of, and the
// datagrams the system dropped before the host read them end the line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "net/nethost_summary.h"
#include "net/tests/net_fixture.h"

using namespace nettest;

namespace {

// 127.2.0.0/16 address k, port 9000 + k % 7.
net_addr address(int k) {
  net_addr a = loopback(9000 + k % 7);
  a.bytes[4] = 127;
  a.bytes[5] = 2;
  a.bytes[6] = u8(k >> 8);
  a.bytes[7] = u8(k);
  return a;
}

std::string take_line(u32 now) {
  char line[1536];
  const int n = nethost_summary_take(now, line, sizeof line);
  return n > 0 ? std::string(line, size_t(n)) : std::string();
}

// The number after the first text at or after from, or -1.
long long number_after(const std::string& s, const std::string& text, size_t from = 0) {
  const size_t at = s.find(text, from);
  if (at == std::string::npos) return -1;
  size_t p = at + text.size();
  if (s.compare(p, 6, "about ") == 0) p += 6;
  return std::atoll(s.c_str() + p);
}

// n addresses send one HELLO each, all dropped: the line never says more
// addresses than datagrams, in all, for the kind, and among the dropped,
// however the estimate falls (n from 60, told exactly, to 3,000, estimated;
// the estimate's error is a few percent either way).
TEST(Summary, NoCountOfAddressesExceedsItsDatagrams) {
  int over_exact = 0;
  for (int n = 60; n <= 3000; n += 7) {
    SCOPED_TRACE(n);
    nethost_summary_reset(0xC0FFEEu, 0);
    for (int k = 0; k < n; ++k) {
      const net_addr a = address(k);
      nethost_summary_count(NETHOST_SEEN_HELLO, &a, 1);
    }
    const std::string line = take_line(NETHOST_SUMMARY_MS);
    ASSERT_EQ(number_after(line, ": "), n) << line;
    const long long all_from = number_after(line, " datagrams from ");
    const long long dropped_from = number_after(line, " dropped from ");
    const size_t kind = line.find("; HELLO ");
    ASSERT_NE(kind, std::string::npos) << line;
    const long long hello_from = number_after(line, " from ", kind);
    const long long hello_dropped_from = number_after(line, " dropped from ", kind);
    EXPECT_LE(all_from, n) << line;
    EXPECT_LE(dropped_from, n) << line;
    EXPECT_LE(hello_from, n) << line;
    EXPECT_LE(hello_dropped_from, n) << line;
    EXPECT_GE(all_from, n * 9 / 10) << line;
    over_exact += n > NETHOST_SUMMARY_EXACT;
  }
  EXPECT_GT(over_exact, 0);
}

// The dropped among few datagrams of many addresses: one address sends
// 1,000 that are answered, and each of n others one that is dropped; the
// dropped come from no more addresses than there are dropped datagrams.
TEST(Summary, TheDroppedComeFromNoMoreAddressesThanTheyAre) {
  for (int n = 70; n <= 700; n += 13) {
    SCOPED_TRACE(n);
    nethost_summary_reset(0xBEEFu, 0);
    const net_addr heavy = address(60000);
    for (int i = 0; i < 1000; ++i) nethost_summary_count(NETHOST_SEEN_PING, &heavy, 0);
    for (int k = 0; k < n; ++k) {
      const net_addr a = address(k);
      nethost_summary_count(NETHOST_SEEN_PING, &a, 1);
    }
    const std::string line = take_line(NETHOST_SUMMARY_MS);
    ASSERT_EQ(number_after(line, ", "), n) << line;  // "<n> dropped from"
    EXPECT_LE(number_after(line, " dropped from "), n) << line;
  }
}

// The system's drops as it tells them with the datagrams (a count since the
// host started, wrapping): each line says how far the count moved in its
// interval, with the receive buffer's size; an interval in which it did not
// move says nothing of it, and one with neither strangers nor drops has no
// line.
TEST(Summary, TheSystemsDropsEndTheLine) {
  const net_addr a = address(1);
  nethost_summary_reset(1, 0);
  nethost_summary_receive_buffer(8 << 20);
  nethost_summary_count(NETHOST_SEEN_JUNK, &a, 1);
  nethost_summary_system_drops(100);
  nethost_summary_system_drops(150);
  EXPECT_EQ(take_line(NETHOST_SUMMARY_MS),
            "[NETD] strangers in the last 10 s: 1 datagram from 1 address, 1 dropped from 1 address; junk 1 from 1 "
            "address, 1 dropped from 1; top: 127.2.0.1:9001 1 (1 dropped); 150 more dropped by the system before the "
            "host read them (receive buffer "
            "8192 KB)\n");
  nethost_summary_count(NETHOST_SEEN_JUNK, &a, 1);
  EXPECT_EQ(take_line(2 * NETHOST_SUMMARY_MS),
            "[NETD] strangers in the last 10 s: 1 datagram from 1 address, 1 dropped from 1 address; junk 1 from 1 "
            "address, 1 dropped from 1; top: 127.2.0.1:9001 1 (1 dropped)\n");
  EXPECT_EQ(take_line(3 * NETHOST_SUMMARY_MS), "");
  // On to 0xFFFFFFF0 (that many less the 150 told), then past the wrap to
  // 0x10: 32 more, and only those.
  nethost_summary_system_drops(0xFFFFFFF0u);
  EXPECT_EQ(take_line(4 * NETHOST_SUMMARY_MS),
            "[NETD] strangers in the last 10 s: 0 datagrams from 0 addresses, none dropped; 4294967130 more dropped by "
            "the system before the host read them (receive buffer 8192 KB)\n");
  nethost_summary_system_drops(0x10u);
  EXPECT_EQ(take_line(5 * NETHOST_SUMMARY_MS),
            "[NETD] strangers in the last 10 s: 0 datagrams from 0 addresses, none dropped; 32 more dropped by the "
            "system before the host read them (receive buffer 8192 KB)\n");
}

// One datagram is said as one, two or none as more; a kind's count and the
// dropped go without the noun whatever their number.
TEST(Summary, OneDatagramIsSaidInTheSingular) {
  const struct {
    int hellos, pings;
    std::string head;
  } cases[] = {
      {1, 0, "1 datagram from 1 address, 1 dropped from 1 address; HELLO 1 from 1 address, 1 dropped from 1"},
      {0, 1, "1 datagram from 1 address, 1 dropped from 1 address; PING 1 from 1 address, 1 dropped from 1"},
      {1, 1,
       "2 datagrams from 1 address, 2 dropped from 1 address; HELLO 1 from 1 address, 1 dropped from 1; PING 1 "
       "from 1 address, 1 dropped from 1"},
      {2, 0, "2 datagrams from 1 address, 2 dropped from 1 address; HELLO 2 from 1 address, 2 dropped from 1"},
  };
  const net_addr a = address(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.head);
    nethost_summary_reset(7, 0);
    for (int i = 0; i < c.hellos; ++i) nethost_summary_count(NETHOST_SEEN_HELLO, &a, 1);
    for (int i = 0; i < c.pings; ++i) nethost_summary_count(NETHOST_SEEN_PING, &a, 1);
    const std::string line = take_line(NETHOST_SUMMARY_MS);
    const std::string want = "[NETD] strangers in the last 10 s: " + c.head + "; top: ";
    EXPECT_EQ(line.substr(0, want.size()), want) << line;
  }
}

}  // namespace
