// Every window and dialog the main menu opens, chosen through its menu item:
// its caption, and for the single windows one window only, brought forward
// when chosen again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMenuBar>
#include <QTemporaryDir>
#include <memory>

#include "resources/resource_ids.h"
#include "shell/corvane3_app.h"
#include "shell/corvane3_dec.h"
#include "shell/globals.h"
#include "store/corvane3_data.h"
#include "tests/shell/gui_app.h"
#include "tests/support/fake_services.h"
#include "tests/support/short_temp_dir.h"

namespace {

// Each test starts the shown program in its own temporary folder, with a fake message service
// whose recorded Calls show every box the program raised.
class MainMenuWindowsTest : public ::testing::Test {
 protected:
  MainMenuWindowsTest() { app_ = StartShownProgram(folder_, &messages); }
  // The menu bar's item for the command, chosen as the user would.
  void Choose(int id) {
    // Enabled states are refreshed first so that the isEnabled assertion below judges the command
    // as it stands now, not as the last update left it.
    TheMainFrame->Commands().UpdateEnabled();
    for (QAction* entry : TheMainFrame->menuBar()->actions()) {
      // A top-level action with no submenu is searched as an item itself, so a command placed
      // straight on the bar is found as well as one inside a menu.
      QList<QAction*> items = entry->menu() ? entry->menu()->actions() : QList<QAction*>{entry};
      for (QAction* item : items) {
        // Items are matched by object name, which holds the command id as decimal text: an id of
        // 57 matches only an item named "57".
        if (item->objectName() != QString::number(id)) continue;
        // An ASSERT in this void helper returns from Choose alone: the caller goes on running, but
        // the test is already marked failed.
        ASSERT_TRUE(item->isEnabled()) << id;
        item->trigger();
        return;
      }
    }
    // Reached only when no item in any menu, or on the bar itself, carries the id.
    ADD_FAILURE() << "no menu item " << id;
  }
  // Only visible top-level widgets count, so a closed or hidden window with the same caption is
  // left out. A minimized window still counts, because it stays visible.
  static std::vector<QWidget*> WindowsTitled(const QString& title) {
    std::vector<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->isVisible() && widget->windowTitle() == title) windows.push_back(widget);
    }
    return windows;
  }

  ShortTempDir folder_;
  FakeMessageService messages;
  std::unique_ptr<TCorvane3App> app_;
};

TEST_F(MainMenuWindowsTest, EachSingleWindowOpensOnceAndComesForwardWhenChosenAgain) {
  const std::pair<int, const char*> windows[] = {
      {res::CM_TRAIN_SCHEDULE, "Train Data - General"},  // the caption names the view it opens in
      {res::CM_TRAIN_TYPES, "Train Type"},
      {res::CM_SLOW_ORDERS, "Slow Orders"},
      {res::CM_BLOCK_PERMITS, "Block Permits (Track & Time)"},
      {res::CM_ENTRANCE_EXIT, "Entrance/Exit Locations"},
      {res::CM_START_TIME, "Start Times"},
      {res::CM_OS_POINTS, "OS Data"},
      {res::CM_WAYSIDE_DETECTORS, "Wayside Detector Data"},
      {res::CM_ACTIVE_PERMITS, "Active Block Permit (T&T) List"},
      {res::CM_ACTIVE_SLOW_ORDERS, "Active Slow Order List"},
      {res::CM_ALERT_WINDOW, "Alert Message Window"},
      {res::CM_PERFORMANCE, "Performance Data"},
  };
  // Each window is chosen, minimized and chosen again. The second choice must leave the very same
  // widget as the only one with that caption, and restore it from minimized.
  for (const auto& [id, title] : windows) {
    Choose(id);
    const std::vector<QWidget*> first = WindowsTitled(title);
    ASSERT_EQ(first.size(), 1u) << title;
    first[0]->showMinimized();
    Choose(id);
    EXPECT_EQ(WindowsTitled(title), first) << title << ": no second window";
    EXPECT_FALSE(first[0]->isMinimized()) << title;
  }
  // No window on this list may raise a message box on its way up.
  EXPECT_TRUE(messages.Calls.empty());
}

TEST_F(MainMenuWindowsTest, EachModalDialogShowsItsCaption) {
  const std::pair<int, const char*> dialogs[] = {
      {res::CM_ABOUT, "About"},
      {res::CM_RANDOM_TRAINS, "Random Train Parameters"},
      {res::CM_RANDOM_DETECTORS, "Random Defect Detector Parameters"},
      {res::CM_RANDOM_FAILURES, "Random Switch and Signal Failure Parameters"},
      {res::CM_ALERT_PARAMETERS, "Alerts Parameters"},
      {res::CM_CTC_FOLDER, "Assign CTC Folder Name"},
      {res::CM_EIO_FOLDER, "Assign Eternal I/O Folder Name"},
      {res::CM_FIND_AREA, "Find Area"},
      {res::CM_FIND_ENTRANCE_EXIT, "Find Entrance/Exit Location"},
      {res::CM_FIND_TRACK, "Find Track"},
      {res::CM_FIND_TRAIN, "Find Train"},
      {res::CM_FIND_BLOCK_NUMBER, "Find Block By Number"},
      {res::CM_FIND_DIAMOND_NUMBER, "Find Diamond By Number"},
      {res::CM_FIND_SIGNAL_NAME, "Find Signal By Name"},
      {res::CM_FIND_SIGNAL_NUMBER, "Find Signal By Number"},
      {res::CM_FIND_SWITCH_NAME, "Find Switch By Name"},
      {res::CM_FIND_SWITCH_NUMBER, "Find Switch By Number"},
      {res::CM_PRINT_SETUP, "Print Setup"},
  };
  for (const auto& [id, title] : dialogs) {
    QString caption;
    // The handler is registered before Choose because the dialog runs its own modal loop inside
    // Choose. The handler records the caption and rejects the dialog, which ends that loop so
    // Choose can return.
    OnModal<QDialog>([&caption](QDialog* dialog) {
      caption = dialog->windowTitle();
      dialog->reject();
    });
    Choose(id);
    // If no dialog came up, the caption stays empty and this comparison fails.
    EXPECT_EQ(caption, title) << id;
  }
}

// The main menu's Alt keys reach it from a window the frame owns (a list), where the menu bar itself does not
// see them; never from a modal dialog, whose loop the menu would open under.
TEST_F(MainMenuWindowsTest, AnAltKeyOpensTheMainMenuFromAnOwnedWindowButNotFromADialog) {
  QMenuBar* bar = TheMainFrame->menuBar();
  const auto altF = [](QWidget* to) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F, Qt::AltModifier, "f");
    QApplication::sendEvent(to, &press);
  };
  Choose(res::CM_SLOW_ORDERS);
  QWidget* list = WindowsTitled("Slow Orders").front();
  // The key goes to the focus widget when there is one, as a real key press would; otherwise it
  // goes to the window itself.
  altF(list->focusWidget() ? list->focusWidget() : list);
  ASSERT_NE(bar->activeAction(), nullptr);
  EXPECT_EQ(QKeySequence::mnemonic(bar->activeAction()->text()), QKeySequence(Qt::ALT | Qt::Key_F));
  // The active action is cleared so the dialog half starts with the menu closed. A leftover active
  // action would make the check inside the dialog fail.
  bar->setActiveAction(nullptr);

  bool asked = false;
  WhenModalOpens([&](QWidget* modal) {
    // This ASSERT returns from the handler only. When it fails, asked stays false and the check at
    // the end reports it.
    ASSERT_NE(modal, nullptr);
    asked = true;
    altF(modal->focusWidget() ? modal->focusWidget() : modal);
    EXPECT_EQ(bar->activeAction(), nullptr) << "the main menu opened under a modal dialog";
    // Rejecting the dialog ends its loop, so the Choose call below can return.
    static_cast<QDialog*>(modal)->reject();
  });
  Choose(res::CM_RANDOM_TRAINS);
  EXPECT_TRUE(asked);
}

}  // namespace
