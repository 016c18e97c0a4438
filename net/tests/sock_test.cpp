// The socket layer's filter that lets the system drop what is no message of
// the game before it takes room in the receive buffer, on 127.0.0.1.
#include <poll.h>

#include <string>

#include "net/tests/net_fixture.h"

using namespace nettest;

namespace {

// The lengths of the datagrams that reach a socket with the filter, in the
// order sent; -1 alone when the system has no filter.
std::vector<int> arriving(const char* id, const char* magic1, const std::vector<std::string>& sent) {
  Peer rx, tx;
  if (!sock_filter_magic(rx.s, "WJT2", 16, id, magic1)) return {-1};
  for (const std::string& d : sent) tx.send_raw(rx.addr(), std::vector<u8>(d.begin(), d.end()));
  // A last datagram that always passes shows that all before it were handled.
  const std::string mark = "WJT2markert9mark!";
  tx.send_raw(rx.addr(), std::vector<u8>(mark.begin(), mark.end()));
  std::vector<int> got;
  for (int tries = 0; tries < 20; ++tries) {
    for (const Dgram& g : rx.take(100)) {
      if (std::string(g.bytes.begin(), g.bytes.end()) == mark) return got;
      got.push_back(int(g.bytes.size()));
    }
  }
  got.push_back(-2);  // the mark never came
  return got;
}

TEST(Sock, TheSystemDropsWhatIsNoMessageBeforeItIsBuffered) {
  const std::vector<std::string> sent = {
      "WJT2xxxxxxt9xxxx",       // 16 bytes, magic and id: kept
      "WJT2xxxxxxt9xxx",        // one byte short of a header
      "WJT2xxxxxxt8xxxx",       // another game's id
      "WJT2xxxxxxu9xxxx",       // the id's first byte differs
      "WJT1xxxxxxt9xxxx",       // another magic
      "KQN1xxxxxx",             // the legacy magic, 10 bytes
      std::string(64, 'z'),     // junk
      "WJT2xxxxxxt9xxxxyyyy",   // 20 bytes: kept
      "WJT",                    // shorter than a magic
  };
  std::vector<int> got = arriving("t9", nullptr, sent);
  if (got == std::vector<int>{-1}) GTEST_SKIP() << "this system has no socket filter: the host drops junk itself";
  EXPECT_EQ(got, (std::vector<int>{16, 20}));
  // With the legacy header accepted, "KQN1" passes whatever follows.
  EXPECT_EQ(arriving("t9", "KQN1", sent), (std::vector<int>{16, 10, 20}));
  // Without an id, any game's full header passes.
  EXPECT_EQ(arriving(nullptr, nullptr, sent), (std::vector<int>{16, 16, 16, 20}));
}

}  // namespace
