// The list windows on a fresh install (no window-column file yet): every heading shows whole in the
// program's font, while a width the user saved stands as saved.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>

#include "lists/list_frame.h"
#include "resources/resource_ids.h"
#include "shell/corvane3_app.h"
#include "shell/corvane3_dec.h"
#include "shell/globals.h"
#include "store/corvane3_data.h"
#include "store/track_file.h"
#include "tests/shell/gui_app.h"
#include "tests/support/fake_services.h"
#include "tests/support/short_temp_dir.h"

namespace {

class FreshListWidthsTest : public ::testing::Test {
 protected:
  FreshListWidthsTest() {
    // StartShownProgram sets TheStore and shows the main frame before it returns, so Open can send
    // commands through TheMainFrame straight away.
    app_ = StartShownProgram(folder_, &messages);
    // Messages raised during start-up are dropped, so a test sees only the calls its own steps
    // make.
    messages.Calls.clear();
  }
  // Chooses the command and returns the list window it opened.
  static TListFrame* Open(int command) {
    // The top-level windows are noted before the command so the window it opens is the one missing
    // from this set; a list that was already open would not be returned.
    QSet<QWidget*> before;
    for (QWidget* window : QApplication::topLevelWidgets()) before.insert(window);
    TheMainFrame->Commands().UpdateEnabled();
    EXPECT_TRUE(TheMainFrame->Commands().Dispatch(command)) << command;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      auto* list = qobject_cast<TListFrame*>(window);
      // Only a visible TListFrame that is new since the command counts; if none turns up, the
      // result is null, which every caller asserts against.
      if (list && !before.contains(window) && list->isVisible()) return list;
    }
    return nullptr;
  }

  ShortTempDir folder_;
  FakeMessageService messages;
  std::unique_ptr<TCorvane3App> app_;
};

TEST_F(FreshListWidthsTest, EveryHeadingShowsWhole) {
  const int commands[] = {res::CM_TRAIN_SCHEDULE, res::CM_TRAIN_TYPES,        res::CM_WAYSIDE_DETECTORS,
                          res::CM_ENTRANCE_EXIT,  res::CM_SLOW_ORDERS,        res::CM_BLOCK_PERMITS,
                          res::CM_START_TIME,     res::CM_OS_POINTS,          res::CM_ACTIVE_TRAINS,
                          res::CM_ACTIVE_PERMITS, res::CM_ACTIVE_SLOW_ORDERS, res::CM_PERFORMANCE};
  for (const int command : commands) {
    TListFrame* window = Open(command);
    ASSERT_NE(window, nullptr) << command;
    QTableView* list = window->List();
    QHeaderView* header = list->horizontalHeader();
    // A window with no columns would pass the loop below without checking anything, so at least
    // one column is required.
    ASSERT_GT(header->count(), 0) << command;
    for (int column = 0; column < header->count(); ++column) {
      // sectionSizeHint is the width the heading text needs in the program's current font; a
      // narrower column would cut the heading off.
      EXPECT_GE(list->columnWidth(column), header->sectionSizeHint(column))
          << window->windowTitle().toStdString() << ": \""
          << list->model()->headerData(column, Qt::Horizontal).toString().toStdString() << "\"";
    }
    window->close();
    // Deferred deletes are flushed so the closed window is gone before the next command opens
    // another.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(FreshListWidthsTest, ASavedWidthStandsEvenWhenNarrowerThanItsHeading) {
  constexpr int kOSColumns = 12;  // the OS point list's column program
  // Column 0 of that column program is given width 33 before the window exists, so the window
  // opens with it as a saved width.
  TheStore->UpdateColumnSize(kOSColumns, 0, 33);
  TListFrame* window = Open(res::CM_OS_POINTS);
  ASSERT_NE(window, nullptr);
  // This checks that the heading needs more than 33; otherwise a fitted width could also equal the
  // saved one and the test would prove nothing.
  ASSERT_GT(window->List()->horizontalHeader()->sectionSizeHint(0), 33);
  EXPECT_EQ(window->List()->columnWidth(0), 33);
  // Column 1 has no saved width, so it is still widened to fit its heading.
  EXPECT_GE(window->List()->columnWidth(1), window->List()->horizontalHeader()->sectionSizeHint(1));
}

// The texts a list shows when it opens fit their columns too: the demonstration's descriptions and days.
TEST_F(FreshListWidthsTest, TheCellsOfTheFirstFillShowWhole) {
  // The default track is loaded so the lists open with rows to measure; Load must return 0.
  ASSERT_EQ(TrackFile(*TheStore).Load(CORVANE_DEFAULT_TRK, -1), 0);
  for (const int command : {res::CM_TRAIN_SCHEDULE, res::CM_ENTRANCE_EXIT, res::CM_SLOW_ORDERS}) {
    TListFrame* window = Open(command);
    ASSERT_NE(window, nullptr) << command;
    QTableView* list = window->List();
    ASSERT_GT(list->model()->rowCount(), 0) << command;
    // Only the first min(rowCount, 10) rows are checked, so a list with 3 rows checks 3.
    for (int row = 0; row < std::min(list->model()->rowCount(), 10); ++row) {
      for (int column = 0; column < list->model()->columnCount(); ++column) {
        const QModelIndex cell = list->model()->index(row, column);
        // sizeHintForIndex is the width the view needs to show that cell's text whole.
        EXPECT_GE(list->columnWidth(column), list->sizeHintForIndex(cell).width())
            << window->windowTitle().toStdString() << ": \"" << cell.data().toString().toStdString() << "\"";
      }
    }
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
