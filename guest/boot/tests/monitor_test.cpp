// The debug monitor's start, event loop, start step, wait and event handling,
// the receive and mode routines, event-0 withdrawal, and the board set-up
// with the serial port's open routine.
#include "core/screen.h"
#include "core/testing/board_wired.h"
#include "guest/boot/tests/boot_test_support.h"

using namespace boot_test;
using namespace boot;

namespace {

constexpr u32 kHandlers = 0x80300000u;  // test event handlers, 0x10 apart
constexpr u32 kBoardInit = 0x80300200u;

// The log of everything the handlers saw. Number 99 is no event: it marks an idle call made while
// the code byte was not 0xFF, so such a call spoils any comparison of event lists.
std::vector<std::pair<u32, u32>> handled;  // (event number, code byte)
int idle_calls;
int idle_limit;

// All twelve handlers share this body and tell themselves apart by the address they were entered
// at: 0x80300050 is event 5. Events 5 and 9 post a higher event while they run, which is what the
// rescan test relies on.
void event_handler(u32 pc) {
  const u32 n = (pc - kHandlers) / 0x10;
  handled.push_back({n, g::rd8(STATE)});
  if (n == 5) g::wr32(state(MS_POSTED), g::rd32(state(MS_POSTED)) | (1u << 9));
  if (n == 9) g::wr32(state(MS_POSTED), g::rd32(state(MS_POSTED)) | (1u << 10));
}

// The idle routine's last call ends the run: the loop never returns.
void idle_last(u32) {
  ++idle_calls;
  if (g::rd8(STATE) != 0xFF) handled.push_back({99, g::rd8(STATE)});
  unwind_to_host();
}

// The idle routine's earlier calls, a stub's body: the third posts event 4,
// and the one before the last puts the last one in place.
void idle(u32) {
  ++idle_calls;
  if (g::rd8(STATE) != 0xFF) handled.push_back({99, g::rd8(STATE)});
  if (idle_calls == 3) g::wr32(state(MS_POSTED), g::rd32(state(MS_POSTED)) | 0x10u);
  // The swap has to happen one call early, because a routine already running cannot replace itself
  // for the current call. With a limit of 5 the fourth call installs idle_last.
  if (idle_calls + 1 == idle_limit) kq_override(kIdle, idle_last);
}

class Monitor : public BootTest {
 protected:
  void SetUp() override {
    BootTest::SetUp();
    handled.clear();
    idle_calls = 0;
    // By default the first idle call ends the run. A test that needs more calls sets the limit and
    // stubs kIdle with idle().
    idle_limit = 1;
    put_monitor_tables();
    poke32(state(MS_DESCRIPTOR), DESCRIPTOR);
    // The table gets an entry for each of the numbers 0 to 11, including 11, which the loop itself
    // does not pick.
    for (u32 n = 0; n < 12; ++n) {
      rom32(EVENT_TABLE + 4 * n, kHandlers + 0x10 * n);
      stub(kHandlers + 0x10 * n, event_handler);
    }
    kq_override(kIdle, idle_last);
    stub(kStepDone);
  }
  // The stubs called other than the event handlers and the idle routine.
  std::vector<u32> services_called() const {
    // Handler and idle addresses are left out, so the lists the tests compare hold just the calls
    // to other services.
    std::vector<u32> v;
    for (const u32 a : called_addrs())
      if (a != kIdle && (a < kHandlers || a >= kHandlers + 0x10 * 12)) v.push_back(a);
    return v;
  }
  std::vector<u32> events_handled() {
    std::vector<u32> v;
    for (auto& h : handled) v.push_back(h.first);
    return v;
  }
};

TEST_F(Monitor, StartClearsTheWorkAreaAndCallsTheBoardInitialisation) {
  // The override's body captures nothing, so the values it sees are kept in statics.
  static u32 nonzero_words, a0_seen, sp_seen, gp_seen, fcsr_seen, status_seen;
  rom32(SETUP_WORD, kBoardInit);
  kq_override(kBoardInit, [](u32) {
    nonzero_words = 0;
    for (u32 a = AREA; a < AREA_END; a += 4) nonzero_words += g::rd32(a) != 0;
    a0_seen = g::r(g::A0);
    sp_seen = g::r(g::SP);
    gp_seen = g::r(g::GP);
    fcsr_seen = g::cfc1();
    status_seen = g::mfc0(C0_STATUS);
    unwind_to_host();  // the event loop would follow
  });
  // The fill begins 4 bytes before the work area and ends 4 bytes after it. Those two words must
  // keep 0x99, which shows that the clearing loop stops at the right address on both sides.
  fill(AREA - 4, 0x10008, 0x99);
  // The low half starts with its interrupt mask, IE, EXL and ERL bits set. The board
  // initialisation must be entered with that half cleared and the upper half unchanged.
  kq_set_cop0(C0_STATUS, 0xF441FF07u);
  ASSERT_TRUE(run(MONITOR_START));
  EXPECT_EQ(nonzero_words, 0u);
  EXPECT_EQ(peek32(AREA - 4), 0x99999999u);
  EXPECT_EQ(peek32(AREA_END), 0x99999999u);
  EXPECT_EQ(a0_seen, STATE);
  EXPECT_EQ(sp_seen, 0x80400000u);
  EXPECT_EQ(gp_seen, 0x803F8000u);
  EXPECT_EQ(fcsr_seen, 0x01000F00u);
  EXPECT_EQ(status_seen, 0xF4410000u);
}

// A stopped program comes back to the event loop by the long jump, whose jr
// and delay slot are all that run between the jump and the loop's first
// instruction: the tail jump's pair, the long jump's 15 instructions, and
// no jal of the start's.
TEST_F(Monitor, ALongJumpLandsAtTheEventLoopForTheJumpsInstructionsOnly) {
  static s32 budget_at[2];
  static int entries;
  static constexpr u32 kBuf = 0x80200000u;
  entries = 0;
  rom32(SETUP_WORD, kBoardInit);
  stub(kBoardInit);
  // The first entry plays the stopped program: it fills a jump buffer with the current stack
  // pointer and the loop's address, then leaves by the long jump. The second entry ends the run.
  // The budget noted at each entry gives the instructions spent between them.
  kq_override(EVENT_LOOP, [](u32) {
    budget_at[entries++] = kq_budget;
    if (entries == 2) return unwind_to_host();
    g::wr32(kBuf + JB_SP, g::r(g::SP));
    // Return address and loop entry are the same, so the long jump lands on this override again.
    g::wr32(kBuf + JB_RA, EVENT_LOOP);
    g::wr32(kBuf + JB_STATUS, g::mfc0(C0_STATUS));
    g::r(g::A0, kBuf);
    g::r(g::A1, 1);
    g::jump(JB_LONG_JUMP);
  });
  ASSERT_TRUE(run(MONITOR_START));
  ASSERT_EQ(entries, 2);
  EXPECT_EQ(budget_at[0] - budget_at[1], 2 + 15);
}

TEST_F(Monitor, LoopHandlesTheHighestPendingEventFirstAndRescansFromTheTop) {
  poke8(STATE, 0);  // a re-entry, options 0: the start step only reports
  poke32(state(MS_POSTED), (1u << 3) | (1u << 7) | (1u << 5) | (1u << 0) | (1u << 10));
  // The third idle call posts event 4, the fourth finds nothing new, and the fifth ends the run.
  idle_limit = 5;
  stub(kIdle, idle);
  ASSERT_TRUE(run(EVENT_LOOP));
  // 10, the highest the loop takes, then 7, then 5 (which posts 9), 9 (which
  // posts 10) and 10 again before the lower ones, then 3 and 0; then event 4
  // posted by the idle routine.
  EXPECT_EQ(events_handled(), (std::vector<u32>{10, 7, 5, 9, 10, 3, 0, 4}));
  // The loop must write the code byte before it enters a handler, since the handler reads it on
  // entry.
  for (auto& h : handled) EXPECT_EQ(h.second, h.first);  // the code byte names the event
  EXPECT_EQ(idle_calls, 5);
  EXPECT_EQ(state8(MS_CODE), 0xFFu);
  EXPECT_EQ(state32(MS_ACCEPTED), 0u);
  EXPECT_EQ(services_called(), std::vector<u32>{kStepDone});
}

TEST_F(Monitor, HandlingOneEventChecksItsNumber) {
  poke32(state(MS_ACCEPTED), 0x0800u);
  poke32(state(MS_POSTED), 0x0002u);
  // The call takes over what was posted meanwhile: it returns the posted mask 0x0002 and clears
  // it, so the caller can merge it into its accepted events.
  ASSERT_TRUE(call(HANDLE_EVENT, 0x0800u, 11));  // accepted, though the loop never picks it
  EXPECT_EQ(events_handled(), std::vector<u32>{11});
  EXPECT_EQ(v0(), 0x0002u);
  EXPECT_EQ(state32(MS_POSTED), 0u);
  // 12 is the first number past the table and all ones is a negative one. Both must be refused
  // before the code byte is written, which is why 0x33 survives.
  for (const u32 n : {12u, 0xFFFFFFFFu}) {
    poke8(STATE, 0x33);
    ASSERT_TRUE(call(HANDLE_EVENT, 0x1000u, n));
    EXPECT_EQ(v0(), 0u);
    EXPECT_EQ(state8(MS_CODE), 0x33u);
  }
  // An event without a handler is cleared and otherwise ignored.
  rom32(EVENT_TABLE + 4 * 4, 0);
  poke32(state(MS_ACCEPTED), 0x0010u);
  ASSERT_TRUE(call(HANDLE_EVENT, 0x0010u, 4));
  EXPECT_EQ(v0(), 0u);
  EXPECT_EQ(events_handled().size(), 1u);
}

// The first start calls the mode routine and judges it by its result and by the loaded bit it sets
// in the options. mode_loads says whether the stub sets that bit.
struct first_start_case {
  const char* name;
  u8 options_before;
  u32 mode_result;
  bool mode_loads;
  u32 posted_after;
};

TEST_F(Monitor, FirstStartLoadsAndPostsEventZeroWhenTheSwitchAsks) {
  static bool loads;
  static u32 result;
  // Event 0 is posted only if all three hold: the switch bit 0x08 was set, the result is 0 and the
  // loaded bit is set. Each of the other rows breaks one of them.
  const first_start_case cases[] = {
      {"switch on, program loaded", 0x08, 0, true, 0x1},
      {"switch off", 0x00, 0, true, 0},
      {"load failed", 0x08, 0xFFFFFFFFu, false, 0},
      {"loaded bit not set", 0x08, 0, false, 0},
  };
  for (const first_start_case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    loads = c.mode_loads;
    result = c.mode_result;
    stub(0xBFC01E28u, [](u32) {
      if (loads) g::wr8(state(MS_OPTIONS), u8(g::rd8(state(MS_OPTIONS)) | 4u));
      g::r(g::V0, result);
    });
    // Code 11, the value the board set-up leaves, is what marks a first start.
    poke8(STATE, 11);
    poke8(state(MS_OPTIONS), c.options_before | 0x03);
    // Old events are planted in both masks, because a first start has to drop them.
    poke32(state(MS_ACCEPTED), 0x40);
    poke32(state(MS_POSTED), 0x80);
    ASSERT_TRUE(call(START_STEP));
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kStepDone, 0xBFC01E28u}));
    EXPECT_EQ(calls()[1].a[0], 0u);
    EXPECT_EQ(calls()[1].a[1], 0u);
    EXPECT_EQ(state8(MS_CODE), 0xFFu);
    EXPECT_EQ(state32(MS_SERVICES), SERVICE_TABLE);
    // The options are cleared except for the loaded bit: 0x0B before the call becomes 0x04 when
    // the program loads.
    EXPECT_EQ(state8(MS_OPTIONS), c.mode_loads ? 0x04u : 0u);
    EXPECT_EQ(state32(MS_ACCEPTED), 0u);
    EXPECT_EQ(state32(MS_POSTED), c.posted_after);
  }
}

struct reentry_case {
  const char* name;
  u8 options;
  u32 accepted, posted;
  bool cleanup;
};

TEST_F(Monitor, ReEntryWithdrawsEventZeroForTheStepCleanUp) {
  // The clean-up needs option bit 0 and no event 2 or 3 waiting. Event 4, posted in the first row,
  // does not prevent it: accepted goes from 0x01 to 0 and posted from 0x11 to 0x10.
  const reentry_case cases[] = {
      {"option bit 0", 0x01, 0x01, 0x11, true},
      {"option bit 0, event 2 pending", 0x01, 0x05, 0x01, false},
      {"option bit 0, event 3 posted", 0x01, 0x01, 0x08, false},
      {"no option bit 0", 0x06, 0x01, 0x01, false},
  };
  for (const reentry_case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    stub(0xBFC01E28u);
    poke8(STATE, 3);
    poke8(state(MS_OPTIONS), c.options);
    poke32(state(MS_ACCEPTED), c.accepted);
    poke32(state(MS_POSTED), c.posted);
    ASSERT_TRUE(call(START_STEP));
    if (c.cleanup) {
      EXPECT_EQ(called_addrs(), (std::vector<u32>{kStepDone, 0xBFC01E28u}));
      // Mode 8 selects the clean-up, where a first start passes 0.
      EXPECT_EQ(calls()[1].a[0], 8u);
      EXPECT_EQ(state32(MS_ACCEPTED), c.accepted & ~1u);
      EXPECT_EQ(state32(MS_POSTED), c.posted & ~1u);
    } else {
      EXPECT_EQ(called_addrs(), std::vector<u32>{kStepDone});
      EXPECT_EQ(state32(MS_ACCEPTED), c.accepted);
      EXPECT_EQ(state32(MS_POSTED), c.posted);
    }
    EXPECT_EQ(state8(MS_OPTIONS), c.options);
  }
}

TEST_F(Monitor, WaitIdlesUntilSomethingIsPostedAndTakesItOver) {
  // The limit lies beyond the three calls the wait needs, so the last idle routine is never put in
  // place and the call can return.
  idle_limit = 10;
  stub(kIdle, idle);
  poke32(state(MS_ACCEPTED), 0);
  kq_set_cop0(C0_STATUS, 0x0000FF01u);
  ASSERT_TRUE(call(WAIT_EVENTS, 0xFFFFFFFFu));
  EXPECT_EQ(idle_calls, 3);  // the third call posts event 4
  EXPECT_EQ(v0(), 0x10u);
  EXPECT_EQ(state32(MS_ACCEPTED), 0x10u);
  EXPECT_EQ(state32(MS_POSTED), 0u);
  EXPECT_EQ(state8(MS_CODE), 0xFFu);
  EXPECT_EQ(kq_cop0(C0_STATUS), 0x0000FF01u);  // the section restored the Status
  // Waiting only moves posted events to accepted. Running their handlers is left to the caller.
  EXPECT_TRUE(handled.empty());
}

TEST_F(Monitor, EventZeroWithdrawal) {
  poke32(state(MS_ACCEPTED), 0x21);
  poke32(state(MS_POSTED), 0x3);
  // Bit 0 goes from both masks while the other bits stay: 0x21 becomes 0x20 and 0x3 becomes 0x2.
  ASSERT_TRUE(call(0xBFC01F3Cu));
  EXPECT_EQ(v0(), 0u);
  EXPECT_EQ(state32(MS_ACCEPTED), 0x20u);
  EXPECT_EQ(state32(MS_POSTED), 0x2u);
}

// ---- receive and mode routines -----------------------------------------------------------

constexpr u32 kFrame = 0x803F0718u;
constexpr u32 kRequest = 0x803F0B18u;
u32 poll_result, receive_result;

// One round of the receive routine. The stubs supply the polled value and the address of the
// finished frame, where 0 means that the frame is not complete yet.
struct receive_case {
  const char* name;
  u32 poll, receive;
  u8 type;
  u32 request;  // recorded request frame, 0 = none
  u8 request_type;
  u32 posted, received;
  bool refused;
};

TEST_F(Monitor, ReceiveSortsCompleteFrames) {
  // A host command of type 2 normally posts event 5 (0x20). If the recorded request has bit 7 set,
  // it is waiting for such a frame, so event 3 (0x08) is posted instead. A reply posts event 3
  // too, but is dropped without a trace when no request is recorded.
  const receive_case cases[] = {
      {"nothing received", 0xFFFFFFFFu, kFrame, 2, 0, 0, 0, 0, false},
      {"no complete frame", 0x41, 0, 2, 0, 0, 0, 0, false},
      {"request of type 1 is refused", 0x41, kFrame, 0x01, 0, 0, 0, 0, true},
      {"type 0x42 is refused", 0x41, kFrame, 0x42, 0, 0, 0, 0, true},
      {"type 2 without a request", 0x41, kFrame, 0x02, 0, 0, 0x20, kFrame, false},
      {"type 2 while a request awaits its reply", 0x41, kFrame, 0x02, kRequest, 0x81, 0x08, kFrame, false},
      {"type 2 while a request is not sent", 0x41, kFrame, 0x02, kRequest, 0x01, 0x20, kFrame, false},
      {"reply without a request is dropped", 0x41, kFrame, 0x82, 0, 0, 0, 0, false},
      {"reply to a request", 0x41, kFrame, 0x82, kRequest, 0x01, 0x08, kFrame, false},
  };
  for (const receive_case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    poll_result = c.poll;
    receive_result = c.receive;
    stub(kPoll, [](u32) { g::r(g::V0, poll_result); });
    stub(kReceive, [](u32) { g::r(g::V0, receive_result); });
    stub(kSend);
    stub(ORDER16, [](u32) { g::r(g::V0, g::r(g::A0) & 0xFFFF); });
    // A fixed checksum shows where the routine stores it, with no arithmetic in the way.
    stub(CHECKSUM, [](u32) { g::r(g::V0, 0x5A); });
    poke_bytes(kFrame, {0x11, 0xA1, 0xA2, 0xA3, 0x00, 0x04, c.type, 0x07});
    poke8(kRequest + 6, c.request_type);
    poke32(state(MS_REQUEST), c.request);
    poke32(state(MS_POSTED), 0);
    ASSERT_TRUE(call(0xBFC037D0u));
    EXPECT_EQ(state32(MS_POSTED), c.posted);
    EXPECT_EQ(state32(MS_RECEIVED), c.received);
    if (c.poll != 0xFFFFFFFFu) {
      ASSERT_GE(calls().size(), 2u);
      EXPECT_EQ(calls()[0].a[0], 0u);
      EXPECT_EQ(calls()[1].a[0], kRxRecord);
      // The polled value is handed on to the receiver together with the receive record.
      EXPECT_EQ(calls()[1].a[1], 0x41u);
    } else {
      EXPECT_EQ(called_addrs(), std::vector<u32>{kPoll});
    }
    const std::vector<u32> sent = [&] {
      std::vector<u32> v;
      for (auto& r : calls())
        if (r.addr == kSend) v.push_back(r.a[0]), v.push_back(r.a[1]);
      return v;
    }();
    if (c.refused) {
      // A refused frame is answered in place: its length becomes 0, its type gains 0xC0 (0x01
      // becomes 0xC1 and 0x42 becomes 0xC2), and the bare 8-byte header goes back. Code and id
      // bytes stay, so the host can match the refusal to its frame.
      EXPECT_EQ(sent, (std::vector<u32>{kFrame, 8}));
      EXPECT_EQ(peek8(kFrame + 6), c.type | 0xC0u);
      EXPECT_EQ(peek16(kFrame + 4), 0u);
      EXPECT_EQ(peek8(kFrame), 0x5Au);
      EXPECT_EQ(peek8(kFrame + 7), 0x07u);
      EXPECT_EQ(peek8(kFrame + 1), 0xA1u);
    } else {
      EXPECT_TRUE(sent.empty());
      EXPECT_EQ(peek8(kFrame + 6), c.type);
    }
  }
}

TEST_F(Monitor, ModeRoutineResumesOrStepsByOptionBitOne) {
  static u32 mode_seen, a1_seen;
  stub(0xBFC01E28u, [](u32) {
    mode_seen = g::r(g::A0);
    a1_seen = g::r(g::A1);
    g::r(g::V0, 0x66);
  });
  // Only option bit 1 decides between 5 and 4: 0x07 gives 5 although other bits are set, and 0x01
  // gives 4.
  for (const auto& [options, mode] : {std::pair<u8, u32>{0x02, 5}, {0x00, 4}, {0x01, 4}, {0x07, 5}}) {
    poke8(state(MS_OPTIONS), options);
    // a1 gets a value other than 0, so the 0 seen by the stub must be set by the routine.
    g::r(g::A1, 0x1234);
    ASSERT_TRUE(call(0xBFC03910u));
    EXPECT_EQ(mode_seen, mode);
    EXPECT_EQ(a1_seen, 0u);
    EXPECT_EQ(v0(), 0x66u);
  }
}

TEST_F(Monitor, FirstServiceIsCalledWithZeroAndMinusOne) {
  rom32(SERVICE_TABLE, 0x80300300u);
  poke32(state(MS_SERVICES), SERVICE_TABLE);
  stub(0x80300300u, [](u32) { g::r(g::V0, 0x77); });
  // The arguments 5 and 6 must not reach the service, which is looked up through the pointer in
  // the state block.
  ASSERT_TRUE(call(0xBFC03950u, 5, 6));
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].a[0], 0u);
  EXPECT_EQ(calls()[0].a[1], 0xFFFFFFFFu);
  EXPECT_EQ(v0(), 0x77u);
}

// ---- board set-up and the serial port ----------------------------------------------------------

u8 lamps_while_installing;

// Watches the lamps while the port installs its handler, then installs it
// as the installer 0xBFC01730 does (a stub, so that it adds no instruction
// to the set-up's and the open's counts).
void install_watch(u32) {
  lamps_while_installing = vdl_ctl_leds;
  const u32 k = g::r(g::A0);
  g::r(g::V0, 0);
  // A number past the 32 entries installs nothing and returns 0. Otherwise the handler that was
  // there before is returned.
  if (k < 32) {
    g::r(g::V0, g::rd32(HANDLERS + 4 * k));
    g::wr32(HANDLERS + 4 * k, g::r(g::A1));
  }
}

struct setup_case {
  const char* name;
  u8 port_flags, line;
  u16 dips;
  u8 options_before;
  u32 status_mask;
  u8 options_after;
};

TEST_F(Monitor, BoardSetUpInstallsTheMonitorAndOpensThePort) {
  const setup_case cases[] = {
      {"polled port, start switch on", 0x00, 5, 0x00FF, 0x00, 0x8000, 0x08},
      {"polled port, start switch off", 0x00, 5, 0x00FB, 0xFF, 0x8000, 0xF7},
      {"interrupt-driven port on line 5", 0x01, 5, 0x00FF, 0x10, 0xA000, 0x18},
      {"interrupt-driven port on line 0", 0x01, 0, 0x00FF, 0x00, 0x8100, 0x08},
  };
  for (const setup_case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    rom8(kPort + PR_FLAGS, c.port_flags);
    rom8(kPort + PR_LINE, c.line);
    rom32(kServices + CS_INSTALL, 0x80300400u);
    stub(0x80300400u, install_watch);
    lamps_while_installing = 0;
    vdl_ctl_dsw = c.dips;
    stub(ORDER32, [](u32) { g::r(g::V0, g::r(g::A0)); });
    static u32 register_word;
    // The word is read while the call is under way, since a1 only points to it.
    stub(kRegister, [](u32) { register_word = g::rd32(g::r(g::A1)); });
    fill(AREA, 0x10000, 0x00);
    poke8(state(MS_OPTIONS), c.options_before);
    poke8(STATE, 0x42);
    poke8(SERIAL + 6, 9);
    vdl_screen_reset();  // the vertical-blank line is high after it
    ASSERT_EQ(vdl_irq_is(IRQ_VBLANK), 1);
    kq_set_cop0(C0_STATUS, 0xF4410007u);  // IE, EXL and ERL, all three cleared in the word
    ASSERT_TRUE(call(0xBFC02C74u, STATE));

    EXPECT_EQ(vdl_irq_is(IRQ_VBLANK), 0);  // acknowledged first
    EXPECT_EQ(state32(MS_DESCRIPTOR), DESCRIPTOR);
    EXPECT_EQ(state8(MS_CODE), 11u);
    EXPECT_EQ(state8(MS_OPTIONS), c.options_after);
    // 0x403FF820 is the 32-bit negation of 0xBFC007E0, the form in which the port's raw receive
    // handler is stored below as well.
    EXPECT_EQ(peek32(HANDLERS + 4 * 31), 0x403FF820u);  // the heartbeat, raw
    EXPECT_EQ(peek32(HANDLERS), ENTRY0_HANDLER);
    const u32 w = 0xF4410000u | c.status_mask;
    EXPECT_EQ(kq_cop0(C0_STATUS), w);
    EXPECT_EQ(peek32(JUMP_BUFFER + JB_STATUS), w);
    // The registered word has the interrupt enable bit set, while the Status register and the jump
    // buffer do not have it yet.
    EXPECT_EQ(register_word, w | 1u);
    EXPECT_EQ(calls().back().a[0], 40u);
    // The port: records, serial state, ring, lamps.
    EXPECT_EQ(peek32(kRxRecord + 4), RX_RAW);
    EXPECT_EQ(peek32(kRxRecord + 8), RX_FRAME);
    EXPECT_EQ(peek32(kTxRecord + 4), 0u);
    EXPECT_EQ(peek32(kTxRecord + 8), TX_FRAME);
    EXPECT_EQ(peek32(SERIAL), 0xAE800000u);
    EXPECT_EQ(peek8(SERIAL + 6), 0u);
    EXPECT_EQ(vdl_ctl_leds, 0xC3);
    const u32 rx_handler = peek32(HANDLERS + 4 * (24 + c.line));
    if (c.port_flags & 1) {
      EXPECT_EQ(rx_handler, 0u - SERIAL_RX_RAW);
      // The lamps show 0x3C while the receive handler goes in and 0xC3 once the port is open,
      // which fixes the order of the two steps.
      EXPECT_EQ(lamps_while_installing, 0x3C);
    } else {
      EXPECT_EQ(rx_handler, DEFAULT_HANDLER);
    }
  }
}

}  // namespace
