// The LAN host's summary of stranger traffic at its edges: when its line is
// due, one datagram being enough for one; which senders it names at the
// bound of one in seventeen of the interval's datagrams; and an address that
// took the place of a candidate named only for what it is known to have
// sent.
#include "net/nethost_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/tests/net_fixture.h"

using nettest::loopback;

namespace {

constexpr u32 kStart = 5000;

// The line due at now, "" when none is.
std::string take(u32 now) {
  char line[1536];
  const int n = nethost_summary_take(now, line, sizeof line);
  return n > 0 ? std::string(line, size_t(n)) : std::string();
}

void hellos(int port, int n) {
  const net_addr a = loopback(port);
  for (int i = 0; i < n; ++i) nethost_summary_count(NETHOST_SEEN_HELLO, &a, 0);
}

class Summary : public ::testing::Test {
 protected:
  void SetUp() override { nethost_summary_reset(7, kStart); }
};

}  // namespace

// A line is due 10,000 ms after its interval began, not a millisecond
// before, and the next interval begins with that line; one datagram is
// enough for a line.
TEST_F(Summary, EachLineBeginsTheNextInterval) {
  hellos(40001, 1);
  EXPECT_EQ(take(kStart + 9999), "");
  const std::string first = take(kStart + 10000);
  EXPECT_EQ(first.rfind("[NETD] strangers in the last 10 s: 1 ", 0), 0u) << first;
  EXPECT_NE(first.find("HELLO 1 from 1 address, none dropped; top: 127.0.0.1:40001 1 (0 dropped)\n"), std::string::npos)
      << first;
  hellos(40002, 1);
  EXPECT_EQ(take(kStart + 10001), "");
  EXPECT_EQ(take(kStart + 19999), "");
  EXPECT_NE(take(kStart + 20000), "");
  // An interval without traffic says nothing and still ends.
  EXPECT_EQ(take(kStart + 30000), "");
  hellos(40003, 1);
  EXPECT_EQ(take(kStart + 39999), "");
}

// A sender is named when what it is known to have sent, times 17, is more
// than the interval's datagrams: 10 of 169 is, 10 of 170 is not.
TEST_F(Summary, ASenderIsNamedAboveOneInSeventeen) {
  const struct {
    int other;
    std::string top;
  } cases[] = {
      {159, "; top: 127.0.0.1:40002 159 (0 dropped), 127.0.0.1:40001 10 (0 dropped)\n"},
      {160, "; top: 127.0.0.1:40002 160 (0 dropped)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.other);
    nethost_summary_reset(7, kStart);
    hellos(40001, 10);
    hellos(40002, c.other);
    const std::string line = take(kStart + 10000);
    ASSERT_GE(line.size(), c.top.size()) << line;
    EXPECT_EQ(line.substr(line.size() - c.top.size()), c.top) << line;
  }
}

// Sixteen candidates are kept: a seventeenth address takes the place of the
// one with the fewest (5) and inherits them as its possible error, so that
// it is known to have sent 1, and is not named.
TEST_F(Summary, AnAddressThatTookACandidatesPlaceIsKnownForWhatItSent) {
  for (int k = 0; k < 15; ++k) hellos(40001 + k, 34 - k);  // 34, 33, ..., 20: 405
  hellos(40016, 5);
  hellos(40017, 1);
  EXPECT_EQ(take(kStart + 10000),
            "[NETD] strangers in the last 10 s: 411 datagrams from 17 addresses, none dropped; HELLO 411 from 17 "
            "addresses, none dropped; top: 127.0.0.1:40001 34 (0 dropped), 127.0.0.1:40002 33 (0 dropped), "
            "127.0.0.1:40003 32 (0 dropped)\n");
}
