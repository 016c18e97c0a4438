// The room browser against a scripted lobby server on 127.0.0.1: what it
// asks, when it asks again and gives up, how it reads and cleans the room
// list and the server line, and the room codes.
#include <set>

#include "net/net.h"
#include "net/tests/net_fixture.h"
#include "online/rooms.h"

using namespace nettest;

namespace {

class Rooms : public ::testing::Test {
 protected:
  Peer server;
  net_addr browser{};
  void SetUp() override {
    server.id[0] = 'q';
    server.id[1] = '7';
    server.game_version = 1;
    server.accept_v1 = 0;
    vdl_rooms_reset();
    use_fake_clock(50000);
  }
  void TearDown() override {
    vdl_rooms_reset();
    net_set_clock(nullptr);
  }
  std::string text() const { return "127.0.0.1:" + std::to_string(server.port()); }
  void query() {
    ASSERT_TRUE(vdl_rooms_query(text().c_str(), 1));
    std::vector<Dgram> got = server.take();
    ASSERT_EQ(got.size(), 2u);
    browser = got[0].from;
  }
  // Version 5, maximum 2 and mine 1: each field a value of its own.
  static void room(std::vector<u8>& p, u16 number, const std::string& name, u8 players = 3, u8 started = 0) {
    put16(p, number);
    put16(p, 5);
    p.insert(p.end(), {started, players, 2, 1, u8(name.size())});
    append(p, name);
  }
  void answer_rooms(const std::vector<u8>& p) {
    server.send(browser, NK_ROOMS, p);
    vdl_rooms_poll();
  }
};

TEST_F(Rooms, AQueryAsksForTheServerLineAndAPaddedRoomList) {
  ASSERT_TRUE(vdl_rooms_query(text().c_str(), 1));
  std::vector<Dgram> got = server.take();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].kind(), NK_INFO_REQ);
  EXPECT_EQ(got[0].payload(), std::vector<u8>(NET_INFO_REQ_PAYLOAD, 0));  // pays for the INFO
  EXPECT_EQ(got[0].m.game_version, 1);
  EXPECT_EQ(got[0].m.room, 0);
  EXPECT_EQ(got[1].kind(), NK_ROOMS_REQ);
  EXPECT_EQ(got[1].bytes.size(), 416u);
  EXPECT_EQ(got[1].payload(), std::vector<u8>(400, 0));
  EXPECT_TRUE(vdl_rooms_busy());
  EXPECT_FALSE(vdl_rooms_answered());

  EXPECT_FALSE(vdl_rooms_query("127.0.0.1:notaport", 1));
  EXPECT_FALSE(vdl_rooms_query(nullptr, 1));
}

TEST_F(Rooms, UnansweredQueriesAreRepeatedThenGivenUp) {
  query();
  const u32 t0 = g_now;
  std::vector<u32> sent_at = {0};
  for (u32 t = t0; t <= t0 + 3500; ++t) {
    g_now = t;
    vdl_rooms_poll();
    const size_t n = server.take().size();
    EXPECT_TRUE(n == 0 || n == 2) << t - t0;
    if (n == 2) sent_at.push_back(t - t0);
    EXPECT_EQ(vdl_rooms_busy(), t - t0 < 3000) << t - t0;
  }
  // Polled every millisecond: 701 ms after each send.
  EXPECT_EQ(sent_at, (std::vector<u32>{0, 701, 1402, 2103, 2804}));
  EXPECT_FALSE(vdl_rooms_busy());
  EXPECT_FALSE(vdl_rooms_answered());
}

// A first poll long after the query asks again only while less than 3000 ms
// have passed since the query began.
TEST_F(Rooms, ALatePollAsksAgainOnlyBeforeThreeSeconds) {
  for (const u32 late : {2999u, 3000u}) {
    vdl_rooms_reset();
    query();
    g_now += late;
    vdl_rooms_poll();
    EXPECT_EQ(server.take().size(), late < 3000 ? 2u : 0u) << late;
  }
}

// A datagram too long for the buffer is passed over: the answer behind it is
// still read in the same poll.
TEST_F(Rooms, AnOversizeDatagramDoesNotHideTheAnswerBehindIt) {
  query();
  server.send_raw(browser, std::vector<u8>(1600, 0));
  std::vector<u8> p = {1};
  room(p, 1, "Den ACDE");
  answer_rooms(p);
  EXPECT_TRUE(vdl_rooms_answered());
  EXPECT_EQ(vdl_rooms_count(), 1);
}

TEST_F(Rooms, RoomListsAreCleanedCutAndTheirCodesFound) {
  query();
  std::vector<u8> p = {40};
  room(p, 1, "Den ACDE");
  room(p, 2, "Den ACBE");
  room(p, 3, "ACDE");
  room(p, 4, "Bad\n\x01\xC3\xA9 name that is much longer than thirty-one bytes");
  room(p, 5, "x 34679", 4, 6);
  for (int i = 5; i < 40; ++i) room(p, u16(100 + i), "r");
  answer_rooms(p);
  EXPECT_TRUE(vdl_rooms_answered());
  EXPECT_FALSE(vdl_rooms_busy());
  ASSERT_EQ(vdl_rooms_count(), 32);
  EXPECT_STREQ(vdl_rooms_get(0)->code, "ACDE");
  EXPECT_STREQ(vdl_rooms_get(0)->name, "Den ACDE");
  EXPECT_STREQ(vdl_rooms_get(1)->code, "");
  EXPECT_STREQ(vdl_rooms_get(2)->code, "");
  EXPECT_STREQ(vdl_rooms_get(3)->name, "Bad name that is much longe");  // of the first 31 bytes
  EXPECT_STREQ(vdl_rooms_get(4)->code, "");
  EXPECT_EQ(vdl_rooms_get(0)->id, 1);
  EXPECT_EQ(vdl_rooms_get(0)->version, 5);
  EXPECT_EQ(vdl_rooms_get(0)->players, 3);
  EXPECT_EQ(vdl_rooms_get(0)->max_players, 2);
  EXPECT_EQ(vdl_rooms_get(0)->started, 0);
  EXPECT_EQ(vdl_rooms_get(4)->id, 5);
  EXPECT_EQ(vdl_rooms_get(4)->players, 4);
  EXPECT_EQ(vdl_rooms_get(4)->started, 6);
  EXPECT_EQ(vdl_rooms_get(31)->id, 131);  // the 32nd room of 40
  EXPECT_EQ(vdl_rooms_get(32), nullptr);
  EXPECT_EQ(vdl_rooms_get(-1), nullptr);

  // The printable range ends on both sides: 0x1F and 0x7F go, 0x20 and 0x7E stay.
  std::vector<u8> edge = {1};
  room(edge, 9,
       "\x1f"
       "a b~\x7f"
       "c");
  answer_rooms(edge);
  ASSERT_EQ(vdl_rooms_count(), 1);
  EXPECT_STREQ(vdl_rooms_get(0)->name, "a b~c");

  // An entry running past the payload ends the list; the room version is not compared.
  std::vector<u8> cut = {3};
  room(cut, 7, "seven");
  room(cut, 8, "eight");
  cut.pop_back();
  server.game_version = 9;
  answer_rooms(cut);
  ASSERT_EQ(vdl_rooms_count(), 1);
  EXPECT_STREQ(vdl_rooms_get(0)->name, "seven");
  answer_rooms({0});
  EXPECT_EQ(vdl_rooms_count(), 0);
  EXPECT_TRUE(vdl_rooms_answered());
}

TEST_F(Rooms, ServerLineComesFromInfo) {
  query();
  const std::string name = "Lobby\x1b[31m of the north and the south";
  std::vector<u8> p = {u8(name.size())};
  append(p, name);
  put16(p, 12);
  server.send(browser, NK_INFO, p);
  vdl_rooms_poll();
  EXPECT_STREQ(vdl_rooms_server_name(), "Lobby[31m of the north");  // of the first 23 bytes
  EXPECT_EQ(vdl_rooms_server_players(), 12);
  std::vector<u8> shrt = {5, 'a', 'b', 'c', 'd', 'e', 1};  // players would run past the end
  server.send(browser, NK_INFO, shrt);
  vdl_rooms_poll();
  EXPECT_EQ(vdl_rooms_server_players(), 12);
}

TEST_F(Rooms, OnlyTheAskedServerIsListenedTo) {
  query();
  Peer other;
  other.id[0] = 'q';
  other.id[1] = '7';
  std::vector<u8> p = {1};
  room(p, 1, "fake");
  other.send(browser, NK_ROOMS, p);
  vdl_rooms_poll();
  EXPECT_FALSE(vdl_rooms_answered());
  server.id[1] = '8';  // another game's answer
  answer_rooms(p);
  EXPECT_FALSE(vdl_rooms_answered());
}

TEST_F(Rooms, CloseKeepsTheListAndResetForgetsIt) {
  query();
  std::vector<u8> p = {1};
  room(p, 1, "one");
  answer_rooms(p);
  vdl_rooms_close();
  EXPECT_FALSE(vdl_rooms_answered());
  EXPECT_FALSE(vdl_rooms_busy());
  EXPECT_EQ(vdl_rooms_count(), 1);
  vdl_rooms_reset();
  EXPECT_EQ(vdl_rooms_count(), 0);
  EXPECT_STREQ(vdl_rooms_server_name(), "");
}

TEST(RoomCodes, ValidCodesAndMadeOnes) {
  struct Case {
    const char* code;
    int valid;
  } cases[] = {{"ACDE", 1}, {"3467", 1}, {"acde", 0}, {"ACD", 0},  {"ACDEF", 0}, {"ACBE", 0}, {"AC0E", 0},
               {"ACDB", 0}, {"ACD0", 0}, {"ACDe", 0}, {"ACD ", 0}, {"", 0},      {nullptr, 0}};  // a bad last one alone
  for (const Case& c : cases) EXPECT_EQ(vdl_room_code_valid(c.code), c.valid) << (c.code ? c.code : "null");
  EXPECT_EQ(std::string(vdl_room_code_chars).size(), 26u);
  std::set<std::string> seen;
  std::set<char> letters;
  for (int i = 0; i < 200; ++i) {
    char code[5];
    vdl_room_code_make(code);
    EXPECT_TRUE(vdl_room_code_valid(code)) << code;
    seen.insert(code);
    letters.insert(code, code + 4);
  }
  EXPECT_GT(seen.size(), 150u);
  // Every one of the 26 characters turns up in 800 (the last one too).
  EXPECT_EQ(letters.size(), 26u);
}

}  // namespace
