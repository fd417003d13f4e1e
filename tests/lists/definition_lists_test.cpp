// The block permit and slow order definition lists and their edit dialogs:
// New with its defaults and checks, a new slot taken only by a passed OK,
// sorting, the stale name forgotten, the table limits, Edit and Delete.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include "lists/permit_list.h"
#include "lists/slow_list.h"
#include "platform/controls.h"
#include "resources/permit_slow_ids.h"
#include "store/track_file.h"
#include "tests/shell/gui_app.h"
#include "tests/support/store_fixture.h"
#include "tools/territory/demo_territory.h"

namespace {

const char* const kNoTrack = "You must assign a track name to the block permit (track & time).";
const char* const kNoSpeed = "You must assign a speed greater than 0.";

// Fixture territory: blocks 0 to 2 form the tracks "AA-BB Main" and "AA-BB Siding", block 3 is a
// connector, switch 4 is in use, and train types 0 and 2 are named and in use. Type 1 stays out of
// use, so the tests can show what a type not in use does to the speed columns and the slow order
// dialog.
class DefinitionListsTest : public StoreFixture {
 protected:
  DefinitionListsTest() {
    EnsureQApplication();
    // Two tracks: "AA-BB Main" on blocks 0 and 1, "AA-BB Siding" on block 2; block 3 a connector.
    Block(0, "Main");
    Block(1, "Main");
    Block(2, "Siding");
    Block(3, "Link", 1);
    // Switch 4 is put in use so that the slow order dialog offers "Switch 0004" among its names.
    SwitchData item = store().GetSwitchData(4);
    item.InUse = 1;
    store().UpdateSwitchData(4, item);
    // Only train types 0 and 2 are taken into use, which gives two speed column pairs in the slow
    // order list until a test adds type 1.
    for (int type : {0, 2}) {
      TrainType train = store().GetTrainType(type);
      train.InUse = 1;
      SetFieldText(train.Name, type == 0 ? "Freight" : "Local");
      store().UpdateTrainType(type, train);
    }
  }

  // Marks a block in use with stations AA and BB and the given track part. A nonzero connector
  // value goes into PassThrough, and such a block names no track in the permit dialog and is not
  // offered as a slow order block.
  void Block(int index, const char* part, uint8_t connector = 0) {
    BlockData block = store().GetBlockData(index);
    block.InUse = 1;
    SetFieldText(block.TrackStation1, "AA");
    SetFieldText(block.TrackStation2, "BB");
    SetFieldText(block.TrackPart, part);
    block.PassThrough = connector;
    store().UpdateBlockData(index, block);
  }
  // Writes a permit straight into the store, bypassing the dialog. It takes the slot
  // FindFreePermitData(1) hands out, sets the track, the times and all seven days, and returns
  // that slot. Other fields stay as they were read from the slot.
  int Permit(const char* track, int16_t from, int16_t to) {
    const int slot = store().FindFreePermitData(1);
    PermitData permit = store().GetPermitData(slot);
    SetFieldText(permit.TrackName, track);
    permit.StartMinutes = from;
    permit.EndMinutes = to;
    for (auto& day : permit.Days) day = 1;
    store().UpdatePermitData(slot, permit);
    return slot;
  }
  // Writes a slow order into the store with the given days and a fixed pair of speeds. The list
  // shows SpeedsFirst[0] under the first type's Left column and SpeedsSecond[2] under the third
  // type's Right column, as the 25 and 40 in the slow order tests show.
  int Slow(const char* name, int16_t from, int16_t to, uint8_t permanent, std::array<uint8_t, 7> days) {
    const int slot = store().FindFreeSlowData(1);
    SlowData order = store().GetSlowData(slot);
    SetFieldText(order.Location, name);
    order.StartMinutes = from;
    order.EndMinutes = to;
    order.Permanent = permanent;
    for (size_t day = 0; day < 7; ++day) order.Days[day] = days[day];
    order.SpeedsFirst[0] = 25;
    order.SpeedsSecond[2] = 40;
    store().UpdateSlowData(slot, order);
    return slot;
  }
  // Counts used slots over the whole permit table, so a refused or cancelled dialog can be shown
  // to have stored nothing anywhere.
  int PermitsInUse() {
    int count = 0;
    for (int i = 0; i < kMaxPermitData; ++i) count += store().GetPermitData(i).InUse != 0;
    return count;
  }
  int SlowOrdersInUse() {
    int count = 0;
    for (int i = 0; i < kMaxSlowData; ++i) count += store().GetSlowData(i).InUse != 0;
    return count;
  }
  // Reads the display text the list's model gives for a cell, which is the formatted value (times
  // as HH:MM, days as letters).
  static QString Cell(TListFrame& list, int row, int column) {
    return list.List()->model()->index(row, column).data().toString();
  }
  static QStringList Column(TListFrame& list, int column) {
    QStringList texts;
    for (int row = 0; row < list.List()->model()->rowCount(); ++row) texts << Cell(list, row, column);
    return texts;
  }
  // Makes the row current and selects it whole, clearing any earlier selection; Edit and Delete
  // act on this selection.
  static void Select(TListFrame& list, int row) {
    list.List()->selectionModel()->setCurrentIndex(list.List()->model()->index(row, 0),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  // Controls are found by numeric id. In these tests id 1 is the dialog's OK and id 2 its Cancel,
  // and ids 143 to 149 are the seven day check boxes.
  static void Click(QWidget* window, int id) { FindControl<QPushButton>(window, id)->click(); }
  static QLineEdit* Field(QWidget* window, int id) { return FindControl<QLineEdit>(window, id); }
  static QComboBox* Names(QWidget* window, int id) { return FindControl<QComboBox>(window, id); }
  // Returns the texts of the message boxes the fixture has recorded, in the order they were shown.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const MessageCall& call : messages.Calls) texts.push_back(call.Text);
    return texts;
  }
};

// ------------------------------------------------------------------------------------------ block permits

TEST_F(DefinitionListsTest, NewPermitProposesTheDefaultsChecksTheTrackAndStoresTheTimes) {
  TTPermit list(store(), nullptr);
  list.show();
  EXPECT_EQ(list.windowTitle(), "Block Permits (Track & Time)");
  EXPECT_TRUE(FindControl<QPushButton>(&list, res::IDC_LIST_PRINT)->isEnabled());
  // The change count is taken before New, so exactly one increment can be checked once the permit
  // is stored.
  const int32_t changes = store().ChangeCount;

  bool opened = false;
  // The callback runs when the dialog opened by New becomes modal. Its checks run while the list's
  // Click call is still waiting for the dialog to close.
  WhenModalOpens([&](QWidget* dialog) {
    ASSERT_NE(dialog, nullptr);
    opened = true;
    EXPECT_FALSE(list.isVisible()) << "the list steps aside while its dialog runs";
    EXPECT_EQ(dialog->windowTitle(), "Block Permit (Track & Time)");
    EXPECT_EQ(Field(dialog, res::IDC_DEF_NUMBER)->text(), "");
    EXPECT_EQ(Field(dialog, res::IDC_PERMIT_DEF_REQUESTOR)->text(), "Track Foreman");
    EXPECT_EQ(Field(dialog, res::IDC_PERMIT_DEF_REASON)->text(), "Track Maintenance");
    EXPECT_EQ(Field(dialog, res::IDC_DEF_FROM_TIME)->text(), "");
    EXPECT_EQ(Field(dialog, res::IDC_DEF_TO_TIME)->text(), "");
    // The seven day boxes, ids 143 to 149, all start checked for a new permit.
    for (int day = 0; day < 7; ++day) EXPECT_TRUE(FindControl<QCheckBox>(dialog, 143 + day)->isChecked());
    QComboBox* track = Names(dialog, res::IDC_PERMIT_DEF_TRACK);
    // No track is preselected, so OK with an untouched combo must be refused.
    EXPECT_EQ(track->currentIndex(), -1);
    ASSERT_EQ(track->count(), 2) << "connector blocks name no track";
    EXPECT_EQ(track->itemText(0), "AA-BB Main");

    // OK without a track shows the track message and the dialog stays open for correction.
    Click(dialog, 1);
    EXPECT_EQ(Texts(), std::vector<std::string>{kNoTrack});
    EXPECT_TRUE(dialog->isVisible());
    track->setCurrentIndex(0);
    // "705" is read as 7:05, that is 7 × 60 + 5 = 425 minutes, the value checked below.
    Field(dialog, res::IDC_DEF_FROM_TIME)->setText("705");
    // "2:00" gives 120 minutes. A to time before the from time is stored as typed, which the
    // checks below confirm.
    Field(dialog, res::IDC_DEF_TO_TIME)->setText("2:00");  // earlier than the from time: accepted
    Click(dialog, 1);
  });
  // New runs the dialog modally and returns only after the callback's second OK has closed it.
  Click(&list, res::IDC_LIST_NEW);
  ASSERT_TRUE(opened);
  EXPECT_TRUE(list.isVisible());
  // Only the one track message was shown; the accepted OK added none.
  EXPECT_EQ(Texts().size(), 1u);

  // The table was empty, so the new permit takes slot 0.
  const PermitData permit = store().GetPermitData(0);
  EXPECT_EQ(+permit.InUse, 1);
  EXPECT_EQ(FieldText(permit.TrackName), "AA-BB Main");
  EXPECT_EQ(+permit.StartMinutes, 425);
  EXPECT_EQ(+permit.EndMinutes, 120);
  EXPECT_EQ(FieldText(permit.Requestor), "Track Foreman");
  EXPECT_EQ(store().ChangeCount, changes + 1) << "a stored change counts as unsaved track data";
  ASSERT_EQ(list.List()->model()->rowCount(), 1);
  EXPECT_EQ(Column(list, 2), QStringList{"07:05"});
  EXPECT_EQ(Cell(list, 0, 3), "02:00");
  // Days show as two-letter abbreviations from Sunday to Saturday, only for the days that are set.
  EXPECT_EQ(Cell(list, 0, 4), "SuMoTuWeThFrSa");
}

// The permit dialog opens with the caret in "From time", so that no key changes the track unseen, and Tab
// takes the fields as they stand: Number, From time, To time, Track name, Requestor, Reason, the days, the
// buttons. A Down key there changes no track.
TEST_F(DefinitionListsTest, ThePermitDialogFocusesFromTimeAndTabsAsTheFieldsStand) {
  TPermitInfo dialog(nullptr, store(), -1);
  dialog.show();
  QCoreApplication::processEvents();
  QWidget* first = dialog.focusWidget();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->objectName(), QString::number(res::IDC_DEF_FROM_TIME));
  QComboBox* track = Names(&dialog, res::IDC_PERMIT_DEF_TRACK);
  // The Down key goes to the focused From time field. The track combo's index must stay at -1, so
  // a stray arrow key picks no track.
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QCoreApplication::sendEvent(first, &down);
  EXPECT_EQ(track->currentIndex(), -1);

  QStringList order;
  QWidget* at = Field(&dialog, res::IDC_DEF_NUMBER);
  // Walks the focus chain from Number, at most 40 steps or until it comes back to Number. It keeps
  // each enabled widget that takes Tab focus and has an object name, which is its control id.
  for (int guard = 0; guard < 40; ++guard) {
    if ((at->focusPolicy() & Qt::TabFocus) != 0 && at->isEnabled() && !at->objectName().isEmpty())
      order << at->objectName();
    at = at->nextInFocusChain();
    if (at == Field(&dialog, res::IDC_DEF_NUMBER)) break;
  }
  QStringList expected;
  for (const int id :
       {res::IDC_DEF_NUMBER, res::IDC_DEF_FROM_TIME, res::IDC_DEF_TO_TIME, res::IDC_PERMIT_DEF_TRACK,
        res::IDC_PERMIT_DEF_REQUESTOR, res::IDC_PERMIT_DEF_REASON, 143, 144, 145, 146, 147, 148, 149, 1, 2, 141})
    expected << QString::number(id);
  EXPECT_EQ(order.join(",").toStdString(), expected.join(",").toStdString());
}

TEST_F(DefinitionListsTest, PermitTimesAreReadByTheTimeRule) {
  const struct {
    const char* typed;
    int minutes;  // -1 refused
  } cases[] = {{"7:05", 425}, {"705", 425},  {"0705", 425}, {"12:5", 725},
               {"2400", -1},  {"12:60", -1}, {"12345", -1}, {"", -1}};
  for (const auto& c : cases) {
    messages.Calls.clear();
    TPermitInfo dialog(nullptr, store(), -1);
    // A track is chosen and the to time is valid, so only the from time decides the result.
    Names(&dialog, res::IDC_PERMIT_DEF_TRACK)->setCurrentIndex(1);
    Field(&dialog, res::IDC_DEF_FROM_TIME)->setText(c.typed);
    Field(&dialog, res::IDC_DEF_TO_TIME)->setText("10:00");
    Click(&dialog, 1);
    if (c.minutes < 0) {
      // A result of 0 means the dialog was never accepted; the refusal must also leave no permit
      // in the store.
      EXPECT_EQ(dialog.result(), 0) << c.typed;
      EXPECT_EQ(Texts(), std::vector<std::string>{"The time entered in field \"From Time\" is incorrect.  The correct "
                                                  "formats are X:XX, XX:XX, XXX or XXXX."})
          << c.typed;
      EXPECT_EQ(PermitsInUse(), 0) << c.typed;
    } else {
      EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.typed;
      EXPECT_EQ(+store().GetPermitData(dialog.Slot()).StartMinutes, c.minutes) << c.typed;
      // Freeing the slot keeps the table empty, so each case starts from the same state.
      store().FreePermitData(dialog.Slot());
    }
  }
}

TEST_F(DefinitionListsTest, ARefusedAndCancelledNewPermitLeavesNoRecord) {
  // The slot once held a non-repeating definition: nothing of it comes back with a new one.
  const int old = Permit("AA-BB Main", 60, 120);
  PermitData stale = store().GetPermitData(old);
  stale.NonRepeating = 1;
  store().UpdatePermitData(old, stale);
  store().FreePermitData(old);

  TTPermit list(store(), nullptr);
  list.show();
  WhenModalOpens([&](QWidget* dialog) {
    ASSERT_NE(dialog, nullptr);
    Names(dialog, res::IDC_PERMIT_DEF_TRACK)->setCurrentIndex(0);
    // "25:00" is refused first. Then all days are unchecked with valid times, which brings the day
    // message, and Cancel closes the dialog.
    Field(dialog, res::IDC_DEF_FROM_TIME)->setText("25:00");
    Click(dialog, 1);
    for (int day = 0; day < 7; ++day) FindControl<QCheckBox>(dialog, 143 + day)->setChecked(false);
    Field(dialog, res::IDC_DEF_FROM_TIME)->setText("6:00");
    Field(dialog, res::IDC_DEF_TO_TIME)->setText("8:00");
    Click(dialog, 1);
    Click(dialog, 2);
  });
  Click(&list, res::IDC_LIST_NEW);
  // Two messages appear, the time one and then the day one, and nothing is stored.
  EXPECT_EQ(Texts().size(), 2u);
  EXPECT_EQ(Texts().back(), "You must schedule the block permit (track & time) for one day during the week.");
  EXPECT_EQ(PermitsInUse(), 0);
  EXPECT_EQ(list.List()->model()->rowCount(), 0);

  // A dialog opened with -1 is a new permit. Accepted, it takes the freed slot, and NonRepeating
  // comes back as 0.
  TPermitInfo dialog(nullptr, store(), -1);
  Names(&dialog, res::IDC_PERMIT_DEF_TRACK)->setCurrentIndex(0);
  Field(&dialog, res::IDC_DEF_FROM_TIME)->setText("6:00");
  Field(&dialog, res::IDC_DEF_TO_TIME)->setText("8:00");
  Click(&dialog, 1);
  ASSERT_EQ(dialog.Slot(), old);
  EXPECT_EQ(+store().GetPermitData(old).NonRepeating, 0);
}

TEST_F(DefinitionListsTest, PermitsSortByTrackOrByTimeEqualOnesInSlotOrder) {
  Permit("AA-BB Siding", 300, 400);  // 0
  Permit("AA-BB Main", 600, 700);    // 1
  Permit("AA-BB Main", 300, 400);    // 2
  Permit("AA-BB Siding", 300, 500);  // 3: equal to 0 in both keys
  TTPermit list(store(), nullptr);
  list.show();
  // The track sort orders by track, then start time. Main gives 2 (300) before 1 (600). Siding
  // gives 0 and 3, equal in both keys, in slot order.
  EXPECT_EQ(Column(list, 0), (QStringList{"2", "1", "0", "3"}));

  int rebuilds = 0;
  // Counting model resets shows that clicking the sort already in force rebuilds nothing.
  QObject::connect(list.List()->model(), &QAbstractItemModel::modelReset, [&] { ++rebuilds; });
  Click(&list, res::IDC_LIST_SORT_TRACK);
  EXPECT_EQ(rebuilds, 0) << "already sorted by track";
  Click(&list, res::IDC_LIST_SORT_TIME);
  // The time sort orders by start time, then track. At 300, Main's slot 2 comes before Siding's 0
  // and 3, which stay in slot order, and 1 at 600 comes last.
  EXPECT_EQ(Column(list, 0), (QStringList{"2", "0", "3", "1"}));
}

TEST_F(DefinitionListsTest, APermitOnAVanishedTrackForgetsItAsItOpens) {
  // "ZZ-YY Gone" matches no track built from the blocks.
  const int slot = Permit("ZZ-YY Gone", 60, 120);
  TTPermit list(store(), nullptr);
  list.show();
  Select(list, 0);
  WhenModalOpens([&](QWidget* dialog) {
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Field(dialog, res::IDC_DEF_NUMBER)->text(), QString::number(slot));
    // The dialog shows the slot number but no track, since the stored name is not among those
    // offered.
    EXPECT_EQ(Names(dialog, res::IDC_PERMIT_DEF_TRACK)->currentIndex(), -1);
    Click(dialog, 2);
  });
  Click(&list, res::IDC_LIST_EDIT);
  // Even after Cancel the stored track name is now empty, while the times stay as they were.
  EXPECT_EQ(FieldText(store().GetPermitData(slot).TrackName), "");
  EXPECT_EQ(+store().GetPermitData(slot).StartMinutes, 60);
}

TEST_F(DefinitionListsTest, PermitEditAndDeleteNeedOneRowAndAFullTableRefusesNew) {
  TTPermit list(store(), nullptr);
  list.show();
  // With no row selected, Edit and Delete each show the same selection message and do nothing
  // else.
  Click(&list, res::IDC_LIST_EDIT);
  Click(&list, res::IDC_LIST_DELETE);
  EXPECT_EQ(Texts(), std::vector<std::string>(
                         2,
                         "A block permit (track & time) has not be selected.  Select a block permit by placing the "
                         "mouse pointer on the name and then click the mouse left or right button."));

  // Fills every permit slot, each with its own start time i, then rebuilds the list so it shows
  // them.
  for (int i = 0; i < kMaxPermitData; ++i) Permit("AA-BB Main", static_cast<int16_t>(i), 700);
  list.ListBuild();
  messages.Calls.clear();
  Click(&list, res::IDC_LIST_NEW);
  // With the table full, New opens no dialog; only the maximum message appears.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(Texts(), std::vector<std::string>{"The maximum of 300 block permits (track & time) have been assigned.  "
                                              "You will have delete a block permit to add another."});

  // All permits share one track and the start times rise with the slot, so row 5 is slot 5.
  Select(list, 5);
  const int32_t changes = store().ChangeCount;
  Click(&list, res::IDC_LIST_DELETE);
  EXPECT_EQ(+store().GetPermitData(5).InUse, 0);
  EXPECT_EQ(list.List()->model()->rowCount(), kMaxPermitData - 1);
  EXPECT_EQ(store().ChangeCount, changes + 1);
}

// ------------------------------------------------------------------------------------------ slow orders

TEST_F(DefinitionListsTest, SlowOrdersShowASpeedColumnPairPerTrainTypeInUse) {
  Slow("Block 0001", 600, 660, 0, {0, 1, 1, 1, 1, 1, 0});
  Slow("Switch 0004", -1, -1, 1, {0, 1, 0, 0, 0, 0, 0});
  TTSlow list(store(), nullptr);
  list.show();
  EXPECT_EQ(list.windowTitle(), "Slow Orders");
  const QAbstractItemModel* model = list.List()->model();
  // Six fixed columns, then a Left/Right pair for each of the two train types in use: 6 + 2 × 2 =
  // 10.
  ASSERT_EQ(model->columnCount(), 10);
  EXPECT_EQ(model->headerData(6, Qt::Horizontal).toString(), "Freight(Left)");
  EXPECT_EQ(model->headerData(9, Qt::Horizontal).toString(), "Local(Right)");
  // By name the block comes first; by time the permanent order does.
  EXPECT_EQ(Column(list, 0), (QStringList{"0", "1"}));
  Click(&list, res::IDC_LIST_SORT_TIME);
  // By time, the permanent order, stored with -1 times, comes first.
  EXPECT_EQ(Column(list, 0), (QStringList{"1", "0"}));
  QStringList permanent;
  for (int column = 1; column < 10; ++column) permanent << Cell(list, 0, column);
  // The permanent order shows "Yes", empty times and all seven days, though only Monday is set.
  // The speeds 25 and 40 fall under Freight(Left) and Local(Right).
  EXPECT_EQ(permanent, (QStringList{"Switch 0004", "Yes", "", "", "SuMoTuWeThFrSa", "25", "", "", "40"}));
  EXPECT_EQ(Cell(list, 1, 5), "MoTuWeThFr");

  // A train type taken into use shows at the next rebuild.
  TrainType train = store().GetTrainType(1);
  train.InUse = 1;
  SetFieldText(train.Name, "Passenger");
  store().UpdateTrainType(1, train);
  list.ListBuild();
  EXPECT_EQ(model->columnCount(), 12);
  EXPECT_EQ(model->headerData(8, Qt::Horizontal).toString(), "Passenger(Left)");
}

TEST_F(DefinitionListsTest, SlowOrderDialogChecksNameSpeedsAndDays) {
  TerritoryOptions units = store().GetTerritoryOptions();
  // Units = 1 makes the dialog heading read MPH.
  units.Units = 1;
  store().UpdateTerritoryOptions(units);
  TSlowInfo dialog(nullptr, store(), -1);
  EXPECT_EQ(FindControl<QLabel>(&dialog, res::IDC_SLOW_HEADING)->text(), "SLOW ORDER SPEEDS MPH");
  EXPECT_EQ(FindControl<QLabel>(&dialog, res::IDC_SLOW_TYPE_LABELS[2])->text(), "Local");
  // The label of a train type not in use is empty.
  EXPECT_EQ(FindControl<QLabel>(&dialog, res::IDC_SLOW_TYPE_LABELS[1])->text(), "");
  QComboBox* names = Names(&dialog, res::IDC_SLOW_NAME);
  QStringList offered;
  for (int i = 0; i < names->count(); ++i) offered << names->itemText(i);
  // The names offered are the blocks that are not connectors, so block 3 is missing, then switch 4
  // and the two tracks.
  EXPECT_EQ(offered, (QStringList{"Block 0000", "Block 0001", "Block 0002", "Switch 0004", "Track AA-BB Main",
                                  "Track AA-BB Siding"}));

  Click(&dialog, 1);
  EXPECT_EQ(Texts().back(), "You must assign a track/block/switch to the slow order.");
  // Index 4 is "Track AA-BB Main".
  names->setCurrentIndex(4);
  FindControl<QCheckBox>(&dialog, res::IDC_SLOW_PERMANENT)->setChecked(true);
  // A permanent order ignores the time fields, so this bad from time raises no message.
  Field(&dialog, res::IDC_DEF_FROM_TIME)->setText("99:99");  // not read for a permanent order
  // Both "0" and "000" count as a zero speed. The refused field gets focus, unless the dialog has
  // already closed.
  for (const char* refused : {"0", "000"}) {
    Field(&dialog, res::IDC_SLOW_RIGHT_SPEEDS[2])->setText(refused);
    Click(&dialog, 1);
    EXPECT_EQ(Texts().back(), kNoSpeed);
    EXPECT_TRUE(Field(&dialog, res::IDC_SLOW_RIGHT_SPEEDS[2])->hasFocus() || !dialog.isVisible());
  }
  Field(&dialog, res::IDC_SLOW_RIGHT_SPEEDS[2])->setText("45");
  // A speed typed for a train type not in use is dropped; it is stored as -1.
  Field(&dialog, res::IDC_SLOW_LEFT_SPEEDS[1])->setText("30");  // a type not in use keeps no speed
  for (int day = 0; day < 7; ++day) FindControl<QCheckBox>(&dialog, 143 + day)->setChecked(false);
  Click(&dialog, 1);
  EXPECT_EQ(Texts().back(), "You must schedule the slow order for one day during the week.");
  EXPECT_EQ(SlowOrdersInUse(), 0);
  // Box 147, the fifth day box, sets Days[4].
  FindControl<QCheckBox>(&dialog, 147)->setChecked(true);
  Click(&dialog, 1);
  ASSERT_EQ(dialog.result(), QDialog::Accepted);

  const SlowData order = store().GetSlowData(dialog.Slot());
  EXPECT_EQ(FieldText(order.Location), "Track AA-BB Main");
  EXPECT_EQ(+order.Permanent, 1);
  // A permanent order stores its start time as -1.
  EXPECT_EQ(+order.StartMinutes, -1);
  EXPECT_EQ(RightSpeeds(order)[2], 45);
  EXPECT_EQ(LeftSpeeds(order)[2], -1) << "an empty field is no speed";
  EXPECT_EQ(LeftSpeeds(order)[1], -1);
  EXPECT_EQ(+order.Days[4], 1);
}

TEST_F(DefinitionListsTest, SlowOrderTimesAndTheStaleName) {
  TSlowInfo timed(nullptr, store(), -1);
  Names(&timed, res::IDC_SLOW_NAME)->setCurrentIndex(0);
  // "22:00" gives 1320 minutes. The to time "x" is refused with a message that names "To Time".
  Field(&timed, res::IDC_DEF_FROM_TIME)->setText("22:00");
  Field(&timed, res::IDC_DEF_TO_TIME)->setText("x");
  Click(&timed, 1);
  EXPECT_EQ(Texts().back(),
            "The time entered in field \"To Time\" is incorrect.  The correct formats are X:XX, XX:XX, XXX or XXXX.");
  // "200" is read as 2:00, 120 minutes, and is accepted although it is earlier than the from time.
  Field(&timed, res::IDC_DEF_TO_TIME)->setText("200");
  Click(&timed, 1);
  ASSERT_EQ(timed.result(), QDialog::Accepted);
  EXPECT_EQ(+store().GetSlowData(timed.Slot()).StartMinutes, 1320);
  EXPECT_EQ(+store().GetSlowData(timed.Slot()).EndMinutes, 120);

  // Switch 9 is not in use in the fixture, so its name is not among those offered.
  const int gone = Slow("Switch 0009", 60, 120, 0, {1, 1, 1, 1, 1, 1, 1});
  TTSlow list(store(), nullptr);
  list.show();
  // By name, "Block 0000" from the dialog above is row 0, so row 1 is the order on switch 9.
  Select(list, 1);
  WhenModalOpens([&](QWidget* dialog) {
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Names(dialog, res::IDC_SLOW_NAME)->currentIndex(), -1);
    // The speeds are still loaded although the name was dropped.
    EXPECT_EQ(Field(dialog, res::IDC_SLOW_LEFT_SPEEDS[0])->text(), "25");
    Click(dialog, 2);
  });
  Click(&list, res::IDC_LIST_EDIT);
  // Cancel does not restore the stale location; opening the order for edit has already cleared it
  // in the store.
  EXPECT_EQ(FieldText(store().GetSlowData(gone).Location), "");
  EXPECT_EQ(list.List()->selectionModel()->selectedRows().size(), 1) << "the row stays selected";
}

TEST_F(DefinitionListsTest, AFullSlowOrderTableRefusesNewAndACancelledNewLeavesNoRow) {
  TTSlow list(store(), nullptr);
  list.show();
  WhenModalOpens([&](QWidget* dialog) {
    ASSERT_NE(dialog, nullptr);
    Names(dialog, res::IDC_SLOW_NAME)->setCurrentIndex(0);
    Field(dialog, res::IDC_DEF_FROM_TIME)->setText("6:00");
    Field(dialog, res::IDC_DEF_TO_TIME)->setText("7:00");
    // A Left speed of 0 is refused. The dialog is then cancelled, leaving no record and no row.
    Field(dialog, res::IDC_SLOW_LEFT_SPEEDS[0])->setText("0");
    Click(dialog, 1);
    Click(dialog, 2);
  });
  Click(&list, res::IDC_LIST_NEW);
  EXPECT_EQ(Texts(), std::vector<std::string>{kNoSpeed});
  EXPECT_EQ(SlowOrdersInUse(), 0);
  EXPECT_EQ(list.List()->model()->rowCount(), 0);

  // No rebuild is needed: New refuses on a full table before any dialog opens.
  for (int i = 0; i < kMaxSlowData; ++i) Slow("Block 0000", 60, 120, 0, {1, 1, 1, 1, 1, 1, 1});
  messages.Calls.clear();
  Click(&list, res::IDC_LIST_NEW);
  EXPECT_EQ(Texts(), std::vector<std::string>{"The maximum of 200 slow orders have been assigned.  You will have "
                                              "delete a slow order to add another."});
}

// ------------------------------------------------------------------------------------------ the track file

class DefinitionsInTheTrackFile : public DefinitionListsTest {
 protected:
  // The demonstration territory is built on top of the fixture's data, so these tests start from
  // the counts found here.
  DefinitionsInTheTrackFile() { territory::BuildDemonstrationTerritory(store()); }
  std::string File() { return (folder() / "edited.trk").string(); }
  void SaveAndReload() {
    // Write and Load return 0 on success. An ASSERT failing here leaves only this helper, which is
    // why the test checks HasFatalFailure afterwards.
    ASSERT_EQ(TrackFile(store()).Write(File(), 0), 0);
    ASSERT_EQ(TrackFile(store()).Load(File(), -1), 0);
  }
};

TEST_F(DefinitionsInTheTrackFile, AStoredPermitAndSlowOrderComeBackAndCancelledOnesLeaveNothing) {
  const int permits = PermitsInUse();
  const int slowOrders = SlowOrdersInUse();
  TTPermit permitList(store(), nullptr);
  permitList.show();
  // The comma runs OK first, refused since nothing is chosen, and then Cancel, so each New ends
  // without a record.
  WhenModalOpens([&](QWidget* dialog) { Click(dialog, 1), Click(dialog, 2); });
  Click(&permitList, res::IDC_LIST_NEW);
  TTSlow slowList(store(), nullptr);
  slowList.show();
  WhenModalOpens([&](QWidget* dialog) { Click(dialog, 1), Click(dialog, 2); });
  Click(&slowList, res::IDC_LIST_NEW);
  EXPECT_EQ(PermitsInUse(), permits);
  EXPECT_EQ(SlowOrdersInUse(), slowOrders);

  TPermitInfo permit(nullptr, store(), -1);
  // The first offered track is chosen, and its text is kept to compare after the reload.
  Names(&permit, res::IDC_PERMIT_DEF_TRACK)->setCurrentIndex(0);
  const std::string track = Names(&permit, res::IDC_PERMIT_DEF_TRACK)->currentText().toStdString();
  Field(&permit, res::IDC_DEF_FROM_TIME)->setText("705");
  Field(&permit, res::IDC_DEF_TO_TIME)->setText("9:30");
  Field(&permit, res::IDC_PERMIT_DEF_REASON)->setText("Rail grinding");
  Click(&permit, 1);
  ASSERT_EQ(permit.result(), QDialog::Accepted);
  TSlowInfo order(nullptr, store(), -1);
  Names(&order, res::IDC_SLOW_NAME)->setCurrentIndex(0);
  const std::string name = Names(&order, res::IDC_SLOW_NAME)->currentText().toStdString();
  FindControl<QCheckBox>(&order, res::IDC_SLOW_PERMANENT)->setChecked(true);
  Field(&order, res::IDC_SLOW_LEFT_SPEEDS[0])->setText("15");
  Click(&order, 1);
  ASSERT_EQ(order.result(), QDialog::Accepted);
  // Each accepted dialog marks the track data as changed.
  EXPECT_TRUE(store().TrackDataChanged());
  SaveAndReload();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(PermitsInUse(), permits + 1) << "the cancelled New left nothing in the file";
  EXPECT_EQ(SlowOrdersInUse(), slowOrders + 1);

  const PermitData storedPermit = store().GetPermitData(permit.Slot());
  EXPECT_EQ(FieldText(storedPermit.TrackName), track);
  // "705" gives 425 minutes and "9:30" gives 9 × 60 + 30 = 570.
  EXPECT_EQ(+storedPermit.StartMinutes, 425);
  EXPECT_EQ(+storedPermit.EndMinutes, 570);
  EXPECT_EQ(FieldText(storedPermit.Reason), "Rail grinding");
  const SlowData storedOrder = store().GetSlowData(order.Slot());
  EXPECT_EQ(FieldText(storedOrder.Location), name);
  EXPECT_EQ(+storedOrder.Permanent, 1);
  EXPECT_EQ(LeftSpeeds(storedOrder)[0], 15);
}

}  // namespace
