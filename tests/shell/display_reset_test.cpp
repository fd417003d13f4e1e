// Restart and Change Territory leave nothing of the run before in the layout window: no selected train
// (the engine would follow the train that takes its slot next and move the pointer onto it), no highlight
// frame, no described device and no line in the message field.
#include <gtest/gtest.h>

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QMouseEvent>
#include <memory>
#include <optional>
#include <utility>

#include "dialogs/run_dialogs.h"
#include "platform/bar_fields.h"
#include "platform/controls.h"
#include "resources/resource_ids.h"
#include "resources/run_control_ids.h"
#include "shell/corvane3_app.h"
#include "shell/corvane3_dec.h"
#include "shell/corvane3_window.h"
#include "shell/globals.h"
#include "shell/layout_hover.h"
#include "store/corvane3_data.h"
#include "store/fixed_text.h"
#include "store/track_file.h"
#include "store/train_codes.h"
#include "tests/shell/gui_app.h"
#include "tests/support/fake_services.h"
#include "tests/support/short_temp_dir.h"
#include "tools/territory/demo_territory.h"
#include "tools/territory/territory_builder.h"

namespace {

class DisplayResetTest : public ::testing::Test {
 protected:
  DisplayResetTest() {
    previousFolder_ = QDir::currentPath();
    QDir::setCurrent(folder_.path());  // a file dialog's stray default save stays in the test's folder
    Corvane3Data writer;
    territory::BuildDemonstrationTerritory(writer);
    // Without comments: their file's path has a short field of its own, which a long TMPDIR would overfill.
    TerritoryData territory = writer.GetTerritoryData();
    SetFieldText(territory.CommentsFile, "");
    writer.UpdateTerritoryData(territory);
    EXPECT_EQ(TrackFile(writer).Write(folder_.filePath("default.trk").toStdString(), 0), 0);
    app_ = StartShownProgram(folder_, &messages);
    store().FirstRunHints = 0;
    messages.Calls.clear();
  }
  ~DisplayResetTest() override {
    app_.reset();
    QDir::setCurrent(previousFolder_);
  }

  Corvane3Data& store() { return *TheStore; }
  TCorvane3Window& layout() { return *app_->LayoutWindow(); }
  bool Run(int id) { return TheMainFrame->Commands().Dispatch(id); }

  // Start on the first start time; the second Start sets the clock going.
  void StartRun() {
    OnModal<TSelectStart>([](TSelectStart* dialog) {
      QListWidget* list = FindControl<QListWidget>(dialog, res::IDC_SELECT_START_LIST);
      const QPoint at = list->visualItemRect(list->item(0)).center();
      ClickWidget(list->viewport(), Qt::LeftButton, at);
    });
    ASSERT_TRUE(Run(res::CM_START));
    ASSERT_TRUE(Run(res::CM_START));
    ASSERT_EQ(store().Run.SimStopped, 0);
  }
  // The cell the engine follows a train on: its head block's label cell on its side.
  std::optional<std::pair<int, int>> FollowedCell(int slot) {
    const TrainStatus train = store().GetTrainStatus(slot);
    if (train.InUse != 1 || train.Speed == 0 || train.HeadBlock < 0 || train.State == TrainState::Gone ||
        train.State == TrainState::Scheduled || train.State == TrainState::Leaving)
      return std::nullopt;
    const BlockStatus head = store().GetBlockStatus(train.HeadBlock);
    // The packed record's fields are read by value.
    const int column = train.HeadDirection == 1 ? +head.RightLabelX : +head.LeftLabelX;
    const int row = train.HeadDirection == 1 ? +head.RightLabelY : +head.LeftLabelY;
    return std::pair<int, int>{column, row};
  }
  // Ticks until `slot` (or, with -1, any train) runs; the slot, or -1 when none ran in a simulated day.
  int TickUntilRunning(int slot) {
    for (int tick = 0; tick < 8640; ++tick) {
      layout().EvTimer(res::TIMER_TICK);
      for (int s = 0; s < kMaxTrainStatus; ++s)
        if ((slot == -1 || s == slot) && FollowedCell(s)) return s;
    }
    return -1;
  }
  // A pointer move over the layout that leaves the screen's pointer where it is.
  void PointAt(int column, int row) {
    const layout::Point p = layout().CurrentView().CursorOnCell(column, row);
    QMouseEvent move(QEvent::MouseMove, QPointF(p.X, p.Y), layout().viewport()->mapToGlobal(QPointF(p.X, p.Y)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(layout().viewport(), &move);
  }
  // The first switch in use, or kMaxSwitches.
  int FirstSwitch() {
    int sw = 0;
    while (sw < kMaxSwitches && store().GetSwitchData(sw).InUse == 0) ++sw;
    return sw;
  }

  // Points at a switch's cell: the layout highlights it.
  void PointAtSwitch(int sw) {
    const SwitchData data = store().GetSwitchData(sw);
    PointAt(data.CellX, data.CellY);
    ASSERT_EQ(store().Run.HighlightedDevice, 2000 + sw);
  }

  void ExpectNothingOfTheRunBefore(const char* after) {
    EXPECT_EQ(store().Run.SelectedTrain, -1) << after;
    EXPECT_EQ(store().Run.HighlightedDevice, -1) << after;
    EXPECT_EQ(layout().HighlightColumn, -1) << after;
    EXPECT_EQ(layout().DescribedDevice, -1) << after;
    EXPECT_EQ(MessageField->text().toStdString(), "") << after;
  }

  ShortTempDir folder_;  // short: the track file's path goes into a fixed-length field
  QString previousFolder_;
  FakeMessageService messages;
  std::unique_ptr<TCorvane3App> app_;
};

TEST_F(DisplayResetTest, RestartForgetsTheFollowedTrainAndTheNextRunMovesNoPointer) {
  StartRun();
  const int slot = TickUntilRunning(-1);
  ASSERT_GE(slot, 0);
  const auto [column, row] = *FollowedCell(slot);
  PointAt(column, row);
  ASSERT_EQ(store().Run.SelectedTrain, slot);
  ASSERT_NE(store().Run.HighlightedDevice, -1);
  ASSERT_NE(MessageField->text(), "");
  // The screen's pointer rests outside the program, where no move it makes can reach the layout.
  const QPoint away = TheMainFrame->frameGeometry().bottomRight() + QPoint(40, 40);
  QCursor::setPos(away);
  QCoreApplication::processEvents();
  ASSERT_EQ(QCursor::pos(), away);

  messages.ScriptAnswers({MessageResult::Yes});
  ASSERT_TRUE(Run(res::CM_RESTART_SIMULATION));
  ExpectNothingOfTheRunBefore("Restart");

  StartRun();
  ASSERT_EQ(TickUntilRunning(slot), slot) << "the slot is taken by a train of the new run";
  for (int tick = 0; tick < 3; ++tick) layout().EvTimer(res::TIMER_TICK);
  QCoreApplication::processEvents();
  EXPECT_EQ(QCursor::pos(), away);
  EXPECT_EQ(store().Run.SelectedTrain, -1);
}

TEST_F(DisplayResetTest, ChangeTerritoryDropsTheHighlightAndTheDescription) {
  const int sw = FirstSwitch();
  ASSERT_LT(sw, kMaxSwitches);
  PointAtSwitch(sw);
  ASSERT_EQ(MessageField->text().toStdString(), hover::DescribeSwitch(store(), sw));

  // Another territory: one block, far from where the switch was.
  Corvane3Data writer;
  territory::TerritoryBuilder other(writer);
  other.Block({.Name = "B0", .From = {100, 100}, .To = {120, 100}});
  other.StartTime(300, {});
  other.Finish();
  const QString track = folder_.filePath("other.trk");
  ASSERT_EQ(TrackFile(writer).Write(track.toStdString(), 0), 0);
  OnModal<QFileDialog>([track](QFileDialog* dialog) { AnswerFileDialog(dialog, track); });
  ASSERT_TRUE(Run(res::CM_CHANGE_TERRITORY));
  ASSERT_EQ(store().GetSwitchData(sw).InUse, 0) << "the other territory is loaded";
  ExpectNothingOfTheRunBefore("Change Territory");
}

// A file that fails to load leaves the store empty, and Cancel in the file dialog that asks again ends the
// command there, with no territory reset: the layout marks nothing of the territory before either.
TEST_F(DisplayResetTest, ChangeTerritoryToAFileThatFailsThenCancelDropsTheHighlightAndTheDescription) {
  const int sw = FirstSwitch();
  ASSERT_LT(sw, kMaxSwitches);
  PointAtSwitch(sw);
  ASSERT_EQ(layout().DescribedDevice, 2000 + sw);

  const QString broken = folder_.filePath("broken.trk");
  {
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a track file");
  }
  int asked = 0;
  OnModal<QFileDialog>([&asked, broken](QFileDialog* dialog) {
    ++asked;
    OnModal<QFileDialog>([&asked](QFileDialog* again) {
      ++asked;
      again->reject();
    });
    AnswerFileDialog(dialog, broken);
  });
  ASSERT_TRUE(Run(res::CM_CHANGE_TERRITORY));
  ASSERT_EQ(asked, 2);
  ASSERT_EQ(store().GetSwitchData(sw).InUse, 0) << "the failed load emptied the store";
  ExpectNothingOfTheRunBefore("a failed Change Territory");
  EXPECT_EQ(store().Run.SelectedDevice, -1);
}

// A saved run opened again (as Restart does when the last file was a saved run) follows no train either.
TEST_F(DisplayResetTest, OpeningASavedRunForgetsTheFollowedTrain) {
  StartRun();
  const int slot = TickUntilRunning(-1);
  ASSERT_GE(slot, 0);
  const QString saved = folder_.filePath("run.ssm");
  OnModal<QFileDialog>([saved](QFileDialog* dialog) { AnswerFileDialog(dialog, saved); });
  ASSERT_TRUE(Run(res::CM_SAVE_SIMULATION_AS));
  const auto [column, row] = *FollowedCell(slot);
  PointAt(column, row);
  ASSERT_EQ(store().Run.SelectedTrain, slot);

  OnModal<QFileDialog>([saved](QFileDialog* dialog) { AnswerFileDialog(dialog, saved); });
  ASSERT_TRUE(Run(res::CM_OPEN_SAVED_SIMULATION));
  EXPECT_EQ(store().Run.SelectedTrain, -1);
  EXPECT_EQ(store().Run.HighlightedDevice, -1);
  EXPECT_EQ(MessageField->text().toStdString(), "");
}

}  // namespace
