#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStyleHints>
#include <algorithm>
#include <memory>

#include "platform/bar_fields.h"
#include "platform/command_registry.h"
#include "platform/file_dialogs.h"
#include "platform/post_message.h"
#include "platform/program_texts.h"
#include "platform/second_clicks.h"
#include "platform/window_timers.h"
#include "shell/message_box.h"
#include "store/whole_file/path_field.h"
#include "tests/shell/gui_app.h"

namespace {

class PlatformTest : public ::testing::Test {
 protected:
  PlatformTest() { EnsureQApplication(); }
};

TEST(FileFilterTest, PairsBecomeQtFilters) {
  EXPECT_EQ(ToQtFilter("Track Territory Files (*.trk)|*.trk"), "Track Territory Files (*.trk)");
  EXPECT_EQ(ToQtFilter("Playback Files (*.ply)|*.ply|All Files (*.*)|*.*|"), "Playback Files (*.ply);;All Files (*.*)");
  // The pattern of the pair is what counts, whatever the description's brackets say.
  EXPECT_EQ(ToQtFilter("Saved Simulations|*.ssm;*.sim"), "Saved Simulations (*.ssm *.sim)");
  EXPECT_EQ(ToQtFilter(""), "");
}

TEST(MessageBarFontTest, NarrowScreensGetTheSmallFont) {
  EXPECT_EQ(MessageBarPointSize(640), 8);
  EXPECT_EQ(MessageBarPointSize(800), 8);
  EXPECT_EQ(MessageBarPointSize(801), 10);
}

TEST_F(PlatformTest, CommandsWithoutHandlerAreGreyedAndDoNothing) {
  CommandRegistry commands;
  QAction* action = commands.Action(42, "Item");
  EXPECT_EQ(action->objectName(), "42");
  EXPECT_FALSE(action->isEnabled());
  EXPECT_FALSE(commands.Dispatch(42));

  int runs = 0;
  bool allowed = false;
  commands.SetHandler(42, [&] { ++runs; });
  commands.SetEnabler(42, [&] { return allowed; });
  commands.UpdateEnabled();
  EXPECT_FALSE(action->isEnabled());
  action->trigger();
  EXPECT_EQ(runs, 0);

  allowed = true;
  commands.UpdateEnabled();
  EXPECT_TRUE(action->isEnabled());
  action->trigger();
  EXPECT_TRUE(commands.Dispatch(42));
  EXPECT_EQ(runs, 2);
}

TEST_F(PlatformTest, ChoosingAnItemDoesNotFlipItsMarkByItself) {
  CommandRegistry commands;
  QAction* action = commands.Action(7, "Toggle");
  bool option = false;
  commands.SetHandler(7, [&] { option = !option; });
  commands.Check(7, true);
  action->trigger();  // Qt would uncheck a checkable action here
  EXPECT_TRUE(option);
  EXPECT_TRUE(action->isChecked());
  EXPECT_TRUE(commands.IsChecked(7));

  commands.SetHandler(7, [&] { commands.Check(7, !commands.IsChecked(7)); });
  action->trigger();
  EXPECT_FALSE(action->isChecked());
}

TEST_F(PlatformTest, DroppedActionsLeaveTheirMenuButKeepTheHandler) {
  CommandRegistry commands;
  QMenu menu;
  int runs = 0;
  commands.SetHandler(2000, [&] { ++runs; });
  menu.addAction(commands.Action(2000, "old.trk"));
  commands.DropActions(2000);
  EXPECT_TRUE(menu.actions().isEmpty());
  menu.addAction(commands.Action(2000, "new.trk"));
  EXPECT_EQ(menu.actions().front()->text(), "new.trk");
  menu.actions().front()->trigger();
  EXPECT_EQ(runs, 1);
}

TEST_F(PlatformTest, WindowTimersFireByNumberUntilKilled) {
  WindowTimers timers;
  std::vector<int> fired;
  timers.SetHandler([&](int id) { fired.push_back(id); });
  const auto times = [&](int id) { return std::count(fired.begin(), fired.end(), id); };
  // Runs the event loop until timer `id` has fired that many times more: each wait ends on an expiry.
  const auto waitFor = [&](int id, long more) {
    const long until = times(id) + more;
    while (times(id) < until) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  };
  constexpr int kDay = 24 * 3600 * 1000;
  timers.Set(1, 5);
  timers.Set(2, kDay);
  EXPECT_EQ(timers.Interval(2), kDay);
  waitFor(1, 2);  // timer 1 repeats
  EXPECT_EQ(times(2), 0);

  timers.Kill(1);
  timers.Kill(3);  // never set: nothing happens
  EXPECT_FALSE(timers.IsActive(1));
  EXPECT_EQ(timers.Interval(1), -1);
  // Timer 3 of timer 1's period fires twice; timer 1, were it still running, would have fired between.
  const auto before = times(1);
  timers.Set(3, 5);
  waitFor(3, 2);
  EXPECT_EQ(times(1), before);
}

TEST_F(PlatformTest, PostedMessagesRunLaterAndNotForAGoneReceiver) {
  QObject receiver;
  int runs = 0;
  PostMessage(&receiver, [&] { ++runs; });
  EXPECT_EQ(runs, 0);
  QApplication::processEvents();
  EXPECT_EQ(runs, 1);

  auto* gone = new QObject;
  PostMessage(gone, [&] { ++runs; });
  delete gone;
  QApplication::processEvents();
  EXPECT_EQ(runs, 1);
}

TEST_F(PlatformTest, MessageBoxCarriesCaptionIconAndReturnsTheAnswer) {
  QtMessageService messages;
  QString caption, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  WhenModalOpens([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    caption = box->windowTitle();
    text = box->text();
    icon = box->icon();
    box->button(QMessageBox::No)->click();
  });
  EXPECT_EQ(messages.ShowMessage("Leave?", "Corvane Version 3.5", MessageIcon::Question, MessageButtons::YesNo),
            MessageResult::No);
  EXPECT_EQ(caption, "Corvane Version 3.5");
  EXPECT_EQ(text, "Leave?");
  EXPECT_EQ(icon, QMessageBox::Question);

  WhenModalOpens([](QWidget* modal) { qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Cancel)->click(); });
  EXPECT_EQ(messages.ShowMessage("x", "c", MessageIcon::Error, MessageButtons::OkCancel), MessageResult::Cancel);
}

// The box reads a message as the windows read the records' texts, a byte a character of the Western code
// page, so that a name reads in it as in every list; a message marked as UTF-8 (a path, or a character the
// records cannot hold) reads as UTF-8.
TEST_F(PlatformTest, MessageBoxReadsRecordTextsAndMarkedUtf8) {
  QtMessageService messages;
  const struct {
    std::string Text;
    QString Shown;
  } cases[] = {
      {"Train \"Z\xFCrich \x80\x93\" is stopped.", QString::fromUtf8("Train \"Zürich €“\" is stopped.")},
      {"\xEF\xBB\xBF"
       "Created new track file called \"/home/j\xC3\xBCrgen/a.trk\".",
       QString::fromUtf8("Created new track file called \"/home/jürgen/a.trk\".")},
      {"Z\xC3\xBCrich", QString::fromUtf8("ZÃ¼rich")},  // a name whose bytes happen to be UTF-8 reads as in the lists
  };
  for (const auto& c : cases) {
    QString text;
    WhenModalOpens([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      text = box->text();
      box->button(QMessageBox::Ok)->click();
    });
    messages.ShowMessage(c.Text, "Corvane Version 3.5", MessageIcon::Error, MessageButtons::Ok);
    EXPECT_EQ(text, c.Shown) << c.Text;
  }
}

// A store message that names a record beside a path beyond ASCII writes the record in UTF-8 itself: each
// byte must come out as the character the windows read it as.
TEST_F(PlatformTest, ARecordTextInAMarkedMessageReadsAsInTheWindows) {
  for (int byte = 1; byte < 0x100; ++byte) {
    const std::string record(1, static_cast<char>(byte));
    EXPECT_EQ(MessageText(path_field::PathMessage("/Z\xC3\xBCrich " + path_field::RecordTextUtf8(record))),
              QString::fromUtf8("/Zürich ") + RecordText(record))
        << byte;
  }
}

// A press on the area that makes a double-click with the press just before, in another window or on the
// area, is a second click, ignored; any other press is the area's.
TEST_F(PlatformTest, APressIsTheAreasUnlessItIsTheSecondClickOfADoubleClick) {
  QWidget other, area;
  const QStyleHints* hints = QGuiApplication::styleHints();
  const quint64 interval = static_cast<quint64>(hints->mouseDoubleClickInterval());
  const QPoint far(hints->mouseDoubleClickDistance() + 20, 0);
  const auto press = [](QWidget* to, quint64 time, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    auto event = std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, QPointF(at), QPointF(at), button, button,
                                               Qt::NoModifier);
    event->setTimestamp(time);
    if (to) QCoreApplication::sendEvent(to, event.get());
    return event;
  };
  const QPoint at(300, 200);
  const struct {
    const char* Name;
    QWidget* First;  // where the press before went; null: on the area
    quint64 After;   // the press on the area, so many milliseconds later
    QPoint Offset;
    Qt::MouseButton Button;
    bool PointerMoved;  // by the program, between the two
    bool Ignored;
  } cases[] = {
      {"the second click at once, where the first was", &other, 100, {}, Qt::LeftButton, false, true},
      {"the second click late in the double-click time", &other, interval - 1, {}, Qt::LeftButton, false, true},
      {"a click after the double-click time", &other, interval, {}, Qt::LeftButton, false, false},
      {"a click at once, far from the first", &other, 100, far, Qt::LeftButton, false, false},
      {"the second click after the program moved the pointer away", &other, 100, far, Qt::LeftButton, true, true},
      {"a click of the other button", &other, 100, {}, Qt::RightButton, true, false},
      {"the first press itself, replayed as a pop-up closes", &other, 0, {}, Qt::LeftButton, false, false},
      {"a double-click on the area", nullptr, 100, {}, Qt::LeftButton, false, true},
      {"a click on the area far from the one before", nullptr, 100, far, Qt::LeftButton, false, false},
  };
  quint64 time = 10000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    SecondClickGuard guard(&area, nullptr);
    time += 10000;
    if (c.First)
      press(c.First, time, at);
    else
      EXPECT_FALSE(guard.IsSecondClick(*press(nullptr, time, at)));
    if (c.PointerMoved) guard.NotePointerMoved();
    EXPECT_EQ(guard.IsSecondClick(*press(nullptr, time + c.After, at + c.Offset, c.Button)), c.Ignored);
  }
  // A triple click begun elsewhere is ignored whole.
  SecondClickGuard guard(&area, nullptr);
  time += 10000;
  press(&other, time, at);
  guard.NotePointerMoved();
  EXPECT_TRUE(guard.IsSecondClick(*press(nullptr, time + 150, at + far)));
  EXPECT_TRUE(guard.IsSecondClick(*press(nullptr, time + 300, at + far)));
  EXPECT_FALSE(guard.IsSecondClick(*press(nullptr, time + 300 + interval + 1, at + far)));
}

}  // namespace
