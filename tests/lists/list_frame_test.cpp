// The list-frame pattern on a fake member: selection rules, the row kept over a
// rebuild, column headers, saved column widths and place, help.
#include "lists/list_frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <algorithm>
#include <memory>
#include <string>

#include "platform/controls.h"
#include "store/settings_files.h"
#include "tests/shell/gui_app.h"
#include "tests/support/store_fixture.h"

namespace {

constexpr int kWindow = 5;
constexpr int kColumns = 9;
const std::string kNone = "A train has not be selected.";
const std::string kMany = "More than one train has been selected.  Please select only one train.";

class FakeList : public TListFrame {
 public:
  explicit FakeList(Corvane3Data& store)
      : TListFrame(store,
                   list::FrameSpec{"TTFake",
                                   "Fake Trains",
                                   kWindow,
                                   kColumns,
                                   {{"Train ID", Qt::AlignLeft}, {"Time", Qt::AlignRight}},
                                   "fake window"},
                   nullptr) {
    AddButton(1013, "Properties");
    AddSaveColumnWidthsButton();
    AddHelpButton();
  }
  std::vector<list::Row> Rows;
  std::string OperationDuringFill;

 protected:
  std::vector<list::Row> Fill() override {
    OperationDuringFill = store_.CurrentOperation;
    return Rows;
  }
};

list::Row TrainRow(int32_t record, const char* id, const char* time) { return list::Row{record, {id, time}}; }

class ListFrameTest : public StoreFixture {
 protected:
  ListFrameTest() {
    EnsureQApplication();
    store().UpdateWindowSize(kWindow, WindowSize{-1, 0, 0, 0});
    list_ = new FakeList(store());
    list_->Rows = {TrainRow(4, "NB 12", "10:00"), TrainRow(7, "SB 3", "9:05"), TrainRow(9, "NB 14", "9:05")};
  }
  ~ListFrameTest() override { delete list_.data(); }

  QTableView* View() { return list_->List(); }
  QString Cell(int row, int column) { return View()->model()->index(row, column).data().toString(); }
  // Exactly these rows selected.
  void Select(std::initializer_list<int> rows) {
    View()->selectionModel()->clearSelection();
    for (int row : rows) {
      View()->selectionModel()->select(View()->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  }
  void Key(int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(View(), &press);
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const MessageCall& call : messages.Calls) texts.push_back(call.Text);
    return texts;
  }

  QPointer<FakeList> list_;
};

TEST_F(ListFrameTest, NoneOrTwoSelectedAreRefusedWithTheirMessagesAndOneGivesItsRecord) {
  list_->show();
  View()->selectionModel()->clearSelection();
  EXPECT_EQ(list_->SelectedRecord(kNone, kMany), -1);
  Select({0, 2});
  EXPECT_EQ(list_->SelectedRecord(kNone, kMany), -1);
  EXPECT_EQ(Texts(), (std::vector<std::string>{kNone, kMany}));
  for (const MessageCall& call : messages.Calls) EXPECT_EQ(call.Icon, MessageIcon::Error);

  View()->selectionModel()->clearSelection();
  EXPECT_EQ(list_->TrackedRow(), -1);
  Select({1});
  EXPECT_EQ(list_->SelectedRecord(kNone, kMany), 7);
  EXPECT_EQ(messages.Calls.size(), 2u);
}

TEST_F(ListFrameTest, ARebuildKeepsTheSelectedRecordWhereverItsRowGoesAndNamesItselfWhileItRuns) {
  list_->show();
  EXPECT_EQ(list_->OperationDuringFill, "TTFake::ListBuild");
  EXPECT_STREQ(store().CurrentOperation, "");
  Select({1});
  // The selected train moved: its new row is selected, not the train that took its row number.
  std::swap(list_->Rows[1], list_->Rows[2]);
  list_->ListBuild();
  EXPECT_EQ(list_->TrackedRow(), 2);
  EXPECT_TRUE(View()->selectionModel()->isRowSelected(2, {}));
  EXPECT_FALSE(View()->selectionModel()->isRowSelected(1, {}));
  EXPECT_EQ(list_->SelectedRecord(kNone, kMany), 7);

  // A train no longer listed leaves nothing selected.
  list_->Rows.erase(list_->Rows.begin() + 2);
  list_->ListBuild();
  EXPECT_EQ(list_->TrackedRow(), -1);

  // Of a record's several rows (a train's entries) the one chosen stays; so does a row of no record (a total).
  list_->Rows = {TrainRow(-1, "TOTAL", ""), TrainRow(4, "NB 12", "10:00"), TrainRow(4, "NB 12", "14:00")};
  list_->ListBuild();
  for (const int row : {2, 0}) {
    View()->selectionModel()->clearSelection();
    Select({row});
    list_->ListBuild();
    EXPECT_EQ(list_->TrackedRow(), row);
  }
}

// A run that takes the place of the one listed has other records under the same numbers: the selection and a
// row's pop-up menu of the run before go, and one chosen afterwards acts in the new run.
TEST_F(ListFrameTest, AReplacedRunDropsTheSelectionAndClosesTheRowsPopupMenu) {
  list_->show();
  Select({1});
  QPointer<QMenu> menu = new QMenu(list_);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->addAction("Properties");
  menu->popup(QPoint(0, 0));
  list_->ListBuild();  // a refill within the run keeps both
  EXPECT_EQ(list_->SelectedRecord(kNone, kMany), 7);
  EXPECT_TRUE(menu && menu->isVisible());

  ++store().RunResets;
  list_->ListBuild();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(menu, nullptr);
  EXPECT_EQ(list_->TrackedRow(), -1);
  EXPECT_FALSE(View()->selectionModel()->hasSelection());
  Select({2});
  list_->ListBuild();
  EXPECT_EQ(list_->SelectedRecord(kNone, kMany), 9);
}

// The keyboard from the start: the first row is selected as the list opens, Enter acts on the row the
// keyboard is on (selected or only framed), and Home and End go to the first and the last row.
TEST_F(ListFrameTest, TheKeyboardActsOnItsRowFromTheStartAndHomeAndEndGoToTheEnds) {
  std::vector<int> acted;
  QObject::connect(View(), &QAbstractItemView::doubleClicked, list_, [&](const QModelIndex& index) {
    acted.push_back(list_->SelectedRecord(kNone, kMany));
    EXPECT_EQ(index.row(), list_->TrackedRow());
  });
  list_->show();
  View()->setFocus();
  EXPECT_EQ(list_->TrackedRow(), 0);
  Key(Qt::Key_Return);
  Key(Qt::Key_End);
  EXPECT_EQ(View()->currentIndex().row(), 2);
  Key(Qt::Key_Enter);
  Key(Qt::Key_Home);
  EXPECT_TRUE(View()->selectionModel()->isRowSelected(0, {}));
  // A row only framed, as after a refill that kept no selection: Enter selects it and acts on it.
  View()->selectionModel()->clearSelection();
  View()->selectionModel()->setCurrentIndex(View()->model()->index(1, 1), QItemSelectionModel::NoUpdate);
  Key(Qt::Key_Return);
  EXPECT_EQ(acted, (std::vector<int>{4, 9, 7}));
  EXPECT_TRUE(messages.Calls.empty());

  // An empty list selects nothing, and Enter there does nothing.
  list_->Rows.clear();
  list_->ListBuild();
  Key(Qt::Key_Home);
  Key(Qt::Key_Return);
  EXPECT_EQ(acted.size(), 3u);
}

TEST_F(ListFrameTest, RowsKeepTheMembersOrderUnderTheirHeadersAndAlignment) {
  list_->show();
  EXPECT_EQ(Cell(0, 0), "NB 12");
  EXPECT_EQ(Cell(2, 0), "NB 14");
  EXPECT_EQ(list_->RecordsShown(), (std::vector<int32_t>{4, 7, 9}));
  EXPECT_EQ(View()->model()->headerData(1, Qt::Horizontal).toString(), "Time");
  EXPECT_EQ(View()->model()->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
            Qt::AlignRight);
}

TEST_F(ListFrameTest, SaveColumnWidthsStoresEachColumnAndZeroBeyond) {
  store().UpdateColumnSize(kColumns, 1, 77);
  store().UpdateColumnSize(kColumns, 5, 66);
  list_->show();
  EXPECT_EQ(View()->columnWidth(1), 77);
  View()->setColumnWidth(0, 123);
  FindControl<QPushButton>(list_, list::kSaveColumnWidthsId)->click();
  EXPECT_EQ(store().GetColumnSize(kColumns, 0), 123u);
  EXPECT_EQ(store().GetColumnSize(kColumns, 1), 77u);
  for (int column = 2; column < kNarrowedMarkSlot; ++column) EXPECT_EQ(store().GetColumnSize(kColumns, column), 0u);
  EXPECT_TRUE(IsNarrowedMark(store().GetColumnSize(kColumns, kNarrowedMarkSlot)));
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_EQ(messages.Calls[0].Text, "Column widths saved.");
  EXPECT_EQ(messages.Calls[0].Icon, MessageIcon::Information);
}

// Cells that grow after the list opened: a column whose width is still the frame's widens on the refill that
// brings the longer cell and never narrows; a width the user saved below the default or dragged narrower than
// its cells stands.
TEST_F(ListFrameTest, ARefillWidensAColumnToItsLongestCellUnlessTheUserSizedIt) {
  store().UpdateColumnSize(kColumns, 1, 77);  // the user's
  list_->show();
  QHeaderView* header = View()->horizontalHeader();
  const auto whole = [&](int row, int column) {
    return View()->columnWidth(column) >= View()->sizeHintForIndex(View()->model()->index(row, column)).width();
  };
  const int opened = View()->columnWidth(0);
  const QString grown = "NB 12 Extra with a long name";
  list_->Rows[0] = TrainRow(4, grown.toLatin1().constData(), "10:00 on Monday the twelfth");
  list_->ListBuild();
  EXPECT_GT(View()->columnWidth(0), opened);
  EXPECT_TRUE(whole(0, 0));
  EXPECT_EQ(View()->columnWidth(1), 77);

  const int widened = View()->columnWidth(0);
  list_->Rows[0] = TrainRow(4, "NB 12", "10:00");
  list_->ListBuild();
  EXPECT_EQ(View()->columnWidth(0), widened) << "a column never narrows under the user's eyes";

  header->resizeSection(0, 60);  // as a drag of the header's divider does
  list_->Rows[0] = TrainRow(4, (grown + " and longer still").toLatin1().constData(), "10:00");
  list_->ListBuild();
  EXPECT_EQ(View()->columnWidth(0), 60);
}

// Save Column Widths keeps each width and marks the columns the user narrowed: a width the program chose, or
// one the user widened, stays a floor that a longer cell widens, after the save and in the next session; a
// width the user dragged narrower than its cells, below its default or above it, stands through refills, the
// save and the window-column file, whatever the list shows as it opens.
TEST_F(ListFrameTest, SavedWidthsOfTheProgramStillWidenAndADraggedWidthStaysThroughTheFile) {
  list_->show();
  QHeaderView* header = View()->horizontalHeader();
  const auto whole = [&](int row, int column) {
    return View()->columnWidth(column) >= View()->sizeHintForIndex(View()->model()->index(row, column)).width();
  };
  list_->Rows[0] = TrainRow(4, "NB 12 Extra", "10:00 on Monday the twelfth of the month");
  list_->ListBuild();
  ASSERT_TRUE(whole(0, 0));
  ASSERT_TRUE(whole(0, 1));
  // The user narrows the time column below its default and below its cells.
  header->resizeSection(1, 40);
  list_->ListBuild();
  FindControl<QPushButton>(list_, list::kSaveColumnWidthsId)->click();
  EXPECT_EQ(store().GetColumnSize(kColumns, 1), 40u);
  const uint32_t mark = store().GetColumnSize(kColumns, kNarrowedMarkSlot);
  EXPECT_TRUE(IsNarrowedMark(mark));
  EXPECT_EQ(mark & 3u, 2u) << "the time column narrowed, the train column the program's";

  list_->Rows[0] = TrainRow(4, "NB 12 Extra with a much longer name", "10:00 on Monday the twelfth of the month");
  list_->ListBuild();
  EXPECT_TRUE(whole(0, 0)) << "a saved width the program chose widens on a refill";
  EXPECT_EQ(View()->columnWidth(1), 40);

  // The next session: the window-column file written at exit and read at start.
  const auto nextSession = [&](const char* train) {
    ASSERT_EQ(SettingsFiles(store()).SaveWindowColumns(), 0);
    delete list_.data();
    store().SetDefaultWindowColumns();
    ASSERT_EQ(SettingsFiles(store()).LoadWindowColumns(), 0);
    list_ = new FakeList(store());
    list_->Rows = {TrainRow(4, train, "10:00 on Monday")};
    list_->show();
  };
  nextSession("NB 12 Extra with a much longer name, longer than any before");
  EXPECT_TRUE(whole(0, 0)) << "it opens wide enough for the cells it shows";
  EXPECT_EQ(View()->columnWidth(1), 40);
  list_->Rows[0].Texts[0] += " and again";
  list_->ListBuild();
  EXPECT_TRUE(whole(0, 0)) << "and widens with them";

  // Narrowed below its cells, though not below its default: the user's for as long as the list is open.
  const int narrowed = View()->columnWidth(0) - 40;
  ASSERT_GT(narrowed, static_cast<int>(DefaultColumnSize(kColumns, 0)));
  View()->horizontalHeader()->resizeSection(0, narrowed);
  list_->ListBuild();
  list_->Rows[0].Texts[0] += " and longer still";
  list_->ListBuild();
  EXPECT_EQ(View()->columnWidth(0), narrowed);

  // Saved, it opens as narrow in the next session, over the same cells and longer ones.
  FindControl<QPushButton>(list_, list::kSaveColumnWidthsId)->click();
  EXPECT_EQ(store().GetColumnSize(kColumns, 0), static_cast<uint32_t>(narrowed));
  const std::string cells = list_->Rows[0].Texts[0].toStdString() + " and more";
  nextSession(cells.c_str());
  EXPECT_EQ(View()->columnWidth(0), narrowed) << "the user's narrowing comes back";
  EXPECT_EQ(View()->columnWidth(1), 40);
  // Opened over a short cell first, it is still the user's when the long one comes.
  nextSession("NB 12");
  list_->Rows[0].Texts[0] = QString::fromStdString(cells);
  list_->ListBuild();
  EXPECT_EQ(View()->columnWidth(0), narrowed);

  // Widened by the user past every cell, then saved: a floor the next session widens when a cell outgrows it.
  nextSession("NB 12");
  const int widened = View()->columnWidth(0) + 30;
  header = View()->horizontalHeader();
  header->resizeSection(0, widened);
  FindControl<QPushButton>(list_, list::kSaveColumnWidthsId)->click();
  nextSession((cells + " and a great deal longer than the column the user made").c_str());
  EXPECT_GT(View()->columnWidth(0), widened);
  EXPECT_TRUE(whole(0, 0));
}

// A window-column file of an earlier build holds the widths on screen as it saved them, with no mark of the
// columns the user narrowed: one at or above the column's least width opens as a floor, one below it is kept.
TEST_F(ListFrameTest, WidthsSavedWithNoMarkWidenUnlessBelowTheColumnsLeast) {
  list_->show();
  const int least = View()->columnWidth(0);  // at least the column's least width
  const int narrow = View()->horizontalHeader()->minimumSectionSize() + 2;
  ASSERT_LT(narrow, View()->horizontalHeader()->sectionSizeHint(1));
  delete list_.data();
  store().UpdateColumnSize(kColumns, 0, static_cast<uint32_t>(least + 20));
  store().UpdateColumnSize(kColumns, 1, static_cast<uint32_t>(narrow));
  list_ = new FakeList(store());
  list_->Rows = {TrainRow(4, "NB 12 Extra with a name far longer than the saved width", "10:00 on Monday")};
  list_->show();
  EXPECT_GE(View()->columnWidth(0), View()->sizeHintForIndex(View()->model()->index(0, 0)).width());
  EXPECT_EQ(View()->columnWidth(1), narrow);

  // Saved at the least width exactly, where the heading asks more than the list's default: a floor too.
  const int heading = View()->horizontalHeader()->sectionSizeHint(0);
  ASSERT_GT(heading, static_cast<int>(DefaultColumnSize(kColumns, 0)));
  delete list_.data();
  store().UpdateColumnSize(kColumns, 0, static_cast<uint32_t>(heading));
  list_ = new FakeList(store());
  list_->Rows = {TrainRow(4, "NB 12 Extra with a name far longer than the saved width", "10:00 on Monday")};
  list_->show();
  EXPECT_GE(View()->columnWidth(0), View()->sizeHintForIndex(View()->model()->index(0, 0)).width());
}

// A column kept below its least width, dragged wider but still below it and past its heading and cells, stays
// the user's: Save Column Widths marks it, and the next session opens it as dragged.
TEST_F(ListFrameTest, AColumnDraggedWiderButStillBelowItsLeastStaysTheUsers) {
  list_->show();
  QHeaderView* header = View()->horizontalHeader();
  const int narrow = header->minimumSectionSize() + 2;
  const int least = std::max(static_cast<int>(DefaultColumnSize(kColumns, 1)), header->sectionSizeHint(1));
  delete list_.data();
  store().UpdateColumnSize(kColumns, 1, static_cast<uint32_t>(narrow));  // an earlier build's, with no mark
  list_ = new FakeList(store());
  list_->Rows = {TrainRow(4, "NB 12", "9:05")};
  list_->show();
  ASSERT_EQ(View()->columnWidth(1), narrow);
  header = View()->horizontalHeader();
  const int dragged =
      std::max(header->sectionSizeHint(1), View()->sizeHintForIndex(View()->model()->index(0, 1)).width()) + 10;
  ASSERT_LT(dragged, least);
  header->resizeSection(1, dragged);
  list_->ListBuild();
  FindControl<QPushButton>(list_, list::kSaveColumnWidthsId)->click();
  EXPECT_EQ(store().GetColumnSize(kColumns, 1), static_cast<uint32_t>(dragged));
  const uint32_t mark = store().GetColumnSize(kColumns, kNarrowedMarkSlot);
  EXPECT_TRUE(IsNarrowedMark(mark));
  EXPECT_NE(mark & 2u, 0u) << "the time column is the user's";
  ASSERT_EQ(SettingsFiles(store()).SaveWindowColumns(), 0);
  delete list_.data();
  store().SetDefaultWindowColumns();
  ASSERT_EQ(SettingsFiles(store()).LoadWindowColumns(), 0);
  list_ = new FakeList(store());
  list_->Rows = {TrainRow(4, "NB 12", "9:05")};
  list_->show();
  EXPECT_EQ(View()->columnWidth(1), dragged);
}

TEST_F(ListFrameTest, TheListTakesTheDisplaysColours) {
  OptionData options = store().GetOptionData();
  options.ClassicDisplay = 1;
  store().UpdateOptionData(options);
  list_->show();
  EXPECT_EQ(View()->palette().color(QPalette::Base), QColor(Qt::black));
  EXPECT_EQ(View()->palette().color(QPalette::Text), QColor(Qt::white));
}

TEST_F(ListFrameTest, HelpWithoutAViewerShowsTheNotAvailableMessage) {
  list_->show();
  FindControl<QPushButton>(list_, list::kHelpId)->click();
  EXPECT_EQ(shell.HelpNotAvailableCalls, 1);
}

TEST_F(ListFrameTest, TheWindowTakesItsSavedPlaceAndStoresItWhenItGoes) {
  store().UpdateWindowSize(kWindow, WindowSize{100, 120, 500, 420});
  list_->show();
  EXPECT_EQ(list_->geometry(), QRect(100, 120, 400, 300));
  list_->setGeometry(140, 150, 420, 310);
  delete list_.data();
  const WindowSize saved = store().GetWindowSize(kWindow);
  EXPECT_EQ(saved.Left, 140);
  EXPECT_EQ(saved.Top, 150);
  EXPECT_EQ(saved.Right, 560);
  EXPECT_EQ(saved.Bottom, 460);
}

TEST_F(ListFrameTest, AMaximizedWindowKeepsTheEarlierPlace) {
  store().UpdateWindowSize(kWindow, WindowSize{100, 120, 500, 420});
  list_->show();
  list_->showMaximized();
  delete list_.data();
  EXPECT_EQ(store().GetWindowSize(kWindow).Left, 100);
  EXPECT_EQ(store().GetWindowSize(kWindow).Right, 500);
}

TEST_F(ListFrameTest, APlaceOffEveryScreenComesBackOnThePrimaryScreen) {
  store().UpdateWindowSize(kWindow, WindowSize{30000, 30000, 30400, 30300});
  list_->show();
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(area.contains(list_->geometry().topLeft()));
  EXPECT_EQ(list_->geometry().size(), QSize(400, 300));
}

// The largest place the settings files hold opens a window no larger than the screen it lands on.
TEST_F(ListFrameTest, APlaceLargerThanTheScreenIsHeldToIt) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  for (const WindowSize saved : {WindowSize{0, 0, 32767, 32767}, WindowSize{32000, 32000, 32767, 32767}}) {
    store().UpdateWindowSize(kWindow, saved);
    auto* list = new FakeList(store());
    list->show();
    const QRect shown = list->geometry();
    EXPECT_LE(shown.width(), area.width()) << saved.Left;
    EXPECT_LE(shown.height(), area.height()) << saved.Left;
    EXPECT_TRUE(area.intersects(shown)) << saved.Left;
    delete list;
  }
}

// A window moved to each corner of the screen, and half off its edges, stores a place that both settings files
// read back as written.
TEST_F(ListFrameTest, APlaceAtTheScreensEdgesIsReadBackFromBothFiles) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const QSize size(400, 300);
  const QPoint places[] = {area.topLeft(),
                           {area.right() + 1 - size.width(), area.bottom() + 1 - size.height()},
                           {area.right() + 1 - size.width() / 2, area.bottom() + 1 - size.height() / 2},
                           {area.left() - size.width() / 2, area.top() - size.height() / 2}};
  for (const QPoint& place : places) {
    SCOPED_TRACE(std::to_string(place.x()) + "," + std::to_string(place.y()));
    auto* list = new FakeList(store());
    list->show();
    list->setGeometry(QRect(place, size));
    const QRect placed = list->geometry();
    delete list;
    ASSERT_EQ(SettingsFiles(store()).SaveOptions(), 0);  // and the window-column file with it

    for (const bool columnFile : {false, true}) {
      auto held = std::make_unique<Corvane3Data>();  // too large for the stack
      Corvane3Data& other = *held;
      SetFieldText(other.ProgramFolder, kPathChars, folder().string());
      ASSERT_EQ(SettingsFiles(other).LoadOptions(), 0);
      if (columnFile) {
        ASSERT_EQ(SettingsFiles(other).LoadWindowColumns(), 0);
      }
      const WindowSize read = other.GetWindowSize(kWindow);
      EXPECT_EQ(QRect(QPoint(read.Left, read.Top), QPoint(read.Right - 1, read.Bottom - 1)), placed)
          << (columnFile ? "the window-column file" : "the option file");
    }
  }
}

TEST_F(ListFrameTest, CascadedWindowsStepTenPixelsPerOpenWindow) {
  store().UpdateWindowSize(kWindow, WindowSize{100, 120, 500, 420});
  int32_t open = 3;
  list_->SetCascadeCounter(&open);
  list_->show();
  EXPECT_EQ(list_->geometry().topLeft(), QPoint(130, 150));
  EXPECT_EQ(open, 4);
  delete list_.data();
  EXPECT_EQ(open, 3);
  EXPECT_EQ(store().GetWindowSize(kWindow).Left, 130) << "the last one closed stores its own place";
}

}  // namespace
