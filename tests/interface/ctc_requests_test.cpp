// CTC control mode, the dispatcher's side: switch and signal clicks become
// control requests, checked against the interlocking's locks, marked on the
// devices and written to the controls file; a second click withdraws them.
#include "interface/ctc_requests.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "interface/outgoing.h"
#include "store/fixed_text.h"
#include "tests/engine/crossover_fixture.h"
#include "tests/engine/switch_refusal_table.h"
#include "tests/interface/interface_fixture.h"

namespace {

using Text = std::vector<std::string>;

class CTCRequestTest : public InterfaceTest {
 protected:
  // Tests expect 0 from a first click and from a refused click, and 1 from the click that
  // withdraws a request, so callers compare the result rather than treat it as success.
  int ThrowSwitch(int sw) { return engine.ThrowSwitch(SwitchDevice(sw), 0, 0, kScreenRequest); }
  int Click(int signal, uint8_t fromStack = 0) {
    // fromStack 1 stands for a click that comes from the signal stack rather than from the
    // dispatcher. The running-time test shows that the stack path clears a signal that a plain
    // click is refused on.
    return engine.ClearSignal(SignalDevice(signal), fromStack, kScreenRequest);
  }
  Text Flushed() {
    // Controls() returns every line written so far, not only the lines since the last flush. A
    // second Flushed() therefore repeats the earlier lines, and the sequence numbers keep counting
    // (0000, 0001, ...).
    service.FlushCTCControls();
    return Controls();
  }
  // The switch and signal requests written so far, numbers left out: the store's own block lines
  // (routes released or counted) come between them.
  Text Requests() {
    Text requests;
    // line is taken by value so that replace() edits a copy; lines that are neither switch nor
    // signal requests, such as the store's block lines, are skipped.
    for (std::string line : Flushed()) {
      if (line.rfind("SWITCH,", 0) != 0 && line.rfind("SIGNAL,", 0) != 0) continue;
      // Both prefixes are seven characters, so characters 7-10 are the four-digit sequence number.
      // For example, "SIGNAL,0002,S0,..." becomes "SIGNAL,nnnn,S0,...", which keeps the
      // expectations independent of how many block lines were numbered in between.
      requests.push_back(line.replace(7, 4, "nnnn"));
    }
    return requests;
  }
  void HelpMessages(bool on) {
    // This is a read-modify-write of the option record, so every other option keeps its stored
    // value.
    OptionData options = store().GetOptionData();
    options.HelpMessagesOn = on ? 1 : 0;
    store().UpdateOptionData(options);
  }
  SwitchStatus Switch(int sw) { return store().GetSwitchStatus(sw); }
  SignalStatus Signal(int signal) { return store().GetSignalStatus(signal); }
};

// The crossover territory (crossover_fixture.h): SWa and SWb are partners, SW0 stands alone.
class CTCSwitchTest : public CTCRequestTest {
 protected:
  void SetUp() override {
    // The territory is drawn before Ready() and CTCMode(), in the same order as every fixture in
    // this document.
    const CrossoverTerritory c = DrawCrossover(t);
    swa = c.SWa, swb = c.SWb, sw0 = c.SW0;
    Ready();
    CTCMode();
  }
  void Lock(int sw, int code, int fleet) {
    // This writes a lock straight into the switch status; both values are narrowed to uint8_t, and
    // the codes used here fit.
    SwitchStatus status = Switch(sw);
    status.Occupancy = static_cast<uint8_t>(code);
    status.FleetLocked = static_cast<uint8_t>(fleet);
    store().UpdateSwitchStatus(sw, status);
  }
  int swa, swb, sw0;
};

TEST_F(CTCSwitchTest, AClickRequestsTheOtherPositionOfTheSwitchAndItsPartnerWithoutMovingThem) {
  // sw0 starts reversed, so its click must request NORMAL, while swa starts at 0 and is requested
  // REVERSE.
  SetSwitchPosition(sw0, 1);
  EXPECT_EQ(ThrowSwitch(swa), 0);
  EXPECT_EQ(ThrowSwitch(sw0), 0);
  // The one click on swa writes lines for both swa and its partner swb, so sw0's line gets number
  // 0002.
  EXPECT_EQ(Flushed(), (Text{"SWITCH,0000,SWa,13:46:40,REVERSE", "SWITCH,0001,SWb,13:46:40,REVERSE",
                             "SWITCH,0002,SW0,13:46:40,NORMAL"}));
  for (int sw : {swa, swb}) {
    const SwitchStatus status = Switch(sw);
    EXPECT_EQ(+status.Position, 0) << sw;
    EXPECT_EQ(+status.ReverseRequested, 1) << sw;
    EXPECT_EQ(+status.NormalRequested, 0) << sw;
    // Position stays 0 above; only the request flags and the blink mark change until the field
    // reports.
    EXPECT_EQ(+status.Highlight2, 1) << "blinks until the field answers";
  }
  EXPECT_EQ(+Switch(sw0).NormalRequested, 1);
  EXPECT_EQ(+Switch(sw0).Position, 1);
  EXPECT_TRUE(messages.Calls.empty());
}

TEST_F(CTCSwitchTest, ASecondClickWithdrawsTheRequestOfBothPartnersAtOnce) {
  ThrowSwitch(swb);
  // The first click's lines are written here, yet they appear again below because Controls()
  // accumulates.
  Flushed();
  EXPECT_EQ(ThrowSwitch(swb), 1);
  // The clicked switch comes before its partner in both the request and the withdrawal.
  EXPECT_EQ(Flushed(), (Text{"SWITCH,0000,SWb,13:46:40,REVERSE", "SWITCH,0001,SWa,13:46:40,REVERSE",
                             "SWITCH,0002,SWb,13:46:40,NORMAL", "SWITCH,0003,SWa,13:46:40,NORMAL"}));
  for (int sw : {swa, swb}) {
    const SwitchStatus status = Switch(sw);
    EXPECT_EQ(status.NormalRequested + status.ReverseRequested, 0) << sw;
    EXPECT_EQ(status.Highlight + status.Highlight2, 0) << sw;
    EXPECT_EQ(+status.Position, 0) << sw;
  }
}

TEST_F(CTCSwitchTest, ALockedSwitchOrPartnerRefusesWithItsTextAndSendsNothing) {
  for (const SwitchRefusalCase& c : kSwitchRefusals) {
    SCOPED_TRACE(testing::Message() << "partner " << c.Partner << " code " << c.Code << " fleet " << c.FleetLock
                                    << " failures " << c.Failures);
    messages.Calls.clear();
    // Both partners are reset before each table case: no lock, no highlight, no refusal, no
    // request and FailureCount -1. This keeps one case's state from leaking into the next.
    for (int sw : {swa, swb}) {
      Lock(sw, 0, 0);
      SwitchStatus status = Switch(sw);
      status.Highlight = status.Highlight2 = 0;
      status.Refused = 0;
      status.NormalRequested = status.ReverseRequested = 0;
      status.FailureCount = -1;
      store().UpdateSwitchStatus(sw, status);
    }
    // The click always goes to swa, so a Partner case checks that a lock on swb still refuses it.
    const int locked = c.Partner ? swb : swa;
    Lock(locked, c.Code, c.FleetLock);
    SwitchStatus failed = Switch(locked);
    failed.FailureCount = static_cast<int8_t>(c.Failures);
    store().UpdateSwitchStatus(locked, failed);
    Flushed();
    // These sentinels show that a click resets the pending route and stack entrances to -1 whether
    // it is refused or not.
    run().SelectedDevice = -1;
    run().PendingRouteEntrance = run().PendingStackEntrance = 7;

    EXPECT_EQ(ThrowSwitch(swa), 0);
    // A case may refuse without any text, in which case no message box may appear.
    EXPECT_EQ(MessageTexts(), c.CTCText ? Text{c.CTCText} : Text{});
    if (c.CTCText) {
      EXPECT_EQ(messages.Calls[0].Caption, "Corvane Dispatch");
      EXPECT_EQ(messages.Calls[0].Icon, MessageIcon::Error);
    }
    EXPECT_EQ(run().PendingRouteEntrance, -1);
    EXPECT_EQ(run().PendingStackEntrance, -1);
    // Table cases that do not refuse in CTC mode must still request both partners.
    if (!c.CTCRefuses) {
      EXPECT_EQ(+Switch(swa).Refused, 0);
      EXPECT_EQ(Switch(swa).ReverseRequested + Switch(swb).ReverseRequested, 2) << "both are requested";
      continue;
    }
    EXPECT_EQ(+Switch(swa).Refused, 1);
    EXPECT_EQ(+Switch(locked).Highlight, 1) << "the locked switch is drawn in error";
    EXPECT_EQ(+Switch(locked).Highlight2, 1);
    // The refusal selects the locked switch, which may be the partner rather than the clicked one.
    EXPECT_EQ(run().SelectedDevice, SwitchDevice(locked));
    EXPECT_EQ(Switch(swa).ReverseRequested + Switch(swb).ReverseRequested, 0);
    // A refusal queues no control for the field.
    EXPECT_EQ(store().CTCQueue.Count, 0);
  }
}

TEST_F(CTCSwitchTest, WithHelpMessagesOffARefusalOnlyMarksTheSwitch) {
  HelpMessages(false);
  // Lock code 3 refuses the click. With help messages off, only the marks below remain as
  // feedback.
  Lock(sw0, 3, 0);
  EXPECT_EQ(ThrowSwitch(sw0), 0);
  EXPECT_TRUE(messages.Calls.empty());
  EXPECT_EQ(+Switch(sw0).Refused, 1);
  EXPECT_EQ(run().SelectedDevice, SwitchDevice(sw0));
}

TEST_F(CTCSwitchTest, PendingSwitchesBlinkWithTheCounterOnlyInCTCControlMode) {
  ThrowSwitch(sw0);
  // Highlight and the no-paint flag both follow counter & 1: counters 1 and 3 give 1, and counter
  // 2 gives 0.
  for (int counter : {1, 2, 3}) {
    run().BlinkCounter = counter;
    service.CTCBlinkPendingSwitches();
    EXPECT_EQ(+Switch(sw0).Highlight, counter & 1) << counter;
    EXPECT_EQ(store().GetNoPaintStatus(SwitchDevice(sw0)), counter & 1) << "hidden on odd phases";
    EXPECT_EQ(+Switch(swa).Highlight, 0) << "a switch with nothing requested does not blink";
  }
  OptionData options = store().GetOptionData();
  // Turning CTC control off makes CTCBlinkPendingSwitches leave switches untouched. An even
  // counter would otherwise have set Highlight to 0.
  options.CTCControlOn = 0;
  store().UpdateOptionData(options);
  run().BlinkCounter = 4;
  service.CTCBlinkPendingSwitches();
  EXPECT_EQ(+Switch(sw0).Highlight, 1) << "left as it was";
}

// A switch whose request is still out with the field, made the refusal's flashing device, keeps blinking for
// its request when the flash ends; a refused switch with nothing requested stops.
TEST_F(CTCSwitchTest, TheEndOfAFlashLeavesARequestedSwitchBlinking) {
  ThrowSwitch(sw0);
  ASSERT_EQ(+Switch(sw0).ReverseRequested, 1);
  // This makes sw0, which still has a request outstanding, the device of a refusal flash.
  engine.FlashRefusingDevice(SwitchDevice(sw0));
  engine.EndFlash(false);
  EXPECT_EQ(run().SelectedDevice, -1);
  // Highlight2 survives the end of the flash because the request is still outstanding.
  EXPECT_EQ(+Switch(sw0).Highlight2, 1);
  run().BlinkCounter = 1;
  service.CTCBlinkPendingSwitches();
  EXPECT_EQ(store().GetNoPaintStatus(SwitchDevice(sw0)), 1) << "still blinking for its request";

  // swa has nothing requested, so its refusal flash ends with no blink mark left.
  Lock(swa, 3, 0);
  EXPECT_EQ(ThrowSwitch(swa), 0);
  engine.EndFlash(false);
  EXPECT_EQ(+Switch(swa).Highlight2, 0);
  service.CTCBlinkPendingSwitches();
  EXPECT_EQ(store().GetNoPaintStatus(SwitchDevice(swa)), 0);
}

// Each device of S0's route: its occupancy code and pending mark.
struct RouteState {
  // These are the occupancy codes of the devices on S0's route, ending at S2. For D0 the value is
  // the side the route uses.
  int B1, SW0, D0, B2;
  // These are the request-pending marks of the same devices, in the same order.
  int PendingB1, PendingSW0, PendingD0, PendingB2;
};

// Every device on the route is expected to carry the same code and the same pending mark.
void ExpectRoute(const RouteState& r, int code, int pending) {
  EXPECT_EQ(r.B1, code);
  EXPECT_EQ(r.SW0, code);
  EXPECT_EQ(r.D0, code);
  EXPECT_EQ(r.B2, code);
  EXPECT_EQ(r.PendingB1, pending);
  EXPECT_EQ(r.PendingSW0, pending);
  EXPECT_EQ(r.PendingD0, pending);
  EXPECT_EQ(r.PendingB2, pending);
}

// x:  2    7  8  9     15 16 17    23
//     ==B0==  SW0  ==B1==  D0  ==B2==     y=4
//          S0>                      S2>
//                 B3 (x 16, y 1-3) and B4 (x 16, y 5-7) cross at D0
class CTCSignalTest : public CTCRequestTest {
 protected:
  void SetUp() override {
    b0 = Block("B0", 2, 7);
    sw0 = t.Switch("SW0", {8, 4}, Diverge::UpRight);
    b1 = Block("B1", 9, 15);
    d0 = t.Diamond("D0", {16, 4}, 30);
    b2 = Block("B2", 17, 23);
    const int b3 = t.Block({.Name = "B3", .From = {16, 1}, .To = {16, 3}});
    const int b4 = t.Block({.Name = "B4", .From = {16, 5}, .To = {16, 7}});
    t.Link(b0, SwitchDevice(sw0));
    t.Link(SwitchDevice(sw0), b1);
    t.Link(b1, DiamondDevice(d0));
    t.Link(DiamondDevice(d0), b2);
    t.LinkCrossing(d0, b3, b4);
    s0 = t.Signal(b0, End::Right, "S0");
    s2 = t.Signal(b2, End::Right, "S2");
    Ready();
    CTCMode();
    // The snapshot is taken after CTCMode(), so Restore() brings back the territory as drawn. The
    // initialiser order must match Kept's field order.
    kept_ = {store().GetBlockData(b1),   store().GetBlockData(b2),
             store().GetBlockStatus(b1), Switch(sw0),
             store().GetCrossStatus(d0), Signal(s0)};
  }
  // Every record a case of the refusal table changes, as the territory was drawn.
  void Restore() {
    // Restore() writes back every record that any refusal case changes, so each case starts from
    // the drawn territory.
    store().UpdateBlockData(b1, kept_.B1Data);
    store().UpdateBlockData(b2, kept_.B2Data);
    store().UpdateBlockStatus(b1, kept_.B1);
    store().UpdateSwitchStatus(sw0, kept_.SW0);
    store().UpdateCrossStatus(d0, kept_.D0);
    store().UpdateSignalStatus(s0, kept_.S0);
  }
  // This is the diamond route that B1 enters D0 by. Here 1 - DiamondSide() names the crossing
  // route, so D0 has routes 0 and 1.
  int DiamondSide() { return store().GetCrossRoute(d0, b1); }
  // The field's indication of a cleared signal: the requests and the route's marks are gone.
  void FieldCleared() {
    SignalStatus status = Signal(s0);
    // Clearing both flags stands in for the field's answer before the route's pending marks are
    // dropped. After this call the route codes stay 1 and the pending marks are 0.
    status.CTCClearRequest = status.RequestPending = 0;
    store().UpdateSignalStatus(s0, status);
    xfer::CTCClearRoutePending(engine, s0);
  }
  RouteState Route() {
    const CrossStatus cross = store().GetCrossStatus(d0);
    const int side = DiamondSide();
    // Only the diamond side the route uses is read, both for its occupancy and for its pending
    // mark.
    return {BlockCode(b1),
            SwitchCode(sw0),
            cross.Occupancy[side],
            BlockCode(b2),
            store().GetBlockStatus(b1).RequestPending,
            Switch(sw0).RequestPending,
            cross.SidePending[side],
            store().GetBlockStatus(b2).RequestPending};
  }
  int b0, sw0, b1, d0, b2, s0, s2;

 private:
  struct Kept {
    BlockData B1Data, B2Data;
    BlockStatus B1;
    SwitchStatus SW0;
    CrossStatus D0;
    SignalStatus S0;
  } kept_{};
};

TEST_F(CTCSignalTest, AClickClearsTheRouteAsRequestedAndSendsClear) {
  // A click on an unlocked route returns 0, queues CLEAR and marks the whole route with code 1 and
  // pending 1.
  EXPECT_EQ(Click(s0), 0);
  EXPECT_EQ(Flushed(), (Text{"SIGNAL,0000,S0,13:46:40,CLEAR"}));
  const SignalStatus status = Signal(s0);
  EXPECT_EQ(+status.Aspect, 1) << "the requested aspect shows at once";
  EXPECT_EQ(+status.CTCClearRequest, 1);
  EXPECT_EQ(+status.RequestPending, 1);
  ExpectRoute(Route(), 1, 1);
  EXPECT_EQ(+store().GetCrossStatus(d0).SidePending[1 - DiamondSide()], 0) << "only the side the route uses";
  EXPECT_TRUE(messages.Calls.empty());
}

TEST_F(CTCSignalTest, ASecondClickBeforeTheIndicationDropsTheRouteAndSendsCancel) {
  Click(s0);
  // Before the field has answered, a second click cancels outright: the aspect goes to 5 and the
  // route's codes and marks are dropped.
  EXPECT_EQ(Click(s0), 0);
  EXPECT_EQ(Requests(), (Text{"SIGNAL,nnnn,S0,13:46:40,CLEAR", "SIGNAL,nnnn,S0,13:46:40,CANCEL"}));
  const SignalStatus status = Signal(s0);
  EXPECT_EQ(+status.Aspect, 5);
  EXPECT_EQ(status.CTCClearRequest + status.CTCCancelRequest + status.RequestPending, 0);
  ExpectRoute(Route(), 0, 0);
}

TEST_F(CTCSignalTest, CancellingAClearedSignalMarksTheRouteUntilTheFieldAnswersAndAClickWithdrawsIt) {
  Click(s0);
  FieldCleared();
  ExpectRoute(Route(), 1, 0);
  Flushed();

  // After the field's indication the click returns 1. The route keeps its codes and gets pending
  // marks again until the field answers the cancel.
  EXPECT_EQ(Click(s0), 1);
  SignalStatus status = Signal(s0);
  EXPECT_EQ(+status.Aspect, 5);
  EXPECT_EQ(+status.CTCCancelRequest, 1);
  EXPECT_EQ(+status.RequestPending, 1);
  ExpectRoute(Route(), 1, 1);  // released only when the field reports the stop

  // A third click withdraws the cancel. It restores aspect 1 and writes a new CLEAR line rather
  // than nothing.
  EXPECT_EQ(Click(s0), 0);  // changed the dispatcher's mind
  status = Signal(s0);
  EXPECT_EQ(+status.Aspect, 1);
  EXPECT_EQ(status.CTCCancelRequest + status.CTCClearRequest + status.RequestPending, 0);
  ExpectRoute(Route(), 1, 0);
  EXPECT_EQ(Requests(),
            (Text{"SIGNAL,nnnn,S0,13:46:40,CLEAR", "SIGNAL,nnnn,S0,13:46:40,CANCEL", "SIGNAL,nnnn,S0,13:46:40,CLEAR"}));
}

TEST_F(CTCSignalTest, CancellingInFrontOfATrainAsksAndOnYesStartsTheRunningTime) {
  Click(s0);
  FieldCleared();
  // A train in B0 approaching S0 turns the cancel into a question.
  PlaceTrain(0, b0, 1);
  Flushed();

  // Answering No leaves the signal, the route and the queue as they were.
  messages.ScriptAnswers({MessageResult::No});
  EXPECT_EQ(Click(s0), 0);
  EXPECT_EQ(MessageTexts(),
            (Text{"There is a train approaching the signal. Are you sure you want to cancel the signal?"}));
  EXPECT_EQ(messages.Calls[0].Buttons, MessageButtons::YesNo);
  EXPECT_EQ(messages.Calls[0].Icon, MessageIcon::Question);
  EXPECT_EQ(+Signal(s0).Aspect, 1) << "No changes nothing";
  ExpectRoute(Route(), 1, 0);
  EXPECT_EQ(store().CTCQueue.Count, 0);

  messages.Calls.clear();
  // Answering Yes starts running time: the route goes to code 9 and the signal holds the cancel
  // request.
  messages.ScriptAnswers({MessageResult::Yes});
  EXPECT_EQ(Click(s0), 1);
  EXPECT_EQ(MessageTexts(),
            (Text{"There is a train approaching the signal. Are you sure you want to cancel the signal?",
                  "Signal is running time.  It will cancel in five minutes."}));
  EXPECT_EQ(messages.Calls[1].Icon, MessageIcon::None) << "a notice, not a refusal";
  EXPECT_EQ(messages.Calls[1].Caption, FieldText(store().Captions[0], kCaptionChars));
  const SignalStatus status = Signal(s0);
  // Here 300 is five minutes in seconds of the monotonic clock, matching the notice's text.
  EXPECT_EQ(+status.RunningTimeEnd, monotonic.Now() + 300) << "five minutes of the computer's monotonic clock";
  EXPECT_EQ(+status.Aspect, 5);
  EXPECT_EQ(+status.CTCCancelRequest, 1);
  const RouteState route = Route();
  EXPECT_EQ(route.B1, 9);
  EXPECT_EQ(route.SW0, 9);
  EXPECT_EQ(route.B2, 9);
  EXPECT_EQ(Requests(), (Text{"SIGNAL,nnnn,S0,13:46:40,CLEAR", "SIGNAL,nnnn,S0,13:46:40,CANCEL"}));
}

// Unlike the engine's own cancel, the office's asks with the run stopped too, and leaves the train where it is.
TEST_F(CTCSignalTest, WithTheRunStoppedTheOfficeStillAsksAndTheTrainDoesNotRunPast) {
  Click(s0);
  FieldCleared();
  // With HeadPosition 5000 and a run-past chance of 100, this train would run past if the cancel
  // came from the engine.
  PlaceTrain(0, b0, 1, 4, 40);  // moving, near enough to run past an engine's cancel
  TrainStatus train = store().GetTrainStatus(0);
  train.HeadPosition = 5000;
  store().UpdateTrainStatus(0, train);
  RandomData random = store().GetRandomData();
  random.RunPastChance[0] = 100;
  store().UpdateRandomData(random);
  run().SimStopped = 1;
  Flushed();

  messages.ScriptAnswers({MessageResult::Yes});
  EXPECT_EQ(Click(s0), 1);
  EXPECT_EQ(MessageTexts(),
            (Text{"There is a train approaching the signal. Are you sure you want to cancel the signal?",
                  "Signal is running time.  It will cancel in five minutes."}));
  EXPECT_EQ(+Signal(s0).RunningTimeEnd, monotonic.Now() + 300);
  EXPECT_EQ(Route().B1, 9);
  // The office's cancel sets no run-past even when the chance is 100.
  EXPECT_EQ(+store().GetTrainStatus(0).RunPast, 0);
}

TEST_F(CTCSignalTest, ARunningTimeRefusesTheDispatcherButNotTheSignalStack) {
  SignalStatus status = Signal(s0);
  // The running time is set 100 seconds ahead of the sim clock.
  status.RunningTimeEnd = store().SimClock + 100;
  store().UpdateSignalStatus(s0, status);
  EXPECT_EQ(Click(s0), 0);
  EXPECT_EQ(MessageTexts(), (Text{"Signal cannot be cleared since it is running time."}));
  EXPECT_EQ(+Signal(s0).RefusalCount, 1);
  EXPECT_EQ(+Signal(s0).Aspect, 5);
  // The same signal with fromStack 1 clears despite the running time and writes a fresh CLEAR.
  EXPECT_EQ(Click(s0, 1), 0);
  EXPECT_EQ(+Signal(s0).Aspect, 1);
  EXPECT_EQ(+Signal(s0).CTCClearRequest, 1);
  EXPECT_EQ(Flushed(), (Text{"SIGNAL,0000,S0,13:46:40,CLEAR"}));
}

TEST_F(CTCSignalTest, AFleetedSignalAtStopIsNotClearedByAClick) {
  SignalStatus status = Signal(s0);
  // A fleeted signal at aspect 5 answers a click with 1 but clears nothing and queues nothing.
  status.Fleet = 1;
  store().UpdateSignalStatus(s0, status);
  EXPECT_EQ(Click(s0), 1);
  EXPECT_EQ(+Signal(s0).Aspect, 5);
  ExpectRoute(Route(), 0, 0);
  EXPECT_EQ(store().CTCQueue.Count, 0);
}

TEST_F(CTCSignalTest, ARefusedRouteClearsNothingShowsItsTextAndMarksTheCulprit) {
  struct Case {
    const char* Name;
    std::function<void()> Arrange;
    const char* Text;
    // 1 means block B1 and 4 means the diamond device; the mapping is done in the loop below.
    int Culprit;  // the device drawn in error, -1 none
  };
  const Case cases[] = {
      {"switch requested to its other position",
       [this] {
         SwitchStatus sw = Switch(sw0);
         sw.ReverseRequested = 1;
         store().UpdateSwitchStatus(sw0, sw);
       },
       "Route will not clear because a switch has been requested to change position.", -1},
      {"no signal at the route's end",
       [this] {
         BlockData data = store().GetBlockData(b2);
         data.RightSignal = -1;
         store().UpdateBlockData(b2, data);
       },
       "Route will not clear because of an open switch.", -1},
      {"next block unsignalled",
       [this] {
         BlockData data = store().GetBlockData(b1);
         data.SignalledRight = 0;
         store().UpdateBlockData(b1, data);
       },
       "Route will not clear because the next block is not signalled in requested direction.", 1},
      {"next block occupied", [this] { SetBlockCode(b1, 3); },
       "Route will not clear because the next block is occupied.", 1},
      {"next block under a permit",
       [this] {
         BlockStatus status = store().GetBlockStatus(b1);
         status.PermitActive = 1;
         store().UpdateBlockStatus(b1, status);
       },
       "Route will not clear because the next block has an active Block Permit.", 1},
      {"next block cleared the other way", [this] { SetBlockCode(b1, 2); },
       "Route will not clear because the next block is cleared in the opposite direction.", 1},
      {"next block running time", [this] { SetBlockCode(b1, 10); },
       "Route will not clear because the next block is running time on an opposing signal.", 1},
      {"train on the crossing track",
       [this] {
         CrossStatus cross = store().GetCrossStatus(d0);
         cross.Occupancy[1 - DiamondSide()] = 3;
         store().UpdateCrossStatus(d0, cross);
       },
       "Route will not clear because there is a conflict at the next diamond.", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Restore() runs first so that each case's Arrange sees the drawn territory and not a previous
    // case's change.
    Restore();
    c.Arrange();
    Flushed();
    messages.Calls.clear();
    // SelectedDevice is reset so that a case with no culprit can be told from a leftover
    // selection.
    run().SelectedDevice = -1;

    EXPECT_EQ(Click(s0), 0);
    EXPECT_EQ(MessageTexts(), Text{c.Text});
    EXPECT_EQ(+Signal(s0).Aspect, 5);
    EXPECT_EQ(+Signal(s0).RefusalCount, 1);
    EXPECT_EQ(Signal(s0).CTCClearRequest + Signal(s0).RequestPending, 0);
    EXPECT_EQ(store().CTCQueue.Count, 0);
    // B2's occupancy is read to show that the route beyond the refusal point was not marked.
    EXPECT_EQ(+store().GetBlockStatus(b2).Occupancy, 0) << "a refused route clears nothing";
    const int culprit = c.Culprit == 1 ? b1 : c.Culprit == 4 ? DiamondDevice(d0) : -1;
    EXPECT_EQ(run().SelectedDevice, culprit);
    // In the first case sw0's request blocks the route, yet sw0 is not highlighted.
    EXPECT_EQ(+Switch(sw0).Highlight, 0) << "a requested switch is not drawn in error";
  }
}

TEST_F(CTCSignalTest, ASwitchRequestedToThePositionItHasDoesNotBlockTheRoute) {
  SwitchStatus sw = Switch(sw0);
  // The requested position is the one sw0 already holds, so the route clears as if nothing were
  // requested.
  sw.NormalRequested = 1;
  store().UpdateSwitchStatus(sw0, sw);
  EXPECT_EQ(Click(s0), 0);
  EXPECT_EQ(+Signal(s0).Aspect, 1);
  ExpectRoute(Route(), 1, 1);
}

TEST_F(CTCSignalTest, WithHelpMessagesOffARefusedRouteOnlyMarksTheCulprit) {
  HelpMessages(false);
  // B1 with code 3 refuses the route. With help messages off, B1 is still highlighted and
  // selected.
  SetBlockCode(b1, 3);
  EXPECT_EQ(Click(s0), 0);
  EXPECT_TRUE(messages.Calls.empty());
  EXPECT_EQ(+store().GetBlockStatus(b1).Highlight, 1);
  EXPECT_EQ(run().SelectedDevice, b1);
}

}  // namespace
