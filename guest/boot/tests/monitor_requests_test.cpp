// What the monitor sends to the host of its own accord: formatted output,
// console and notice frames, the service requests of types 1 to 15 with
// their reply routines, and the sending of the pending request and the
// processing of the host's answer.
#include <string>

#include "guest/boot/tests/boot_test_support.h"

using namespace boot_test;
using namespace boot;

namespace {

constexpr u32 kBuf = 0x80300000u;
constexpr u32 kFmt = 0x80300100u;
constexpr u32 kArgs = 0x80300200u;
constexpr u32 kText = 0x80300300u;
constexpr u32 kConsole = 0x80310000u;
constexpr u32 kComplete = 0x80310010u;
constexpr u32 kReplyRoutine = 0x80310020u;

// The stub bodies are lambdas without captures, so what they record has to live at namespace
// scope. SetUp() empties both, which keeps one test's output out of the next.
std::string console;
std::vector<std::vector<u8>> sent;

class Requests : public BootTest {
 protected:
  void SetUp() override {
    BootTest::SetUp();
    console.clear();
    sent.clear();
    put_monitor_tables();
    poke32(state(MS_DESCRIPTOR), DESCRIPTOR);
    poke32(kTxRecord + FR_FRAME, TX_FRAME);
    // The digit table holds capitals, which is why %x gives BEEF and not beef in the formatting
    // cases.
    for (u32 i = 0; i < 16; ++i) rom8(DIGITS + i, u8("0123456789ABCDEF"[i]));
    const char* null_text = "(null)";
    // The bound of 6 takes in the terminating zero after the six characters of the text.
    for (u32 i = 0; i <= 6; ++i) rom8(NULL_TEXT + i, u8(null_text[i]));
    rom32(kPort + PR_CONSOLE, kConsole);
    stub(kConsole, [](u32) { console.push_back(char(g::r(g::A0))); });
    // The bytes are copied out at the moment of sending, because later requests reuse the same
    // transmit buffer. a0 holds the frame's address and a1 its whole length, header included.
    stub(kSend, [](u32) {
      std::vector<u8> f;
      for (u32 i = 0; i < g::r(g::A1); ++i) f.push_back(g::rd8(g::r(g::A0) + i));
      sent.push_back(f);
    });
  }
  // The byte order of the link is a word in the descriptor, so a test can change it between two
  // calls. swapped() reads that same word back, which keeps the helpers below in step with the
  // guest.
  void order(bool swapped) { rom32(DESCRIPTOR + MD_ORDER, swapped ? 1 : 0); }
  bool swapped() { return g::rd32(DESCRIPTOR + MD_ORDER) != 0; }
  // Swapping twice gives the value back, so this one helper both encodes and decodes: 0x0102
  // becomes 0x0201 and the reverse. Bits above the low 16 are dropped in either order.
  u32 wire16(u32 v) { return swapped() ? ((v & 0xFF) << 8) | ((v >> 8) & 0xFF) : v & 0xFFFF; }
  u32 wire32(u32 v) { return swapped() ? __builtin_bswap32(v) : v; }
  // The length field counts the payload alone, without the 8 header bytes, and is stored in link
  // order.
  u32 tx_length() { return wire16(peek16(TX_FRAME + MF_LENGTH)); }
  std::string tx_payload(u32 n) {
    std::string s;
    for (u32 i = 0; i < n; ++i) s.push_back(char(peek8(TX_FRAME + MF_PAYLOAD + i)));
    return s;
  }
  // A host frame with flags, code and payload.
  void host_frame(u32 at, u32 flags, u32 code, const std::vector<u8>& payload) {
    // The checksum byte stays 0 and is not computed, and the three id bytes get distinct values.
    // Call order() before building a frame, since the length below is written in the order then in
    // force.
    poke_bytes(at, {0, 0x11, 0x22, 0x33});
    poke16(at + MF_LENGTH, u16(wire16(u32(payload.size()))));
    poke8(at + MF_TYPE, u8(flags));
    poke8(at + MF_CODE, u8(code));
    poke_bytes(at + MF_PAYLOAD, payload);
  }
};

// ---- formatted output ---------------------------------------------------------------

struct format_case {
  // The expected text is compared without a terminator, since the formatter writes none.
  const char* format;
  std::vector<u32> args;  // words; a value of 1 in a string place names kText
  const char* want;
};

TEST_F(Requests, FormattingIntoABuffer) {
  poke_str(kText, "ab");
  const u32 long_text = kText + 0x20;
  poke_str(long_text, "abcdefghijklmnop");
  // The cases fix where this formatter differs from the C library. Zero padding wins over a minus
  // sign in "%-05d", "%5c" ignores its width, and a bare dot in "%.s" sets no limit although
  // "%5.0s" prints no character of the text. An unknown conversion prints its own letter and takes
  // no argument, so "%+-5d%d" with 7 gives "-5d7". A format that ends inside a conversion just
  // stops.
  const format_case cases[] = {
      {"%d", {0}, "0"},
      {"%5d", {u32(-42)}, "  -42"},
      {"%05d", {u32(-42)}, "-0042"},
      {"%-5d|", {u32(-42)}, "-42  |"},
      {"%-05d", {42}, "00042"},
      {"%+d % d %+u", {5, 5, 5}, "+5  5 5"},
      {"%d %u %o %x", {0x80000000u, 0xFFFFFFFFu, 8, 0xBEEF}, "-2147483648 4294967295 10 BEEF"},
      {"%+-5d%d", {7}, "-5d7"},
      {"%5s|%-5s|%.1s|%-5.1s|%5.0s|%.s", {kText, kText, kText, kText, kText, kText}, "   ab|ab   |a|a    |     |ab"},
      {"%s", {0}, "(null)"},
      // Widths and precisions of two digits: each digit is a decimal place.
      {"%12d|", {u32(-42)}, "         -42|"},
      {"%.10s|%-11.3s|", {long_text, long_text}, "abcdefghij|abc        |"},
      {"%5c", {0x41}, "A"},
      {"%%%ld", {3}, "%ld"},
      {"ab%dc", {12}, "ab12c"},
      {"x%", {}, "x"},
      {"x%-0", {}, "x"},
  };
  for (const format_case& c : cases) {
    SCOPED_TRACE(c.format);
    poke_str(kFmt, c.format);
    // Arguments are consecutive words, one for each conversion that takes one.
    for (size_t i = 0; i < c.args.size(); ++i) poke32(kArgs + 4 * u32(i), c.args[i]);
    // The guard value lets the last check of the loop see that the byte after the text was not
    // written.
    fill(kBuf, 64, 0xEE);
    ASSERT_TRUE(call(0xBFC05724u, kBuf, kFmt, kArgs));
    const std::string want = c.want;
    EXPECT_EQ(v0(), want.size());
    std::string got;
    for (u32 i = 0; i < want.size(); ++i) got.push_back(char(peek8(kBuf + i)));
    EXPECT_EQ(got, want);
    EXPECT_EQ(peek8(kBuf + u32(want.size())), 0xEEu);  // no terminating zero
  }
}

TEST_F(Requests, ArgumentPointerIsRoundedUpToAWord) {
  poke_str(kFmt, "%d,%d");
  poke32(kArgs + 4, 11);
  poke32(kArgs + 8, 22);
  // kArgs + 1 rounds up to kArgs + 4, so the first word read is 11 and the second 22. Rounding
  // down would start at kArgs itself and print a different first number.
  ASSERT_TRUE(call(0xBFC05724u, kBuf, kFmt, kArgs + 1));
  EXPECT_EQ(v0(), 5u);
  EXPECT_EQ(peek8(kBuf), '1');
  EXPECT_EQ(peek8(kBuf + 3), '2');
}

TEST_F(Requests, FormattingToTheConsole) {
  poke_str(kFmt, "%d-%d-%d-%d");
  // The first four arguments travel in a0 to a3. The calling convention keeps 16 bytes of stack
  // for them, which puts the fifth at offset 16.
  poke32(kStackTop + 16, 4);  // the fifth argument of the call
  ASSERT_TRUE(call(FORMAT_CONSOLE_VA, kFmt, 1, 2, 3));
  EXPECT_EQ(console, "1-2-3-4");
  EXPECT_EQ(v0(), 7u);

  console.clear();
  poke32(kArgs, 99);
  ASSERT_TRUE(call(0xBFC057D0u, kFmt, kArgs));
  // Only the first argument word was written for this call, so only its digits and the dash after
  // it are compared.
  EXPECT_EQ(console.substr(0, 3), "99-");

  // Without a link nothing goes out, and the count is still given.
  console.clear();
  // A zero port pointer in the descriptor stands for no link. The formatter still walks the whole
  // format, so its result does not tell the caller whether anything was printed.
  rom32(DESCRIPTOR + MD_PORT, 0);
  ASSERT_TRUE(call(0xBFC057D0u, kFmt, kArgs));
  EXPECT_EQ(console, "");
  EXPECT_EQ(v0(), 8u);  // "99-0-0-0"
}

TEST_F(Requests, FatalPrintStopsForEverWithTickPoints) {
  // The routine never returns, so the instruction limit has to end the run, and the child then
  // exits with 0. If the call did come back, exit(9) would fail the match. The console stub writes
  // to stderr because that is the stream a death test compares, and the pattern accepts 100000 to
  // 109999 instructions.
  EXPECT_EXIT(
      {
        stub(kConsole, [](u32) { std::fputc(int(g::r(g::A0)), stderr); });
        poke_str(kFmt, "stop %d\n");
        kq_runtime_reset(1000);
        ins_limit = 100000;
        call(0xBFC0583Cu, kFmt, 42);
        std::exit(9);
      },
      testing::ExitedWithCode(0), "stop 42\n(.|\n)*\\[VDL\\] 10[0-9]{4} instructions");
}

// The fatal print hands the console formatting its own a0-a3 as they stand
// (the stub ends the run there: the endless loop after the call never
// returns).
TEST_F(Requests, FatalPrintPassesItsOwnArgumentsToTheFormatting) {
  stub(FORMAT_CONSOLE_VA, [](u32) { g::r(g::RA, kHostSite + 8); });  // returns to the test
  call(0xBFC0583Cu, kFmt, 0x11u, 0x2222u, 0xFFFFFFFFu);
  // This must be an assertion that stops the test, because calls()[0] below does not exist if the
  // stub was never reached.
  ASSERT_EQ(count(FORMAT_CONSOLE_VA), 1);
  EXPECT_EQ((std::vector<u32>(std::begin(calls()[0].a), std::end(calls()[0].a))),
            (std::vector<u32>{kFmt, 0x11u, 0x2222u, 0xFFFFFFFFu}));
}

// ---- console and notice frames --------------------------------------------------------------

TEST_F(Requests, NoticeCarriesItsWordAndWithdrawsEventZero) {
  for (const bool swap : {false, true}) {
    SCOPED_TRACE(swap);
    order(swap);
    poke32(state(MS_ACCEPTED), 0x21);
    poke32(state(MS_POSTED), 0x09);
    ASSERT_TRUE(call(0xBFC0592Cu, 0x1234, 0xABCDE));
    EXPECT_EQ(peek32(TX_FRAME + MF_PAYLOAD), wire32(0x0034BCDEu));
    EXPECT_EQ(peek8(TX_FRAME + MF_TYPE), 2u);
    EXPECT_EQ(peek8(TX_FRAME + MF_CODE), 6u);
    EXPECT_EQ(tx_length(), 4u);
    EXPECT_EQ(state32(MS_REQUEST), TX_FRAME);
    EXPECT_EQ(state32(MS_ACCEPTED), 0x20u);
    EXPECT_EQ(state32(MS_POSTED), 0x0Cu);
  }
  // No transmit buffer: nothing changes.
  poke32(kTxRecord + FR_FRAME, 0);
  poke32(state(MS_REQUEST), 0);
  // Event 0 is posted again so that a withdrawal made before the check for a buffer would show.
  poke32(state(MS_POSTED), 0x09);
  ASSERT_TRUE(call(0xBFC0592Cu, 1, 2));
  EXPECT_EQ(state32(MS_REQUEST), 0u);
  EXPECT_EQ(state32(MS_POSTED), 0x09u);
}

TEST_F(Requests, ConsoleCharacterGoesStraightThroughTheLink) {
  // Just the low byte is printed, so 0x141 gives 'A', and the result is that byte negated. No
  // frame is built for it.
  ASSERT_TRUE(call(0xBFC059DCu, 0x141));
  EXPECT_EQ(console, "A");
  EXPECT_EQ(v0(), u32(-0x41));
}

TEST_F(Requests, ConsoleOutputIsCutToThePayloadLimit) {
  // A largest frame of 264 bytes leaves 256 for the payload after the 8-byte header, so the
  // 300-character case is cut to 256.
  rom16(kPort + PR_MAX, 264);
  std::string text(300, 'x');
  for (size_t i = 0; i < text.size(); ++i) text[i] = char('a' + i % 26);
  poke_str(kText, text.c_str());
  struct output_case {
    u32 text;
    s32 count;
    u32 want;
  };
  // A negative count is handled as 0 and still queues an empty frame. A zero text pointer is
  // refused with all ones and queues nothing.
  const output_case cases[] = {{kText, 0, 0}, {kText, 5, 5}, {kText, 300, 256}, {kText, -3, 0}, {0, 5, 0xFFFFFFFFu}};
  for (const output_case& c : cases) {
    SCOPED_TRACE(c.count);
    // Both words are cleared for each case, or a request left by the case before would pass for
    // this one's.
    poke32(state(MS_REQUEST), 0);
    poke32(state(MS_POSTED), 0);
    ASSERT_TRUE(call(0xBFC05A18u, c.text, u32(c.count)));
    EXPECT_EQ(v0(), c.want);
    if (c.want == 0xFFFFFFFFu) {
      EXPECT_EQ(state32(MS_REQUEST), 0u);
      continue;
    }
    EXPECT_EQ(state32(MS_REQUEST), TX_FRAME);
    EXPECT_EQ(state32(MS_POSTED), 4u);
    EXPECT_EQ(peek8(TX_FRAME + MF_TYPE), 2u);
    EXPECT_EQ(peek8(TX_FRAME + MF_CODE), 8u);
    EXPECT_EQ(tx_length(), c.want);
    EXPECT_EQ(tx_payload(c.want), text.substr(0, c.want));
  }
  poke32(kTxRecord + FR_FRAME, 0);
  ASSERT_TRUE(call(0xBFC05A18u, kText, 5));
  EXPECT_EQ(v0(), 0xFFFFFFFFu);
}

// A registration is a frame of type 0x82 that stays in the transmit buffer. Its length field holds
// the caller's capacity and its first payload word the destination. When input arrives, the store
// routine reads both back from there, copies the smaller of the two counts and reports it to the
// host.
TEST_F(Requests, ConsoleInputIsRegisteredAndStoredUpToTheRegisteredCount) {
  constexpr u32 kDest = 0x80320000u, kHost = 0x80330000u;
  for (const bool swap : {false, true}) {
    for (const u32 incoming : {40u, 5u}) {
      SCOPED_TRACE(testing::Message() << "swap " << swap << " incoming " << incoming);
      order(swap);
      sent.clear();
      fill(kDest, 64, 0xEE);
      ASSERT_TRUE(call(0xBFC05AE8u, kDest, 16));
      EXPECT_EQ(v0(), 16u);
      EXPECT_EQ(peek8(TX_FRAME + MF_TYPE), 0x82u);
      EXPECT_EQ(peek8(TX_FRAME + MF_CODE), 8u);
      EXPECT_EQ(tx_length(), 16u);
      // The destination is used by the guest alone, so it keeps its own byte order even on a
      // swapped link.
      EXPECT_EQ(peek32(TX_FRAME + MF_PAYLOAD), kDest);  // never converted
      std::vector<u8> input(incoming);
      for (u32 i = 0; i < incoming; ++i) input[i] = u8(0x40 + i);
      host_frame(kHost, 0x02, 8, input);
      // Of 40 incoming bytes 16 are stored, of 5 all 5. The guard byte at kDest + n proves that
      // the copy stopped there.
      ASSERT_TRUE(call(CONSOLE_STORE, DESCRIPTOR, TX_FRAME, kHost));
      const u32 n = incoming < 16 ? incoming : 16;
      EXPECT_EQ(v0(), n);
      for (u32 i = 0; i < n; ++i) EXPECT_EQ(peek8(kDest + i), 0x40 + i);
      EXPECT_EQ(peek8(kDest + n), 0xEEu);
      ASSERT_EQ(sent.size(), 1u);
      // The acknowledgement is the 8-byte header and a 2-byte count, and that count is in link
      // order.
      EXPECT_EQ(sent[0].size(), 10u);
      EXPECT_EQ(sent[0][MF_TYPE], 0x82u);
      EXPECT_EQ(wire16(be16_load(sent[0].data() + MF_PAYLOAD)), n);
    }
  }
  // A zero destination stores nothing and sends nothing.
  sent.clear();
  // Clearing the destination word in the held frame withdraws the registration's target, so the
  // store routine must give up before it copies or answers.
  poke32(TX_FRAME + MF_PAYLOAD, 0);
  host_frame(kHost, 0x02, 8, {1, 2});
  ASSERT_TRUE(call(CONSOLE_STORE, DESCRIPTOR, TX_FRAME, kHost));
  EXPECT_EQ(v0(), 0xFFFFFFFFu);
  EXPECT_TRUE(sent.empty());
}

// ---- the pending request and the host's answer ----------------------------------------------

class Answers : public Requests {
 protected:
  void SetUp() override {
    Requests::SetUp();
    // The completion routine is found through the service table, so a stub placed there records
    // who was woken and with what result.
    rom32(kServices + CS_COMPLETE, kComplete);
    stub(kComplete);
    // The store routine has its own test above. Here a fixed result of 0x33 is enough to show that
    // it was called and that its result reaches the completion.
    stub(CONSOLE_STORE, [](u32) { g::r(g::V0, 0x33); });
  }
  // The call record also holds the sends and the reply routines, so the completions are picked out
  // by address, in the order they happened.
  std::vector<guest_call_record> completions() {
    std::vector<guest_call_record> v;
    for (const auto& c : calls())
      if (c.addr == kComplete) v.push_back(c);
    return v;
  }
  // The routine takes its input from the state block alone: the received frame, the pending
  // request and the waiting caller's cookie must be in place before the call.
  bool take() { return call(0xBFC06A58u); }
};

TEST_F(Answers, PendingRequestIsSentWithItsIdCleared) {
  poke_str(kText, "abc");
  ASSERT_TRUE(call(0xBFC05A18u, kText, 3));
  // Junk in the three id bytes shows that sending clears them and does not rely on the builder to
  // have done so.
  poke_bytes(TX_FRAME + 1, {9, 9, 9});
  ASSERT_TRUE(call(0xBFC06924u));
  ASSERT_EQ(sent.size(), 1u);
  const std::vector<u8>& f = sent[0];
  EXPECT_EQ(f.size(), 11u);
  EXPECT_EQ((std::vector<u8>(f.begin() + 1, f.begin() + 4)), (std::vector<u8>{0, 0, 0}));
  // The checksum byte is chosen so that all bytes of the frame, itself included, add up to 0xFF
  // modulo 256. It therefore has to be worked out after the id bytes are cleared.
  u32 sum = 0;
  for (u8 b : f) sum += b;
  EXPECT_EQ(sum & 0xFF, 0xFFu);
  // The request stays recorded after sending because the answer is matched against it later.
  EXPECT_EQ(state32(MS_REQUEST), TX_FRAME);  // still pending

  // A held frame (reply flag) and no request: nothing is sent.
  sent.clear();
  // Registering for console input replaces the pending request by a frame of type 0x82. Bit 7
  // marks it as held for the host's input, so the send routine passes over it.
  ASSERT_TRUE(call(0xBFC05AE8u, 0x80320000u, 4));
  ASSERT_TRUE(call(0xBFC06924u));
  poke32(state(MS_REQUEST), 0);
  ASSERT_TRUE(call(0xBFC06924u));
  EXPECT_TRUE(sent.empty());
}

// One answer of the host against one pending request. The outcome depends on both frames' flags
// and codes and on whether a caller waits, which is what a cookie other than 0 means.
struct answer_case {
  const char* name;
  u32 pending_flags, pending_code;  // 0xFF: no pending request
  u32 flags, code;                  // the host's frame
  u32 cookie;
  // All ones is a real result, the failure handed to the caller, so a different value has to mark
  // the cases without a completion.
  u32 want_result;  // passed to the completion; 0xAAAAAAAA: no completion
  bool returned_empty;
};

TEST_F(Answers, TheHostsAnswerEndsThePendingRequestAndCompletesTheWaitingCaller) {
  constexpr u32 kNone = 0xAAAAAAAAu;
  rom32(REPLY_TABLE + 4 * 9, kReplyRoutine);
  // The result is 0x99 only if a3 holds the reply's flags, and 0x9A otherwise, so the first case
  // checks the fourth argument as well.
  stub(kReplyRoutine, [](u32) { g::r(g::V0, 0x99 + (g::r(g::A3) == 0x81 ? 0 : 1)); });
  // A reply reaches the table only with flags 0x81, the same code as the request and an entry that
  // is not zero. Other replies complete the waiting caller with all ones. A host frame that cannot
  // be used now, such as a command while a request waits, goes back empty and completes nobody.
  const answer_case cases[] = {
      {"reply through the table", 0x01, 9, 0x81, 9, 0x4000, 0x99, false},
      {"reply of another type", 0x01, 9, 0x81, 10, 0x4000, 0xFFFFFFFFu, false},
      {"reply with a zero table entry", 0x01, 7, 0x81, 7, 0x4000, 0xFFFFFFFFu, false},
      {"error reply", 0x01, 9, 0xC1, 9, 0x4000, 0xFFFFFFFFu, false},
      {"error reply, nobody waits", 0x01, 9, 0xC1, 9, 0, kNone, false},
      {"notice acknowledged", 0x02, 6, 0x82, 6, 0x4000, kNone, false},
      // Flags 0x82 answer only the notice and console output; flags other
      // than 0x81 and 0x82 with bit 7 never reach the table.
      {"flags 0x82 for another type", 0x01, 9, 0x82, 9, 0x4000, 0xFFFFFFFFu, false},
      {"flags 0x83", 0x01, 9, 0x83, 9, 0x4000, 0xFFFFFFFFu, false},
      {"console input for a registration", 0x82, 8, 0x02, 8, 0x4000, 0x33, false},
      {"console input without a registration", 0x01, 8, 0x02, 8, 0x4000, kNone, true},
      {"a host command while a request waits", 0x01, 9, 0x02, 5, 0x4000, kNone, true},
      {"reply while nothing is pending", 0xFF, 0, 0x81, 9, 0x4000, 0xFFFFFFFFu, false},
  };
  constexpr u32 kHost = 0x80330000u;
  for (const answer_case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    rom32(REPLY_TABLE + 4 * 9, kReplyRoutine);
    stub(kReplyRoutine, [](u32) { g::r(g::V0, 0x99 + (g::r(g::A3) == 0x81 ? 0 : 1)); });
    if (c.pending_flags != 0xFF) {
      host_frame(TX_FRAME, c.pending_flags, c.pending_code, {});
      poke32(state(MS_REQUEST), TX_FRAME);
    }
    // The two payload bytes are there to be dropped: a frame that is returned empty has only its 8
    // header bytes.
    host_frame(kHost, c.flags, c.code, {0, 4});
    poke32(state(MS_RECEIVED), kHost);
    poke32(state(MS_PENDING), c.cookie);
    // Bits 0 and 2 are accepted beforehand. A completion withdraws event 0 alone, which leaves
    // 0x04.
    poke32(state(MS_ACCEPTED), 0x05);
    // The code byte starts at 3 so that its reset to 0 on completion can be seen.
    poke8(STATE, 3);
    ASSERT_TRUE(take());
    // Received frame and pending request are both cleared whatever the outcome, even when the
    // host's frame is only sent back.
    EXPECT_EQ(state32(MS_RECEIVED), 0u);
    EXPECT_EQ(state32(MS_REQUEST), 0u);
    const auto done = completions();
    if (c.want_result == kNone) {
      EXPECT_TRUE(done.empty());
      EXPECT_EQ(state32(MS_ACCEPTED), 0x05u);
    } else {
      ASSERT_EQ(done.size(), 1u);
      EXPECT_EQ(done[0].a[0], c.cookie);
      EXPECT_EQ(done[0].a[1], c.want_result);
      EXPECT_EQ(state32(MS_ACCEPTED), 0x04u);
      EXPECT_EQ(state8(MS_CODE), 0u);
    }
    // Acknowledging a notice forgets the waiting caller's cookie without calling the completion.
    if (c.pending_code == 6 && c.flags == 0x82) {
      EXPECT_EQ(state32(MS_PENDING), 0u);
    }
    EXPECT_EQ(sent.size(), c.returned_empty ? 1u : 0u);
    if (c.returned_empty) {
      EXPECT_EQ(sent[0].size(), 8u);
      // Flags and code go back unchanged, so the host can tell which of its frames was returned.
      EXPECT_EQ(sent[0][MF_TYPE], c.flags);
      EXPECT_EQ(sent[0][MF_CODE], c.code);
    }
  }
  // Nothing received: nothing happens.
  SetUp();
  // With no received frame the routine must leave the pending request alone, or a request would be
  // lost before its answer came.
  poke32(state(MS_REQUEST), TX_FRAME);
  ASSERT_TRUE(take());
  EXPECT_EQ(state32(MS_REQUEST), TX_FRAME);
}

TEST_F(Answers, ConsoleOutputReplyGivesItsCount) {
  for (const bool swap : {false, true}) {
    order(swap);
    host_frame(0x80330000u, 0x82, 8, {0x01, 0x02});
    ASSERT_TRUE(call(CONSOLE_REPLY, DESCRIPTOR, TX_FRAME, 0x80330000u));
    // The count is the first halfword of the reply in link order, so the same bytes 01 02 read as
    // 0x0102 or as 0x0201.
    EXPECT_EQ(v0(), swap ? 0x0201u : 0x0102u);
  }
}

// ---- service requests --------------------------------------------------------------------------

struct builder_case {
  const char* name;
  u32 routine, a0, a1, a2;
  u32 want_v0;
  u32 type, length;
  // Just these leading bytes are compared, which leaves out the fields whose bytes depend on the
  // link order.
  std::vector<u8> payload;  // the start of the payload (wire order)
};

TEST_F(Requests, BuildersQueueTheirRequestsOrRefuseThem) {
  // The texts are written again for each case, after SetUp() has run.
  auto put_texts = [this]() {
    poke_str(0x80320000u, "abc");
    poke_str(0x80320010u, "rw");
    poke_str(0x80320020u, "cw");
    poke_str(0x80320030u, "x");
    poke_str(0x80320040u, "cr");
    poke_str(0x80320050u, "tw");
    poke_str(0x80320060u, "wr");
    poke_str(0x80320070u, "ab");
    poke_str(0x80320080u, "cde");
    poke_str(0x80320090u, "");
    poke_bytes(0x803200A0u, {9, 8, 7});
  };
  constexpr u32 R = 0xFFFFFFFFu;
  // The lengths count what follows the header: type 2 sends a mode byte and the name without its
  // zero, so "abc" makes 4, and type 7 sends a halfword and both names, 2 + 2 + 3 = 7. The order
  // of the mode letters matters, since "rw" gives 3 but "wr" gives 1. Type 6 takes 't', 'c' and
  // 'b' as 0, 1 and 2 and refuses other letters, capitals included. Handles and values are cut to
  // their low byte.
  const builder_case cases[] = {
      {"type 1", 0xBFC05C3Cu, 0, 0, 0, 0, 1, 0, {}},
      {"type 2, rw", 0xBFC05CBCu, 0x80320000u, 0x80320010u, 0, 0, 2, 4, {3, 'a', 'b', 'c'}},
      {"type 2, cw", 0xBFC05CBCu, 0x80320000u, 0x80320020u, 0, 0, 2, 4, {9}},
      {"type 2, x", 0xBFC05CBCu, 0x80320000u, 0x80320030u, 0, 0, 2, 4, {0}},
      {"type 2, cr", 0xBFC05CBCu, 0x80320000u, 0x80320040u, 0, 0, 2, 4, {10}},
      {"type 2, tw", 0xBFC05CBCu, 0x80320000u, 0x80320050u, 0, 0, 2, 4, {5}},
      {"type 2, wr", 0xBFC05CBCu, 0x80320000u, 0x80320060u, 0, 0, 2, 4, {1}},
      {"type 2, empty letters", 0xBFC05CBCu, 0x80320000u, 0x80320090u, 0, 0, 2, 4, {0}},
      {"type 2, no name", 0xBFC05CBCu, 0, 0x80320010u, 0, R, 0, 0, {}},
      {"type 2, no letters", 0xBFC05CBCu, 0x80320000u, 0, 0, R, 0, 0, {}},
      {"type 3", 0xBFC05DF4u, 0x102, 0, 0, 0, 3, 1, {2}},
      {"type 3, negative handle", 0xBFC05DF4u, R, 0, 0, R, 0, 0, {}},
      {"type 4", 0xBFC05E7Cu, 1, 0x80340000u, 0, 0, 4, 8, {1}},
      {"type 4, no destination", 0xBFC05E7Cu, 1, 0, 4, R, 0, 0, {}},
      {"type 4, negative count", 0xBFC05E7Cu, 1, 0x80340000u, R, R, 0, 0, {}},
      {"type 5", 0xBFC05FA0u, 2, 0x803200A0u, 3, 0, 5, 7, {2}},
      {"type 5, count 0", 0xBFC05FA0u, 2, 0x803200A0u, 0, 0, 5, 4, {2}},
      {"type 6, current", 0xBFC06084u, 3, u32(-8), 'c', 0, 6, 8, {3, 1}},
      {"type 6, end", 0xBFC06084u, 3, 0, 'b', 0, 6, 8, {3, 2}},
      {"type 6, start", 0xBFC06084u, 3, 0, 't', 0, 6, 8, {3, 0}},
      {"type 6, C", 0xBFC06084u, 3, 0, 'C', R, 0, 0, {}},
      {"type 6, e", 0xBFC06084u, 3, 0, 'e', R, 0, 0, {}},
      {"type 7", 0xBFC06178u, 0x80320070u, 0x80320080u, 0, 0, 7, 7, {}},
      {"type 8, empty text", 0xBFC062A4u, 0x80320090u, 0, 0, 0, 8, 0, {}},
      {"type 9", 0xBFC066CCu, 0x80320000u, 0, 0, 0, 9, 3, {'a', 'b', 'c'}},
      {"type 12", 0xBFC06370u, 0x80320000u, 0, 0, 0, 12, 3, {'a'}},
      {"type 13", 0xBFC06508u, 0x80320000u, 0, 0, 0, 13, 3, {'a'}},
      {"type 14", 0xBFC0643Cu, 0x80320000u, 0, 0, 0, 14, 3, {'a'}},
      {"type 14, no text", 0xBFC0643Cu, 0, 0, 0, R, 0, 0, {}},
      {"type 10", 0xBFC06798u, 0x1FF, 0, 0, 0, 10, 1, {0xFF}},
      {"type 10, negative", 0xBFC06798u, R, 0, 0, R, 0, 0, {}},
      {"type 11, count 0", 0xBFC06820u, 5, 0x80340000u, 0, 0, 11, 1, {5}},
      {"type 11, no destination", 0xBFC06820u, 5, 0, 0, R, 0, 0, {}},
      {"type 15", 0xBFC065D4u, 0x80340000u, 10, 0, 0, 15, 0, {}},
      {"type 15, count 0", 0xBFC065D4u, 0x80340000u, 0, 0, R, 0, 0, {}},
      // Only a negative handle or value refuses: 0 is one.
      {"type 3, handle 0", 0xBFC05DF4u, 0, 0, 0, 0, 3, 1, {0}},
      {"type 4, handle 0", 0xBFC05E7Cu, 0, 0x80340000u, 4, 0, 4, 8, {0}},
      {"type 5, handle 0", 0xBFC05FA0u, 0, 0x803200A0u, 3, 0, 5, 7, {0}},
      {"type 6, handle 0", 0xBFC06084u, 0, 0, 't', 0, 6, 8, {0, 0}},
      {"type 10, value 0", 0xBFC06798u, 0, 0, 0, 0, 10, 1, {0}},
      {"type 11, value 0", 0xBFC06820u, 0, 0x80340000u, 0, 0, 11, 1, {0}},
  };
  for (const bool swap : {false, true}) {
    for (const builder_case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (swap ? ", byte-reversed" : ""));
      SetUp();
      put_texts();
      order(swap);
      // The frame is filled with a marker so that a refusal can be shown to have left the length,
      // type and code bytes untouched.
      fill(TX_FRAME, 32, 0xEE);
      ASSERT_TRUE(call(c.routine, c.a0, c.a1, c.a2));
      EXPECT_EQ(v0(), c.want_v0);
      if (c.want_v0 == R) {
        EXPECT_EQ(state32(MS_REQUEST), 0u);
        EXPECT_EQ(state32(MS_POSTED), 0u);
        EXPECT_EQ(peek32(TX_FRAME + 4), 0xEEEEEEEEu);
        continue;
      }
      EXPECT_EQ(state32(MS_REQUEST), TX_FRAME);
      // Queuing a request posts event 2, bit value 4, and sends nothing by itself.
      EXPECT_EQ(state32(MS_POSTED), 4u);
      EXPECT_EQ(peek8(TX_FRAME + MF_TYPE), 1u);
      EXPECT_EQ(peek8(TX_FRAME + MF_CODE), c.type);
      EXPECT_EQ(tx_length(), c.length);
      for (size_t i = 0; i < c.payload.size(); ++i) EXPECT_EQ(peek8(TX_FRAME + MF_PAYLOAD + u32(i)), c.payload[i]) << i;
    }
  }
}

// Fields meant for the host are converted, while words the guest keeps for its own reply routine
// are not. The kept words lie behind the payload: type 4 has a length of 8, which covers offsets 8
// to 15, and its destination sits at 16.
TEST_F(Requests, BuilderFieldsInTheLinkOrderAndKeptWords) {
  order(true);
  ASSERT_TRUE(call(0xBFC05E7Cu, 1, 0x80340000u, 0x10));
  EXPECT_EQ(peek32(TX_FRAME + 12), 0x10000000u);  // the count, byte-reversed
  EXPECT_EQ(peek32(TX_FRAME + 16), 0x80340000u);  // kept as it is
  ASSERT_TRUE(call(0xBFC06084u, 3, u32(-8), 'c'));
  // The offset -8 is 0xFFFFFFF8 before its bytes are reversed.
  EXPECT_EQ(peek32(TX_FRAME + 12), 0xF8FFFFFFu);
  poke_str(0x80320070u, "ab");
  poke_str(0x80320080u, "cde");
  ASSERT_TRUE(call(0xBFC06178u, 0x80320070u, 0x80320080u));
  // This is the length of the first name, 2, as a reversed halfword. It tells the host where "ab"
  // ends, since no zero separates the names.
  EXPECT_EQ(peek16(TX_FRAME + 8), 0x0200u);
  EXPECT_EQ(tx_payload(7).substr(2), "abcde");
  ASSERT_TRUE(call(0xBFC06820u, 5, 0x80340000u, 7));
  // Type 11 sends one byte, so its destination and count at offsets 12 and 16 are not part of the
  // frame that goes out.
  EXPECT_EQ(peek32(TX_FRAME + 12), 0x80340000u);
  EXPECT_EQ(peek32(TX_FRAME + 16), 7u);
  ASSERT_TRUE(call(0xBFC065D4u, 0x80340000u, 10));
  // Type 15 sends no payload at all, and its destination and count take the place where one would
  // begin.
  EXPECT_EQ(peek32(TX_FRAME + 8), 0x80340000u);
  EXPECT_EQ(peek32(TX_FRAME + 12), 10u);
}

// A request is refused when its whole frame would exceed the link's largest
// frame: the name of type 2 with its mode byte, the data of type 5 with its
// 4-byte head, both names of type 7, the text of the text types.
TEST_F(Requests, BuildersRefuseFramesLongerThanTheLink) {
  struct limit_case {
    const char* name;
    u32 routine, a0, a1, a2;
    u16 limit;
    u32 want_v0;
  };
  poke_str(0x80320000u, "0123456789");
  poke_str(0x80320010u, "w");
  std::string text56(56, 't');
  poke_str(0x80320100u, text56.c_str());
  poke_str(0x80320200u, (text56 + "t").c_str());
  poke_str(0x80320300u, "ab");
  poke_str(0x80320310u, "cde");
  // Each pair sits on both sides of the limit, which itself is allowed. Type 2 needs 8 + 1 + 10 =
  // 19 bytes, type 5 needs 8 + 4 + 52 = 64, type 7 needs 8 + 2 + 2 + 3 = 15 and type 9 needs 8 +
  // 56 = 64. The last case points at the zero that ends "ab", an empty text that fits a bare
  // header.
  const limit_case cases[] = {
      {"type 2 at 19", 0xBFC05CBCu, 0x80320000u, 0x80320010u, 0, 19, 0},
      {"type 2 at 18", 0xBFC05CBCu, 0x80320000u, 0x80320010u, 0, 18, 0xFFFFFFFFu},
      {"type 5, 52 bytes at 64", 0xBFC05FA0u, 1, 0x80320100u, 52, 64, 0},
      {"type 5, 53 bytes at 64", 0xBFC05FA0u, 1, 0x80320100u, 53, 64, 0xFFFFFFFFu},
      {"type 7 at 15", 0xBFC06178u, 0x80320300u, 0x80320310u, 0, 15, 0},
      {"type 7 at 14", 0xBFC06178u, 0x80320300u, 0x80320310u, 0, 14, 0xFFFFFFFFu},
      {"type 9, 56 bytes at 64", 0xBFC066CCu, 0x80320100u, 0, 0, 64, 0},
      {"type 9, 57 bytes at 64", 0xBFC066CCu, 0x80320200u, 0, 0, 64, 0xFFFFFFFFu},
      {"type 8, empty text at 8", 0xBFC062A4u, 0x80320300u + 2, 0, 0, 8, 0},
  };
  for (const limit_case& c : cases) {
    SCOPED_TRACE(c.name);
    rom16(kPort + PR_MAX, c.limit);
    ASSERT_TRUE(call(c.routine, c.a0, c.a1, c.a2));
    EXPECT_EQ(v0(), c.want_v0);
  }
  // No transmit buffer: every builder refuses.
  poke32(kTxRecord + FR_FRAME, 0);
  rom16(kPort + PR_MAX, 0x400);
  for (const u32 routine : {0xBFC05C3Cu, 0xBFC05DF4u, 0xBFC06798u, 0xBFC065D4u}) {
    // An argument of 1 is acceptable as handle, value, destination and count, so the missing
    // buffer is the only ground for a refusal.
    ASSERT_TRUE(call(routine, 1, 1, 1));
    EXPECT_EQ(v0(), 0xFFFFFFFFu) << std::hex << routine;
  }
}

TEST_F(Requests, ReplyRoutinesTurnTheReplyIntoTheResult) {
  constexpr u32 kReply = 0x80330000u, kDest = 0x80340000u;
  // Reply 1: the payload limit.
  ASSERT_TRUE(call(0xBFC05CACu, DESCRIPTOR, TX_FRAME, kReply));
  // The fixture's largest frame is 0x400, and the 8 header bytes come off it.
  EXPECT_EQ(v0(), 0x400u - 8);
  // Replies 2 and 9: the first payload byte; 5 and 6: the first word.
  host_frame(kReply, 0x81, 2, {0xF3, 0x12, 0x34, 0x56});
  for (const u32 r : {0xBFC05DECu, 0xBFC06790u}) {
    ASSERT_TRUE(call(r, DESCRIPTOR, TX_FRAME, kReply));
    // The byte is zero-extended, so 0xF3 does not turn into a negative result.
    EXPECT_EQ(v0(), 0xF3u);
  }
  order(true);
  for (const u32 r : {0xBFC06068u, 0xBFC0615Cu}) {
    ASSERT_TRUE(call(r, DESCRIPTOR, TX_FRAME, kReply));
    // The same four bytes F3 12 34 56 are read as a word in reversed order.
    EXPECT_EQ(v0(), 0x563412F3u);
  }
  order(false);
  for (const u32 r : {0xBFC05E74u, 0xBFC0629Cu, 0xBFC06368u, 0xBFC06434u, 0xBFC06500u, 0xBFC065CCu, 0xBFC06818u}) {
    // v0 starts at 7 so that the 0 has to come from the routine.
    g::r(g::V0, 7);
    ASSERT_TRUE(call(r, DESCRIPTOR, TX_FRAME, kReply));
    EXPECT_EQ(v0(), 0u);
  }

  // The copying replies: the payload goes to the kept destination when it
  // is no longer than the kept count.
  struct copy_case {
    const char* name;
    u32 builder, a0, a1, a2, reply;
    u32 reply_length, want;
  };
  // A reply as long as the kept count is taken, and one byte more is refused as a whole: 5 bytes
  // for a count of 4 copy nothing and give all ones. A count of 0 accepts an empty reply.
  const copy_case cases[] = {
      {"type 4, count 0, empty reply", 0xBFC05E7Cu, 1, kDest, 0, 0xBFC05F2Cu, 0, 0},
      {"type 4, 3 of 4", 0xBFC05E7Cu, 1, kDest, 4, 0xBFC05F2Cu, 3, 3},
      {"type 4, 5 for 4", 0xBFC05E7Cu, 1, kDest, 4, 0xBFC05F2Cu, 5, 0xFFFFFFFFu},
      {"type 11, count 0, empty reply", 0xBFC06820u, 1, kDest, 0, 0xBFC068B8u, 0, 0},
      {"type 11, 1 for 0", 0xBFC06820u, 1, kDest, 0, 0xBFC068B8u, 1, 0xFFFFFFFFu},
      {"type 15, 10 of 10", 0xBFC065D4u, kDest, 10, 0, 0xBFC06660u, 10, 10},
      {"type 15, 11 for 10", 0xBFC065D4u, kDest, 10, 0, 0xBFC06660u, 11, 0xFFFFFFFFu},
  };
  for (const bool swap : {false, true}) {
    for (const copy_case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (swap ? ", byte-reversed" : ""));
      order(swap);
      // The builder has to run first, because the reply routine finds destination and count in the
      // request frame it left behind.
      ASSERT_TRUE(call(c.builder, c.a0, c.a1, c.a2));
      ASSERT_EQ(v0(), 0u);
      std::vector<u8> data(c.reply_length);
      for (u32 i = 0; i < c.reply_length; ++i) data[i] = u8(0x60 + i);
      host_frame(kReply, 0x81, 0, data);
      fill(kDest, 16, 0xEE);
      ASSERT_TRUE(call(c.reply, DESCRIPTOR, TX_FRAME, kReply));
      EXPECT_EQ(v0(), c.want);
      const u32 copied = c.want == 0xFFFFFFFFu ? 0 : c.want;
      for (u32 i = 0; i < copied; ++i) EXPECT_EQ(peek8(kDest + i), 0x60 + i);
      // After a refusal this looks at the first byte of the destination, which shows that nothing
      // was copied before the length check.
      EXPECT_EQ(peek8(kDest + copied), 0xEEu);
    }
  }
}

}  // namespace
