// The list windows by keyboard, on the demonstration territory: Enter on a row does what a double-click
// there does, Enter on one of the window's buttons does not reach the rows, and Escape closes the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <memory>

#include "lists/list_frame.h"
#include "resources/resource_ids.h"
#include "shell/corvane3_app.h"
#include "shell/corvane3_dec.h"
#include "shell/corvane3_window.h"
#include "shell/globals.h"
#include "tests/shell/gui_app.h"
#include "tests/support/fake_services.h"
#include "tests/support/short_temp_dir.h"
#include "tools/territory/demo_territory.h"

namespace {

// A key pressed and let go where the window's keyboard goes: its focus widget.
void Key(QWidget* window, int key) {
  QWidget* target = window->focusWidget() ? window->focusWidget() : window;
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &release);
}

class ListKeysTest : public ::testing::Test {
 protected:
  ListKeysTest() {
    app_ = StartShownProgram(folder_, &messages);
    territory::BuildDemonstrationTerritory(app_->Store());
    app_->Store().InitSimulationStatus();
  }

  // The list a command opens, shown and active, with its first row selected and the focus in the rows.
  TListFrame* Open(int command, QPointer<QWidget>& slot) {
    if (!TheMainFrame->Commands().Dispatch(command)) return nullptr;
    auto* list = qobject_cast<TListFrame*>(slot.data());
    if (!list) return nullptr;
    list->List()->selectRow(0);
    list->List()->setFocus();
    return list;
  }

  ShortTempDir folder_;
  FakeMessageService messages;
  std::unique_ptr<TCorvane3App> app_;
};

// Every modal dialog that opens while it lives: its caption noted, and closed.
class ModalWatch {
 public:
  ModalWatch() {
    QObject::connect(&poll_, &QTimer::timeout, [this] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        Titles.push_back(dialog->windowTitle());
        dialog->reject();
      }
    });
    poll_.start(10);
  }
  QStringList Titles;

 private:
  QTimer poll_;
};

TEST_F(ListKeysTest, EnterOnARowDoesWhatADoubleClickDoesAndEscapeCloses) {
  DataWindows& w = TheDataWindows;
  const struct {
    const char* Name;
    int Command;
    QPointer<QWidget>& Slot;
  } lists[] = {
      {"Train Data: the train's sheet", res::CM_TRAIN_SCHEDULE, w.TrainData},
      {"Block Permits: the permit's editor", res::CM_BLOCK_PERMITS, w.BlockPermits},
      {"Slow Orders: the slow order's editor", res::CM_SLOW_ORDERS, w.SlowOrders},
      {"Start Times: the start time's display", res::CM_START_TIME, w.StartTimes},
  };
  ModalWatch modals;
  for (const auto& c : lists) {
    SCOPED_TRACE(c.Name);
    TListFrame* list = Open(c.Command, c.Slot);
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->List()->model()->rowCount(), 0);
    QTableView* rows = list->List();

    // What a double-click opens, the row's dialog; the same comes on Enter, and on the keypad's Enter.
    modals.Titles.clear();
    emit rows->doubleClicked(rows->model()->index(0, 0));
    ASSERT_EQ(modals.Titles.size(), 1);
    const QString byMouse = modals.Titles.front();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
      modals.Titles.clear();
      rows->setFocus();
      Key(list, key);
      EXPECT_EQ(modals.Titles, QStringList{byMouse}) << key;
    }

    // Enter on a button of the window is not the row's.
    modals.Titles.clear();
    auto* button = list->findChild<QPushButton*>();
    ASSERT_NE(button, nullptr);
    button->setFocus();
    Key(list, Qt::Key_Return);
    EXPECT_TRUE(modals.Titles.isEmpty()) << modals.Titles.join(", ").toStdString();

    QPointer<QWidget> window = list;
    rows->setFocus();
    Key(list, Qt::Key_Escape);
    EXPECT_FALSE(window && window->isVisible()) << "Escape closes the window";
  }
  EXPECT_TRUE(messages.Calls.empty()) << messages.Calls.front().Text.c_str();
}

}  // namespace
