// The wire codec: which datagrams pass the acceptance rules, the text filter
// and UTF-8 tail cut, and member and room entries read against the payload's
// end.
#include "net/tests/net_fixture.h"

using namespace nettest;

namespace {

std::vector<u8> dgram(const char* magic, int kind, const std::vector<u8>& payload, const char id[2] = "t9",
                      int declared = -1) {
  const bool v1 = std::string(magic) == "KQN1";
  std::vector<u8> d(magic, magic + 4);
  put16(d, u16(kind));
  put16(d, 7);
  put16(d, u16(declared >= 0 ? declared : int(payload.size())));
  if (!v1) {
    d.push_back(u8(id[0]));
    d.push_back(u8(id[1]));
    put16(d, 3);
    put16(d, 0);
  }
  d.insert(d.end(), payload.begin(), payload.end());
  return d;
}

TEST(Wire, AcceptanceRules) {
  const std::vector<u8> p = {1, 2, 3};
  std::vector<u8> longer = dgram("WJT2", NK_PING, p);
  longer.push_back(0);
  std::vector<u8> shorter = dgram("WJT2", NK_PING, p);
  shorter.pop_back();
  struct Case {
    const char* what;
    std::vector<u8> d;
    int accept_v1;
    int ok;
    int version;
  } cases[] = {
      {"version 2", dgram("WJT2", NK_PING, p), 0, 1, 2},
      {"one byte longer", longer, 0, 0, 0},
      {"one byte shorter", shorter, 0, 0, 0},
      {"other game", dgram("WJT2", NK_PING, p, "q7"), 0, 0, 0},
      {"bad magic", dgram("WJT3", NK_PING, p), 0, 0, 0},
      {"under 10 bytes", std::vector<u8>{'W', 'J', 'T', '2', 9, 0, 0, 0, 0}, 0, 0, 0},
      {"version 2 header cut", std::vector<u8>{'W', 'J', 'T', '2', 9, 0, 0, 0, 0, 0, 't', '9'}, 0, 0, 0},
      {"version 1 not spoken", dgram("KQN1", NK_PING, p), 0, 0, 0},
      {"version 1 spoken", dgram("KQN1", NK_PING, p), 1, 1, 1},
      {"version 1 wrong length", dgram("KQN1", NK_PING, p, "t9", 4), 1, 0, 0},
  };
  const char id[2] = {'t', '9'};
  for (const Case& c : cases) {
    net_msg m;
    EXPECT_EQ(net_parse_id(c.d.data(), int(c.d.size()), id, c.accept_v1, &m), c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(m.version, c.version) << c.what;
      EXPECT_EQ(m.len, 3) << c.what;
      EXPECT_EQ(m.payload[0], 1) << c.what;
    }
  }
  // The kind is header byte 4 alone.
  std::vector<u8> k = dgram("WJT2", 0x0108, p);
  net_msg m;
  ASSERT_TRUE(net_parse_id(k.data(), int(k.size()), id, 0, &m));
  EXPECT_EQ(m.kind, NK_FRAME);
  // A payload beyond the protocol's limit is never written.
  u8 big[NET_MAX_DGRAM + 16];
  EXPECT_EQ(net_finish(big, 2, NK_CHAT, 0, 0, id, 3, NET_MAX_PAYLOAD), NET_MAX_DGRAM);
  EXPECT_EQ(net_finish(big, 2, NK_CHAT, 0, 0, id, 3, NET_MAX_PAYLOAD + 1), 0);
}

// The header's fields at their offsets: kind at byte 4 (byte 5 zero),
// sequence at 6, payload length at 8, game id at 10, game version at 12 and
// room at 14, little-endian; version 1 stops after the length. Every field
// has its own value, so a field read from or written to its neighbour's
// offset shows.
TEST(Wire, HeaderFieldsAtTheirOffsets) {
  const char id[2] = {'t', '9'};
  u8 d[NET_HDR + 2] = {};
  d[NET_HDR] = 0xAA;
  d[NET_HDR + 1] = 0xBB;
  ASSERT_EQ(net_finish(d, 2, NK_GO, 0x1234, 0x0506, id, 0x0A0B, 2), NET_HDR + 2);
  const u8 v2[NET_HDR] = {'W', 'J', 'T', '2', 6, 0, 0x34, 0x12, 2, 0, 't', '9', 0x0B, 0x0A, 0x06, 0x05};
  EXPECT_EQ(std::vector<u8>(d, d + NET_HDR), std::vector<u8>(v2, v2 + NET_HDR));
  net_msg m;
  ASSERT_TRUE(net_parse_id(d, NET_HDR + 2, id, 0, &m));
  EXPECT_EQ(m.kind, NK_GO);
  EXPECT_EQ(m.seq, 0x1234);
  EXPECT_EQ(m.game_version, 0x0A0B);
  EXPECT_EQ(m.room, 0x0506);
  EXPECT_EQ(m.len, 2);
  EXPECT_EQ(m.payload[1], 0xBB);

  u8 o[NET_HDR_V1 + 2] = {};
  o[NET_HDR_V1] = 0xAA;
  o[NET_HDR_V1 + 1] = 0xBB;
  ASSERT_EQ(net_finish(o, 1, NK_GO, 0x1234, 0x0506, id, 0x0A0B, 2), NET_HDR_V1 + 2);
  const u8 v1[NET_HDR_V1] = {'K', 'Q', 'N', '1', 6, 0, 0x34, 0x12, 2, 0};
  EXPECT_EQ(std::vector<u8>(o, o + NET_HDR_V1), std::vector<u8>(v1, v1 + NET_HDR_V1));
  ASSERT_TRUE(net_parse_id(o, NET_HDR_V1 + 2, id, 1, &m));
  EXPECT_EQ(m.seq, 0x1234);
  EXPECT_EQ(m.game_version, 0);
  EXPECT_EQ(m.room, 0);
  EXPECT_EQ(m.payload[0], 0xAA);
  // The game id's second byte alone differing refuses the datagram.
  const char other[2] = {'t', '8'};
  EXPECT_FALSE(net_parse_id(d, NET_HDR + 2, other, 0, &m));
}

TEST(Wire, TextFilterAndUtf8TailCut) {
  struct Case {
    std::string in;
    int limit;
    std::string kept;
    int after_cut;
  } cases[] = {
      {"plain", 16, "plain", 5},
      {std::string("a\0b\x1f"
                   "c\x7f"
                   "d\n",
                   8),
       16, "abcd", 4},
      {"\xC3\xA9t\xC3\xA9", 16, "\xC3\xA9t\xC3\xA9", 5},
      {"ab\xC3", 16, "ab\xC3", 2},
      {"ab\xE2\x82", 16, "ab\xE2\x82", 2},
      {"ab\xF0\x9F\x98", 16, "ab\xF0\x9F\x98", 2},
      {"ab\xF0\x9F\x98\x80", 16, "ab\xF0\x9F\x98\x80", 6},
      {"\x80\x80", 16, "\x80\x80", 2},  // stray continuation bytes stay
      {"0123456789ABCDEFGH", 16, "0123456789ABCDEF", 16},
  };
  for (const Case& c : cases) {
    char out[40];
    const int n = net_text_keep(reinterpret_cast<const u8*>(c.in.data()), int(c.in.size()), out, c.limit);
    EXPECT_EQ(std::string(out, size_t(n)), c.kept);
    EXPECT_EQ(out[n], 0);
    EXPECT_EQ(net_utf8_cut(out, n), c.after_cut) << c.in;
  }
}

TEST(Wire, NamesAreCutOnACharacterBoundaryAtSixteenBytes) {
  struct Case {
    std::string in;
    std::string kept;
  } cases[] = {
      {"ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOP"},                         // 16 of 17 plain bytes
      {"ABCDEFGHIJKLMN\xC3\xA9", "ABCDEFGHIJKLMN\xC3\xA9"},              // a letter in bytes 15-16
      {"ABCDEFGHIJKLMNO\xC3\xA9", "ABCDEFGHIJKLMNO"},                    // the 16th byte starts one
      {"ABCDEFGHIJKLM\xE2\x82\xAC", "ABCDEFGHIJKLM\xE2\x82\xAC"},        // a sign in bytes 14-16
      {"ABCDEFGHIJKLMN\xE2\x82\xAC", "ABCDEFGHIJKLMN"},                  // two of its three bytes fit
      {"ABCDEFGHIJKL\xF0\x9F\x98\x80", "ABCDEFGHIJKL\xF0\x9F\x98\x80"},  // four bytes, 13-16
      {"ABCDEFGHIJKLM\xF0\x9F\x98\x80", "ABCDEFGHIJKLM"},                // three of four fit
      {std::string("AB\x01\xC3\xA9", 5), "AB\xC3\xA9"},                  // controls go first
  };
  for (const Case& c : cases) {
    char out[NET_NAME_MAX + 1];
    const int n = net_name_keep(reinterpret_cast<const u8*>(c.in.data()), int(c.in.size()), out);
    EXPECT_EQ(std::string(out), c.kept) << c.in;
    EXPECT_EQ(n, int(c.kept.size()));
  }
  // A member list keeps names the same way.
  std::vector<u8> p;
  put_members(p, {{1, 0, "ABCDEFGHIJKLMNO\xC3\xA9"}});
  net_member ms[NET_SLOTS];
  ASSERT_EQ(net_read_members(p.data(), int(p.size()), 0, ms), 1);
  EXPECT_STREQ(ms[0].name, "ABCDEFGHIJKLMNO");
}

TEST(Wire, EntriesAreReadOnlyInsideThePayload) {
  std::vector<u8> p;
  put_members(p, {{0, 1, "ANNA"}, {16, 0, "X"}, {15, 0, "ABCDEFGHIJKLMNOPQRS"}});
  net_member ms[NET_SLOTS];
  ASSERT_EQ(net_read_members(p.data(), int(p.size()), 0, ms), 2);
  EXPECT_STREQ(ms[1].name, "ABCDEFGHIJKLMNOP");
  for (size_t cut = 0; cut < p.size(); ++cut) EXPECT_EQ(net_read_members(p.data(), int(cut), 0, ms), -1) << cut;
  p[0] = 17;
  EXPECT_EQ(net_read_members(p.data(), int(p.size()), 0, ms), -1);
  // A count of 16, the most a list holds, is read; the list read from an
  // offset past a leading byte.
  std::vector<Member> sixteen;
  for (int i = 0; i < NET_SLOTS; ++i) sixteen.push_back({15 - i, i & 1, std::string(1, char('A' + i))});
  std::vector<u8> full = {0xEE};
  put_members(full, sixteen);
  ASSERT_EQ(net_read_members(full.data(), int(full.size()), 1, ms), NET_SLOTS);
  EXPECT_EQ(ms[0].slot, 15);
  EXPECT_EQ(ms[0].ready, 0);
  EXPECT_EQ(ms[15].slot, 0);
  EXPECT_EQ(ms[15].ready, 1);
  EXPECT_STREQ(ms[15].name, "P");

  // An entry is written when it ends exactly at the capacity, refused one
  // byte past it; a non-zero ready flag goes out as 1.
  u8 put[3 + 4 + 1] = {};
  EXPECT_EQ(net_put_member(put, 7, 0, 9, 5, "ANNA"), 7);
  EXPECT_EQ(std::vector<u8>(put, put + 7), (std::vector<u8>{9, 1, 4, 'A', 'N', 'N', 'A'}));
  EXPECT_EQ(net_put_member(put, 7, 1, 9, 5, "ANNA"), -1);
  EXPECT_EQ(net_put_member(put, 8, 1, 9, 0, "ANNA"), 8);
  EXPECT_EQ(put[2], 0);

  std::vector<u8> r;
  put16(r, 300);
  put16(r, 3);
  r.insert(r.end(), {6, 1, 2, 5, 3, 'a', 'b', 'c'});
  net_room_raw room;
  EXPECT_EQ(net_read_room(r.data(), int(r.size()), 0, 2, &room), 12);
  // Each field its own value: number 300, version 3, started 6, players 1,
  // maximum 2, mine 5, name "abc".
  EXPECT_EQ(room.number, 300);
  EXPECT_EQ(room.version, 3);
  EXPECT_EQ(room.started, 6);
  EXPECT_EQ(room.players, 1);
  EXPECT_EQ(room.max_players, 2);
  EXPECT_EQ(room.mine, 5);
  ASSERT_EQ(room.name_len, 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(room.name), 3), "abc");
  // Read from an offset inside a list.
  std::vector<u8> at = {7, 7, 7};
  at.insert(at.end(), r.begin(), r.end());
  EXPECT_EQ(net_read_room(at.data(), int(at.size()), 3, 2, &room), 15);
  EXPECT_EQ(room.version, 3);
  for (size_t cut = 0; cut < r.size(); ++cut) EXPECT_EQ(net_read_room(r.data(), int(cut), 0, 2, &room), -1) << cut;
  const std::vector<u8> v1 = {9, 5, 2, 4, 1, 'z'};
  EXPECT_EQ(net_read_room(v1.data(), int(v1.size()), 0, 1, &room), 6);
  // Version 1: number 9, started 5, players 2, mine 4, name "z".
  EXPECT_EQ(room.number, 9);
  EXPECT_EQ(room.started, 5);
  EXPECT_EQ(room.players, 2);
  EXPECT_EQ(room.mine, 4);
  EXPECT_EQ(room.name_len, 1);
  EXPECT_EQ(room.name[0], 'z');
  for (size_t cut = 0; cut < v1.size(); ++cut) EXPECT_EQ(net_read_room(v1.data(), int(cut), 0, 1, &room), -1) << cut;
  EXPECT_EQ(room.max_players, 8);
  EXPECT_EQ(room.version, 1);
}

}  // namespace
