/*
 * Drives the engine's block permit cycle on a small built territory and checks each stage: the
 * request made eight hours ahead, the request window, the grant, the pending and active marks on
 * blocks and the diamond, and the release. Build makes a fresh territory and run, AddPermit writes
 * a definition into the store, and Minute plays one simulated minute by setting the clock, then
 * scheduling, then processing. Grant acts as the operator's window. The tests read the store's
 * permit status slots and its block and crossing status, together with the dialog, message,
 * playback and shell logs the StoreFixture keeps, so each case calls Build before adding its
 * definitions.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/permit_times.h"
#include "store/fixed_text.h"
#include "tests/support/store_fixture.h"
#include "tools/territory/territory_builder.h"

namespace {

// Clock values are seconds from the week's start, which the tests treat as Sunday 00:00; each day
// is 86400 seconds on from the one before.
constexpr int32_t kSunday = 0;
constexpr int32_t kMonday = 86400;
// Hours past 23 run into the next day: At(kMonday, 26, 0) is 86400 + 93600 = 180000, Tuesday
// 02:00, the end of a permit that runs past midnight.
constexpr int32_t At(int32_t day, int hour, int minute) { return day + hour * 3600 + minute * 60; }

// Track "AA-BB Main" from a territory end to a switch, crossed at a diamond
// by track "AA-BB Cross":
//
//   y=2                                 B5 =====          (Cross)
//   y=4   |B0 ==== B1 ==== D0 ==== B2 ==== B3 ==== B4 ==== SW0
//   y=6          B6 =====                                 (Cross)
class PermitTest : public StoreFixture {
 protected:
  // The engine member is initialised before this body runs, so Build can already close its request
  // windows.
  PermitTest() { Build(); }

  // A fresh territory and run; arrange adds to the territory before it is finished.
  void Build(const std::function<void(territory::TerritoryBuilder&)>& arrange = {}) {
    // Closes any request window left from an earlier case, so a table test that rebuilds for each
    // case starts with no form held; the closings this logs are cleared further down.
    for (int s = 0; s < kMaxPermitStatus; ++s) engine.DeletePermitRequestDialog(s);
    territory::TerritoryBuilder t(store());
    // Every block of both tracks lies between stations AA and BB, and the permits name them as
    // "AA-BB Main" and "AA-BB Cross".
    auto block = [&](const char* name, int x0, int x1, int y, const char* track) {
      return t.Block(
          {.Name = name, .From = {x0, y}, .To = {x1, y}, .Station1 = "AA", .Station2 = "BB", .Track = track});
    };
    // The tests address these by index: B0 to B4 are 0 to 4 on Main, B5 and B6 are 5 and 6 on
    // Cross, and D0 is crossing 0.
    const int b0 = block("B0", 2, 5, 4, "Main");
    const int b1 = block("B1", 6, 9, 4, "Main");
    const int d0 = t.Diamond("D0", {10, 4}, 29);
    const int b2 = block("B2", 11, 14, 4, "Main");
    const int b3 = block("B3", 15, 18, 4, "Main");
    const int b4 = block("B4", 19, 22, 4, "Main");
    // The switch closes the walk on the right, so the Main limits found run from B0 to B4.
    const int sw = t.Switch("SW0", {23, 4}, territory::Diverge::DownRight);
    const int b5 = block("B5", 12, 15, 2, "Cross");
    const int b6 = block("B6", 5, 8, 6, "Cross");
    t.Link(b0, b1);
    t.Link(b1, territory::DiamondDevice(d0));
    t.Link(territory::DiamondDevice(d0), b2);
    t.Link(b2, b3);
    t.Link(b3, b4);
    t.Link(b4, territory::SwitchDevice(sw));
    // The crossing route joins B6 and B5 through D0; in the crossing status it is route 1, and
    // Main runs on route 0.
    t.LinkCrossing(d0, b6, b5);
    // Runs after the base links but before Finish, so a case can add blocks or signals, or rename
    // track parts, before the territory is finished.
    if (arrange) arrange(t);
    t.Finish();

    store().InitSimulationStatus();  // every device idle, no permit

    // Permits are turned on here; with BlockPermitsActive at 0 no new request is made, as the test
    // that turns them off shows.
    OptionData options = store().GetOptionData();
    options.BlockPermitsActive = 1;
    store().UpdateOptionData(options);
    AlertData alerts = store().GetAlertData();
    // All alerts are on, so the permit alerts reach the run's alert lines that LastAlert reads.
    for (auto& enabled : alerts.Enabled) enabled = 1;
    store().UpdateAlertData(alerts);
    store().SimStartTime = 0;
    // The logs start empty after every build, and that includes the closings of the windows shut
    // at its start.
    dialogs.PermitRequests.clear();
    dialogs.PermitRequestsShown.clear();
    dialogs.PermitRequestsClosed.clear();
    messages.Calls.clear();
  }

  // Changes a block's track part in the store. Called from an arrange step, it takes effect before
  // the territory is finished.
  void Rename(int block, const char* part) {
    BlockData data = store().GetBlockData(block);
    SetFieldText(data.TrackPart, part);
    store().UpdateBlockData(block, data);
  }

  // A definition on the given days ("SuMoTuWeThFrSa" flags), start and end minutes.
  int AddPermit(const char* track, int start, int end, std::initializer_list<int> days, uint8_t nonRepeating = 0) {
    const int index = store().FindFreePermitData(1);
    PermitData permit = store().GetPermitData(index);
    permit.InUse = 1;
    SetFieldText(permit.TrackName, track);
    permit.StartMinutes = static_cast<int16_t>(start);
    permit.EndMinutes = static_cast<int16_t>(end);
    // All seven day flags are cleared first, so a reused definition keeps none of its old days.
    for (auto& day : permit.Days) day = 0;
    for (int day : days) permit.Days[day] = 1;
    permit.NonRepeating = nonRepeating;
    SetFieldText(permit.Requestor, "Track gang 4");
    SetFieldText(permit.Reason, "Tie renewal");
    store().UpdatePermitData(index, permit);
    return index;
  }

  // The minute work of the permits at one clock time.
  void Minute(int32_t clock) {
    store().SimClock = clock;
    engine.ScheduleBlockPermits();
    engine.ProcessPermitRequests();
  }

  // Counts the permit status slots in use. Each request, and each granted or active permit, holds
  // one until it is released or dropped.
  int UsedSlots() {
    int used = 0;
    for (int s = 0; s < kMaxPermitStatus; ++s) used += store().GetPermitStatus(s).InUse != 0;
    return used;
  }

  // Plays the window of a slot's request: shows it and answers "Authorized".
  PermitRequestForm::Answer Grant(int slot, const char* from, const char* to) {
    std::shared_ptr<PermitRequestForm> form = engine.PermitRequestDialog(slot);
    EXPECT_NE(form, nullptr);
    // With no form the failure is already recorded. StayOnGrantedFrom never matches the Close that
    // callers assert, so the test stops here instead of using a null form.
    if (form == nullptr) return PermitRequestForm::Answer::StayOnGrantedFrom;
    form->SetupWindow();
    return form->Authorize(from, to);
  }

  // Returns the newest alert line, or an empty string when the run has none, reading at most
  // kAlertLineChars characters.
  std::string LastAlert() {
    const RunState& run = store().Run;
    if (run.AlertLinesUsed == 0) return "";
    return FieldText(run.AlertLines[run.AlertLinesUsed - 1].data(), kAlertLineChars);
  }

  Engine engine{store()};
};

// The Monday 06:00-10:00 definition, from its request to its release.
TEST_F(PermitTest, MondayPermitIsRequestedGrantedActivatedAndReleased) {
  // Monday only, 06:00 to 10:00, which is 240 minutes.
  AddPermit("AA-BB Main", 360, 600, {1});

  // Sunday 21:59 is one minute before the request window opens, eight hours ahead of Monday 06:00.
  Minute(At(kSunday, 21, 59));
  EXPECT_EQ(UsedSlots(), 0);
  Minute(At(kSunday, 22, 0));
  ASSERT_EQ(UsedSlots(), 1);
  PermitStatus status = store().GetPermitStatus(0);
  EXPECT_EQ(+status.State, kPermitScheduled);
  // 1320 minutes is Sunday 22:00, which is Monday 06:00 less eight hours; the next action, raising
  // the window, comes one minute before the start.
  EXPECT_EQ(+status.RequestTime, 1320 * 60);
  EXPECT_EQ(+status.StartTime, At(kMonday, 6, 0));
  EXPECT_EQ(+status.EndTime, At(kMonday, 10, 0));
  EXPECT_EQ(+status.NextActionTime, At(kMonday, 5, 59));
  Minute(At(kSunday, 22, 1));
  EXPECT_EQ(UsedSlots(), 1) << "one request per definition within 24 hours";

  Minute(At(kMonday, 5, 58));
  EXPECT_TRUE(dialogs.PermitRequests.empty());
  // At 05:59 the minute step raises the window for slot 0, and the request waits for an answer.
  Minute(At(kMonday, 5, 59));
  ASSERT_EQ(dialogs.PermitRequests, std::vector<int>{0});
  EXPECT_EQ(+store().GetPermitStatus(0).State, kPermitAwaiting);
  ASSERT_NE(engine.PermitRequestDialog(0), nullptr);
  const PermitRequestForm::Fields fields = engine.PermitRequestDialog(0)->SetupWindow();
  EXPECT_EQ(fields.TrackName, "AA-BB Main");
  EXPECT_EQ(fields.Requestor, "Track gang 4");
  EXPECT_EQ(fields.Reason, "Tie renewal");
  // Shown from the minute it was raised, the request keeps its 240 minutes: 05:59 to 09:59.
  EXPECT_EQ(fields.FromTime, "05:59");
  EXPECT_EQ(fields.GrantedFrom, "05:59");
  EXPECT_EQ(fields.ToTime, "09:59");
  EXPECT_EQ(fields.GrantedTo, "09:59");
  EXPECT_EQ(store().GetPermitStatus(0).DialogOpen, 1);

  // The operator grants the times asked for. The answer closes the window and records 240 minutes
  // as granted.
  EXPECT_EQ(engine.PermitRequestDialog(0)->Authorize("06:00", "10:00"), PermitRequestForm::Answer::Close);
  status = store().GetPermitStatus(0);
  EXPECT_EQ(+status.State, kPermitAuthorized);
  EXPECT_EQ(status.DialogOpen, 0);
  EXPECT_EQ(+status.MinutesGranted, 240);

  // At the start the permit goes pending on the five Main blocks only; B5 on Cross is left alone.
  Minute(At(kMonday, 6, 0));
  EXPECT_EQ(+store().GetPermitStatus(0).State, kPermitPending);
  for (int b = 0; b <= 4; ++b) {
    const BlockStatus block = store().GetBlockStatus(b);
    EXPECT_EQ(block.PermitPending, 1) << b;
    EXPECT_EQ(+block.PermitPendingFrom, At(kMonday, 6, 0)) << b;
    EXPECT_EQ(block.PermitActive, 0) << b;
  }
  EXPECT_EQ(store().GetBlockStatus(5).PermitPending, 0);

  // One minute later the permit is active: the pending marks and their time are reset to -1, and
  // each block holds the permit's end.
  Minute(At(kMonday, 6, 1));
  EXPECT_EQ(+store().GetPermitStatus(0).State, kPermitActive);
  EXPECT_EQ(engine.PermitRequestDialog(0), nullptr);
  for (int b = 0; b <= 4; ++b) {
    const BlockStatus block = store().GetBlockStatus(b);
    EXPECT_EQ(block.PermitActive, 1) << b;
    EXPECT_EQ(block.PermitPending, 0) << b;
    EXPECT_EQ(+block.PermitPendingFrom, -1) << b;
    EXPECT_EQ(+block.PermitActiveUntil, At(kMonday, 10, 0)) << b;
  }
  EXPECT_NE(LastAlert().find("Block Permit Active -  track \"AA-BB Main\" to start at 06:00 and end at 10:00."),
            std::string::npos)
      << LastAlert();

  // The last minute before the end still finds the blocks held. At 10:00 they are released, their
  // end reset to -1, and the slot is freed.
  Minute(At(kMonday, 9, 59));
  EXPECT_EQ(store().GetBlockStatus(2).PermitActive, 1);
  Minute(At(kMonday, 10, 0));
  for (int b = 0; b <= 4; ++b) {
    EXPECT_EQ(store().GetBlockStatus(b).PermitActive, 0) << b;
    EXPECT_EQ(+store().GetBlockStatus(b).PermitActiveUntil, -1) << b;
  }
  EXPECT_NE(LastAlert().find("Block Permit Released -  track \"AA-BB Main\"."), std::string::npos) << LastAlert();
  EXPECT_EQ(UsedSlots(), 0);
}

// The diamond's marks go on the route the permit's track runs through.
TEST_F(PermitTest, DiamondRouteOnThePermitTrackIsMarked) {
  AddPermit("AA-BB Main", 360, 600, {1});
  // Jumping straight to 05:59 both makes the request and raises it, because the window opens eight
  // hours ahead.
  Minute(At(kMonday, 5, 59));
  ASSERT_EQ(Grant(0, "06:00", "10:00"), PermitRequestForm::Answer::Close);
  Minute(At(kMonday, 6, 0));
  CrossStatus cross = store().GetCrossStatus(0);
  // Route 0 is D0's route along Main; route 1, on Cross, stays unmarked.
  EXPECT_EQ(cross.Route[0].PermitPending, 1);
  EXPECT_EQ(+cross.PermitPendingFrom[0], At(kMonday, 6, 0));
  EXPECT_EQ(cross.Route[1].PermitPending, 0);

  Minute(At(kMonday, 6, 1));
  cross = store().GetCrossStatus(0);
  EXPECT_EQ(cross.Route[0].PermitActive, 1);
  EXPECT_EQ(cross.Route[0].PermitPending, 0);
  EXPECT_EQ(+cross.PermitPendingFrom[0], -1);
  EXPECT_EQ(+cross.PermitActiveUntil[0], At(kMonday, 10, 0));
  EXPECT_EQ(cross.Route[1].PermitActive, 0);
  EXPECT_EQ(+cross.PermitActiveUntil[1], -1);

  Minute(At(kMonday, 10, 0));
  cross = store().GetCrossStatus(0);
  EXPECT_EQ(cross.Route[0].PermitActive, 0);
  EXPECT_EQ(+cross.PermitActiveUntil[0], -1);
}

TEST_F(PermitTest, RequestWindowOfEachDefinition) {
  struct Case {
    const char* what;
    int start, end;
    std::initializer_list<int> days;
    uint8_t nonRepeating;
    int32_t clock;
    bool requested;
    int32_t wantStart, wantEnd;
  };
  // Each case runs on a fresh build with one definition. For the past-midnight case, 1320 to 120
  // on Monday gives 22:00 to Tuesday 02:00, requested at Monday 14:00, exactly eight hours ahead.
  // The Saturday 23:00 clock lies within eight hours of the next Sunday 05:00, yet the table
  // expects no request.
  const Case cases[] = {
      {"eight hours ahead", 360, 600, {1}, 0, At(kSunday, 22, 0), true, At(kMonday, 6, 0), At(kMonday, 10, 0)},
      {"inside the eight hours", 360, 600, {1}, 0, At(kMonday, 3, 0), true, At(kMonday, 6, 0), At(kMonday, 10, 0)},
      {"too early", 360, 600, {1}, 0, At(kSunday, 21, 59), false, 0, 0},
      {"start passed", 360, 600, {1}, 0, At(kMonday, 6, 1), false, 0, 0},
      {"not that day", 360, 600, {2}, 0, At(kSunday, 22, 0), false, 0, 0},
      {"Sunday morning from 00:00", 300, 400, {0}, 0, At(kSunday, 0, 0), true, At(kSunday, 5, 0), At(kSunday, 6, 40)},
      {"Sunday morning not from Saturday night", 300, 400, {0}, 0, At(6 * 86400, 23, 0), false, 0, 0},
      {"past midnight lasts 240 minutes",
       1320,
       120,
       {1},
       0,
       At(kMonday, 14, 0),
       true,
       At(kMonday, 22, 0),
       At(kMonday, 26, 0)},
      {"second week", 360, 600, {1}, 0, At(8 * 86400, 0, 0), true, At(8 * 86400, 6, 0), At(8 * 86400, 10, 0)},
      {"non-repeating in the first week",
       360,
       600,
       {1},
       1,
       At(kSunday, 22, 0),
       true,
       At(kMonday, 6, 0),
       At(kMonday, 10, 0)},
      {"non-repeating after the first week", 360, 600, {1}, 1, At(8 * 86400, 0, 0), false, 0, 0},
  };
  for (const Case& c : cases) {
    Build();
    AddPermit("AA-BB Main", c.start, c.end, c.days, c.nonRepeating);
    // Only scheduling runs, with no processing, so a request that is made stays in the scheduled
    // state the checks read.
    store().SimClock = c.clock;
    engine.ScheduleBlockPermits();
    ASSERT_EQ(UsedSlots(), c.requested ? 1 : 0) << c.what;
    if (!c.requested) continue;
    const PermitStatus status = store().GetPermitStatus(0);
    EXPECT_EQ(+status.State, kPermitScheduled) << c.what;
    EXPECT_EQ(+status.StartTime, c.wantStart) << c.what;
    EXPECT_EQ(+status.EndTime, c.wantEnd) << c.what;
    EXPECT_EQ(+status.NextActionTime, c.wantStart - 60) << c.what;
    // For the Sunday 05:00 case this is 18000 - 28800 = -10800: the window opened before the
    // week's start, so a clock at 0 is already inside it.
    EXPECT_EQ(+status.RequestTime, c.wantStart - 8 * 3600) << c.what;
  }
}

TEST_F(PermitTest, RepeatingRequestsWaitADayAndNonRepeatingOnesNeverRepeat) {
  // Both definitions run from 10:00 to 12:00 every day; the second one is non-repeating.
  const int daily = AddPermit("AA-BB Main", 600, 720, {0, 1, 2, 3, 4, 5, 6});
  AddPermit("AA-BB Main", 600, 720, {0, 1, 2, 3, 4, 5, 6}, 1);
  auto requests = [&](int permit) {
    int n = 0;
    for (int s = 0; s < kMaxPermitStatus; ++s) {
      const PermitStatus status = store().GetPermitStatus(s);
      n += status.InUse != 0 && status.PermitIndex == permit;
    }
    return n;
  };
  // Sunday 02:00 is eight hours before Sunday's 10:00 start, so each definition makes one request.
  store().SimClock = At(kSunday, 2, 0);
  engine.ScheduleBlockPermits();
  ASSERT_EQ(UsedSlots(), 2);
  // Monday's request window opens exactly 24 hours after Sunday's request.
  store().SimClock = At(kMonday, 2, 0);
  // At exactly 24 hours no second request is made yet, because a definition waits more than a day
  // between its requests.
  engine.ScheduleBlockPermits();
  EXPECT_EQ(UsedSlots(), 2);
  store().SimClock = At(kMonday, 2, 1);
  engine.ScheduleBlockPermits();
  // One minute later the daily definition asks for Monday. The non-repeating one makes no second
  // request, so two of the three slots belong to the daily definition.
  EXPECT_EQ(UsedSlots(), 3);
  EXPECT_EQ(requests(daily), 2);
}

TEST_F(PermitTest, NoFreeSlotEndsTheStepUntilOneIsFree) {
  AddPermit("AA-BB Main", 360, 600, {1});
  // Every slot is taken by an active permit of definition 299, whose next action is on day 9, so
  // processing leaves these slots alone while the clock stays in the first days.
  for (int s = 0; s < kMaxPermitStatus; ++s) {
    PermitStatus status{};
    status.InUse = 1;
    status.State = kPermitActive;
    status.PermitIndex = 299;
    status.NextActionTime = At(9 * 86400, 0, 0);
    store().UpdatePermitStatus(s, status);
  }
  // With no free slot, the 22:00 request is not made. Once slot 7 is freed, the next minute makes
  // the request there for definition 0.
  Minute(At(kSunday, 22, 0));
  store().FreePermitStatus(7);
  Minute(At(kSunday, 22, 1));
  const PermitStatus status = store().GetPermitStatus(7);
  EXPECT_EQ(status.InUse, 1);
  EXPECT_EQ(+status.PermitIndex, 0);
  EXPECT_EQ(+status.State, kPermitScheduled);
}

TEST_F(PermitTest, UnansweredRequestComesBackEveryHour) {
  AddPermit("AA-BB Main", 360, 600, {1});
  Minute(At(kMonday, 5, 59));
  std::shared_ptr<PermitRequestForm> form = engine.PermitRequestDialog(0);
  ASSERT_NE(form, nullptr);
  // Showing the window puts the next action an hour after the minute the window was raised.
  form->SetupWindow();
  EXPECT_EQ(+store().GetPermitStatus(0).NextActionTime, At(kMonday, 6, 59));

  // 06:58 is still inside the hour. At 06:59 the same form is shown again, and its next return
  // moves to 07:59.
  Minute(At(kMonday, 6, 58));
  EXPECT_TRUE(dialogs.PermitRequestsShown.empty());
  Minute(At(kMonday, 6, 59));
  EXPECT_EQ(dialogs.PermitRequestsShown, std::vector<int>{0});
  EXPECT_EQ(+store().GetPermitStatus(0).NextActionTime, At(kMonday, 7, 59));
  EXPECT_EQ(engine.PermitRequestDialog(0), form) << "the same request is shown again";

  // " Request Later" closes the window; the next hour opens it again from the same request.
  EXPECT_EQ(form->RequestLater(), PermitRequestForm::Answer::Close);
  EXPECT_EQ(+store().GetPermitStatus(0).StartTime, At(kMonday, 6, 59));  // 05:59 and an hour
  // At 07:59 the closed request is raised once more, the second entry for slot 0, using the form
  // the engine still holds.
  Minute(At(kMonday, 7, 59));
  EXPECT_EQ(dialogs.PermitRequests, (std::vector<int>{0, 0}));
  EXPECT_EQ(engine.PermitRequestDialog(0), form);
  EXPECT_EQ(+store().GetPermitStatus(0).NextActionTime, At(kMonday, 8, 59));
  // Raised by the minute step, the request starts when it is shown again.
  EXPECT_EQ(form->SetupWindow().GrantedFrom, "07:59");
}

TEST_F(PermitTest, RequestOpenedFromTheListKeepsItsStart) {
  AddPermit("AA-BB Main", 360, 600, {1});
  Minute(At(kMonday, 5, 59));
  engine.DeletePermitRequestDialog(0);  // as when the windows are rebuilt
  EXPECT_EQ(dialogs.PermitRequestsClosed, std::vector<int>{0});
  EXPECT_EQ(engine.PermitRequestDialog(0), nullptr);

  store().SimClock = At(kMonday, 6, 10);
  // At 06:10 the request is opened from the list. The engine makes a new form for slot 0, marked
  // as not raised by the timer.
  engine.AuthorizeBlockPermit(0, 0);
  std::shared_ptr<PermitRequestForm> form = engine.PermitRequestDialog(0);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->FromTimer(), 0);
  EXPECT_EQ(dialogs.PermitRequests, (std::vector<int>{0, 0}));
  EXPECT_EQ(+store().GetPermitStatus(0).NextActionTime, At(kMonday, 6, 59)) << "the Authorize button keeps the hour";
  // Opened this way, the request keeps its 06:00 start instead of taking the clock's 06:10;
  // Request Later then moves it an hour, to 07:00.
  EXPECT_EQ(form->SetupWindow().GrantedFrom, "06:00");
  form->RequestLater();
  EXPECT_EQ(form->SetupWindow().GrantedFrom, "07:00");
}

// Windows rebuilt while an answered request is still held (as the list windows' refresh does in a run) let go of
// it: only a request still awaiting its answer comes back an hour later; a granted permit keeps its times.
TEST_F(PermitTest, AnAnsweredRequestLetGoKeepsThePermitsTimes) {
  AddPermit("AA-BB Main", 360, 600, {1});
  Minute(At(kMonday, 5, 59));
  ASSERT_NE(engine.PermitRequestDialog(0), nullptr);
  engine.PermitRequestDialog(0)->SetupWindow();
  ASSERT_EQ(engine.PermitRequestDialog(0)->Authorize("06:00", "10:00"), PermitRequestForm::Answer::Close);
  const PermitStatus granted = store().GetPermitStatus(0);
  ASSERT_EQ(+granted.State, kPermitAuthorized);

  // Letting go of the answered request's window leaves its next action where the grant put it, so
  // the permit goes pending at 06:00 and active at 06:01 as usual.
  engine.DeletePermitRequestDialog(0);
  EXPECT_EQ(+store().GetPermitStatus(0).NextActionTime, +granted.NextActionTime);
  Minute(At(kMonday, 6, 0));
  EXPECT_EQ(+store().GetPermitStatus(0).State, kPermitPending);
  Minute(At(kMonday, 6, 1));
  EXPECT_EQ(+store().GetPermitStatus(0).State, kPermitActive);
}

TEST_F(PermitTest, TurningPermitsOffDropsRequestsButNotGrantedPermits) {
  AddPermit("AA-BB Main", 360, 600, {1});
  // Definition 0 covers Main and definition 1 covers Cross. At 05:59 they take slots 0 and 1, and
  // only slot 1 is granted before permits are turned off.
  AddPermit("AA-BB Cross", 360, 600, {1});
  Minute(At(kMonday, 5, 59));
  ASSERT_EQ(Grant(1, "06:00", "10:00"), PermitRequestForm::Answer::Close);
  OptionData options = store().GetOptionData();
  options.BlockPermitsActive = 0;
  store().UpdateOptionData(options);

  // The granted Cross permit still activates, on B5, B6 and D0's route 1.
  Minute(At(kMonday, 6, 0));
  Minute(At(kMonday, 6, 1));
  EXPECT_EQ(+store().GetPermitStatus(1).State, kPermitActive);
  EXPECT_EQ(store().GetBlockStatus(5).PermitActive, 1);
  EXPECT_EQ(store().GetBlockStatus(6).PermitActive, 1);
  EXPECT_EQ(store().GetCrossStatus(0).Route[1].PermitActive, 1);
  // The unanswered Main request stays held until its hourly return.
  EXPECT_EQ(store().GetPermitStatus(0).InUse, 1);

  // At 06:59 the Main request is dropped instead of raised again; the closings log shows slot 1's
  // window closing before slot 0's.
  Minute(At(kMonday, 6, 59));
  EXPECT_EQ(store().GetPermitStatus(0).InUse, 0);
  EXPECT_EQ(engine.PermitRequestDialog(0), nullptr);
  EXPECT_EQ(dialogs.PermitRequestsClosed, (std::vector<int>{1, 0}));

  // Not even a fresh definition is requested while permits are off.
  store().SimClock = At(kMonday, 22, 0);
  AddPermit("AA-BB Main", 360, 600, {2});
  engine.ScheduleBlockPermits();
  // The one slot still in use is the active Cross permit.
  EXPECT_EQ(UsedSlots(), 1);
}

TEST_F(PermitTest, PartGrantIsAskedForAgainAndANearlyWholeOneIsNot) {
  struct Case {
    const char* to;
    bool again;
  };
  // A 240-minute request is granted to 08:00, 09:45, 09:44 or 06:00. The 225 minutes to 09:45, 15
  // short, count as whole, while the 224 minutes to 09:44 are asked for again.
  const Case cases[] = {{"08:00", true}, {"09:45", false}, {"09:44", true}, {"06:00", true}};
  for (const Case& c : cases) {
    Build();
    AddPermit("AA-BB Main", 360, 600, {1});
    Minute(At(kMonday, 5, 59));
    ASSERT_EQ(Grant(0, "06:00", c.to), PermitRequestForm::Answer::Close) << c.to;
    const int32_t granted = store().GetPermitStatus(0).MinutesGranted;
    Minute(At(kMonday, 6, 0));
    Minute(At(kMonday, 6, 1));
    // The release step runs at the grant's end, or at 06:02 when that end is earlier, so it always
    // comes after the 06:01 minute.
    const int32_t released = std::max(+store().GetPermitStatus(0).EndTime, At(kMonday, 6, 2));
    Minute(released);
    const PermitStatus status = store().GetPermitStatus(0);
    if (!c.again) {
      EXPECT_EQ(status.InUse, 0) << c.to;
      continue;
    }
    EXPECT_EQ(+status.State, kPermitAwaiting) << c.to;
    // The rest is asked for 15 minutes (900 s) after the release. For the 08:00 grant, with 120
    // minutes granted, the new request runs from 08:15 for 120 minutes, to 10:15.
    EXPECT_EQ(+status.StartTime, released + 900) << c.to;
    EXPECT_EQ(+status.EndTime, released + 900 + (240 - granted) * 60) << c.to;
    EXPECT_EQ(+status.NextActionTime, released + 900) << c.to;

    // The repeated request asks for the rest; more than that needs consent.
    Minute(released + 900);
    std::shared_ptr<PermitRequestForm> form = engine.PermitRequestDialog(0);
    ASSERT_NE(form, nullptr) << c.to;
    EXPECT_EQ(form->SetupWindow().GrantedTo, PermitClockText(released + 900 + (240 - granted) * 60)) << c.to;
    messages.Calls.clear();
    // The consent question is answered No, so granting one minute more than the rest keeps the
    // window open on its granted-from time.
    messages.ScriptAnswers({MessageResult::No});
    const std::string from = PermitClockText(released + 900);
    EXPECT_EQ(form->Authorize(from, PermitClockText(released + 900 + (241 - granted) * 60)),
              PermitRequestForm::Answer::StayOnGrantedFrom)
        << c.to;
    ASSERT_EQ(messages.Calls.size(), 1u) << c.to;
    EXPECT_EQ(messages.Calls[0].Text, "You are granting more time than requested.  Do you want to continue?");
    // Granting exactly the rest closes the window and asks nothing more.
    EXPECT_EQ(form->Authorize(from, PermitClockText(released + 900 + (240 - granted) * 60)),
              PermitRequestForm::Answer::Close)
        << c.to;
    EXPECT_EQ(messages.Calls.size(), 1u) << c.to;
  }
}

//   |B0 ==== B1 ==== D0 ==== B2 ==== B3 ==== B4 ==== SW0     a route cleared into B0 or B4
TEST_F(PermitTest, RouteClearedIntoTheLimitsPostponesActivation) {
  struct Case {
    int block;
    int16_t code;
    bool postpones;
  };
  // Occupancy code 1 in B0 and code 2 in B4 postpone activation. The opposite codes in those
  // blocks, and code 1 in B2 inside the limits, do not.
  const Case cases[] = {{0, 1, true}, {4, 2, true}, {0, 2, false}, {4, 1, false}, {2, 1, false}};
  for (const Case& c : cases) {
    Build();
    AddPermit("AA-BB Main", 360, 600, {1});
    Minute(At(kMonday, 5, 59));
    ASSERT_EQ(Grant(0, "06:00", "10:00"), PermitRequestForm::Answer::Close);
    Minute(At(kMonday, 6, 0));
    BlockStatus block = store().GetBlockStatus(c.block);
    block.Occupancy = c.code;
    store().UpdateBlockStatus(c.block, block, 0, 1);

    // Each blocked activation attempt moves the start, the end and the next action 300 s (five
    // minutes) on. Only the blocked block's pending time moves with them; B2 keeps 06:00 and stays
    // inactive.
    Minute(At(kMonday, 6, 1));
    if (!c.postpones) {
      EXPECT_EQ(+store().GetPermitStatus(0).State, kPermitActive) << c.block << " " << c.code;
      continue;
    }
    for (int round = 1; round <= 2; ++round) {
      const PermitStatus status = store().GetPermitStatus(0);
      const int32_t moved = 300 * round;
      EXPECT_EQ(+status.State, kPermitPending) << round;
      EXPECT_EQ(+status.StartTime, At(kMonday, 6, 0) + moved) << round;
      EXPECT_EQ(+status.EndTime, At(kMonday, 10, 0) + moved) << round;
      EXPECT_EQ(+status.NextActionTime, At(kMonday, 6, 0) + moved) << round;
      EXPECT_EQ(+store().GetBlockStatus(c.block).PermitPendingFrom, At(kMonday, 6, 0) + moved) << round;
      EXPECT_EQ(+store().GetBlockStatus(2).PermitPendingFrom, At(kMonday, 6, 0)) << round;
      EXPECT_EQ(store().GetBlockStatus(2).PermitActive, 0) << round;
      // The minute before the new action time changes nothing.
      Minute(status.NextActionTime - 60);
      EXPECT_EQ(+store().GetPermitStatus(0).StartTime, +status.StartTime) << round;
      Minute(status.NextActionTime);
    }
    block = store().GetBlockStatus(c.block);
    block.Occupancy = 0;
    store().UpdateBlockStatus(c.block, block, 0, 1);
    // After the two checked rounds, the attempt at 06:10 has moved the start to 06:15. With the
    // route gone, the step at 06:16, past that action time, activates the permit with its end kept
    // 240 minutes on, at 10:15.
    Minute(At(kMonday, 6, 16));
    const PermitStatus status = store().GetPermitStatus(0);
    EXPECT_EQ(+status.State, kPermitActive);
    EXPECT_EQ(+status.EndTime, At(kMonday, 10, 15));
    EXPECT_EQ(+store().GetBlockStatus(2).PermitActiveUntil, At(kMonday, 10, 15));
    EXPECT_NE(LastAlert().find("to start at 06:15 and end at 10:15."), std::string::npos) << LastAlert();
  }
}

// Routes into the track are refused while the permit is active.
//
//   West =S1> B0 =S2> B1 ==== D0 ==== ...
TEST_F(PermitTest, RouteIntoAnActivePermitIsRefused) {
  int signal = -1;
  // A West block of another track is linked to the left of B0. S1 is placed at West's right end,
  // facing B0, and S2 at B0's right end.
  Build([&](territory::TerritoryBuilder& t) {
    const int west =
        t.Block({.Name = "West", .From = {0, 4}, .To = {1, 4}, .Station1 = "CC", .Station2 = "DD", .Track = "West"});
    t.Link(west, 0);
    signal = t.Signal(west, territory::End::Right, "S1");
    t.Signal(0, territory::End::Right, "S2");
  });
  OptionData options = store().GetOptionData();
  // Help messages are turned on here, and the refusal below is checked through the message it
  // shows.
  options.HelpMessagesOn = 1;
  store().UpdateOptionData(options);
  const PermitLimits limits = engine.FindPermitRoute("AA-BB Main");
  EXPECT_EQ(limits.LeftBlock, 0) << "the signal at West faces the walk";
  EXPECT_EQ(limits.RightBlock, 4) << "past S2 the same track goes on";

  AddPermit("AA-BB Main", 360, 600, {1});
  Minute(At(kMonday, 5, 59));
  ASSERT_EQ(Grant(0, "06:00", "10:00"), PermitRequestForm::Answer::Close);
  Minute(At(kMonday, 6, 0));
  Minute(At(kMonday, 6, 1));
  ASSERT_EQ(store().GetBlockStatus(0).PermitActive, 1);

  messages.Calls.clear();
  // While the permit is active, clearing S1 into B0 returns 0 and shows one message; after the
  // 10:00 release the same request returns 1 and shows no message.
  EXPECT_EQ(engine.ClearSignal(territory::SignalDevice(signal), 0, kScreenRequest), 0);
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_EQ(messages.Calls[0].Text, "Route will not clear because the next block has an active Block Permit.");

  Minute(At(kMonday, 10, 0));
  messages.Calls.clear();
  EXPECT_EQ(engine.ClearSignal(territory::SignalDevice(signal), 0, kScreenRequest), 1);
  EXPECT_TRUE(messages.Calls.empty());
}

// Two permits over one track: the one that ends first leaves the blocks out of service.
TEST_F(PermitTest, OverlappingPermitsKeepTheBlocksUntilTheLaterEnd) {
  AddPermit("AA-BB Main", 360, 600, {1});
  // Definition 1 covers 07:00 to 08:00, inside definition 0's 06:00 to 10:00. Both are requested
  // at 05:59, and slot 1's window comes up at 06:59.
  AddPermit("AA-BB Main", 420, 480, {1});
  Minute(At(kMonday, 5, 59));
  ASSERT_EQ(Grant(0, "06:00", "10:00"), PermitRequestForm::Answer::Close);
  Minute(At(kMonday, 6, 0));
  Minute(At(kMonday, 6, 1));
  Minute(At(kMonday, 6, 59));
  ASSERT_EQ(Grant(1, "07:00", "08:00"), PermitRequestForm::Answer::Close);
  Minute(At(kMonday, 7, 0));
  EXPECT_EQ(store().GetBlockStatus(2).PermitPending, 1) << "pending under the active permit";
  EXPECT_EQ(+store().GetBlockStatus(2).PermitPendingFrom, -1) << "an active block keeps no pending time";
  Minute(At(kMonday, 7, 1));
  EXPECT_EQ(+store().GetPermitStatus(1).State, kPermitActive);
  // The later permit does not shorten the hold, so B2 keeps the 10:00 end.
  EXPECT_EQ(+store().GetBlockStatus(2).PermitActiveUntil, At(kMonday, 10, 0));

  // When the shorter permit ends at 08:00 its slot is freed, but B2 stays active until 10:00.
  Minute(At(kMonday, 8, 0));
  EXPECT_EQ(store().GetPermitStatus(1).InUse, 0);
  EXPECT_EQ(store().GetBlockStatus(2).PermitActive, 1);
  EXPECT_EQ(+store().GetBlockStatus(2).PermitActiveUntil, At(kMonday, 10, 0));
  Minute(At(kMonday, 10, 0));
  EXPECT_EQ(store().GetBlockStatus(2).PermitActive, 0);
}

TEST_F(PermitTest, PermitOnAnUnknownTrackTouchesNothingButRunsItsCourse) {
  AddPermit("ZZ-YY Nowhere", 360, 600, {1});
  Minute(At(kMonday, 5, 59));
  ASSERT_EQ(Grant(0, "06:00", "10:00"), PermitRequestForm::Answer::Close);
  // The counts are taken after the grant, so only the activation and release steps are checked for
  // block or crossing records and for redrawing.
  const size_t recorded = playback.Calls.size();
  const size_t invalidated = shell.Invalidated.size();
  Minute(At(kMonday, 6, 0));
  Minute(At(kMonday, 6, 1));
  EXPECT_EQ(+store().GetPermitStatus(0).State, kPermitActive);
  Minute(At(kMonday, 10, 0));
  EXPECT_EQ(UsedSlots(), 0);
  for (size_t i = recorded; i < playback.Calls.size(); ++i) {
    EXPECT_NE(playback.Calls[i].Kind, PlaybackKind::BlockStatus);
    EXPECT_NE(playback.Calls[i].Kind, PlaybackKind::CrossStatus);
  }
  EXPECT_EQ(shell.Invalidated.size(), invalidated);
}

//   |B0 ==== B1 ==== D0 ==== B2 ==== B3 ==== B4 ==== SW0     with signals and other track names per case
TEST_F(PermitTest, PermitLimits) {
  using territory::End;
  using territory::TerritoryBuilder;
  struct Case {
    const char* what;
    std::function<void(TerritoryBuilder&)> arrange;
    const char* track;
    PermitLimits want;
  };
  // Each expected value gives the left block, left direction, right block and right direction in
  // that order; -1 blocks mean no block of the track was found.
  const Case cases[] = {
      {"territory end to the switch", {}, "AA-BB Main", {0, 0, 4, 1}},
      {"stops before a block with a signal facing the walk",
       [](TerritoryBuilder& t) { t.Signal(3, End::Left, "S3"); },
       "AA-BB Main",
       {0, 0, 2, 1}},
      {"a signal in the start block does not stop it",
       [](TerritoryBuilder& t) { t.Signal(0, End::Right, "S0"); },
       "AA-BB Main",
       {0, 0, 4, 1}},
      {"past a signal only the same track",
       [this](TerritoryBuilder& t) {
         // S2 sits at B2's right end. Past it only Main counts, so the renamed B4 stops the walk
         // at B3.
         t.Signal(2, End::Right, "S2");
         Rename(4, "Other");
       },
       "AA-BB Main",
       {0, 0, 3, 1}},
      {"before a signal other tracks belong too",
       [this](TerritoryBuilder&) { Rename(0, "Other"); },
       "AA-BB Main",
       {0, 0, 4, 1}},
      {"from the first block of the track outward",
       [this](TerritoryBuilder& t) {
         // Unlike the case before, the signal at B2's left end keeps the renamed B0 and B1 out, so
         // the left limit is B2, the first Main block.
         Rename(0, "Other");
         Rename(1, "Other");
         t.Signal(2, End::Left, "S2");
       },
       "AA-BB Main",
       {2, 0, 4, 1}},
      {"over the diamond", {}, "AA-BB Cross", {6, 0, 5, 1}},
      {"unknown track", {}, "AA-BB Nowhere", {-1, 0, -1, 1}},
      {"names are case-sensitive", {}, "AA-BB main", {-1, 0, -1, 1}},
  };
  for (const Case& c : cases) {
    // Each case builds afresh and runs its arrange step before the territory is finished; Build
    // skips an empty arrange.
    Build(c.arrange);
    const PermitLimits got = engine.FindPermitRoute(c.track);
    EXPECT_EQ(got.LeftBlock, c.want.LeftBlock) << c.what;
    EXPECT_EQ(got.LeftDirection, c.want.LeftDirection) << c.what;
    EXPECT_EQ(got.RightBlock, c.want.RightBlock) << c.what;
    EXPECT_EQ(got.RightDirection, c.want.RightDirection) << c.what;
  }
}

}  // namespace
