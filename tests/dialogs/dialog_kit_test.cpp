// The dialog kit: controls by id, field checks one message at a time, the
// property sheet's pages and Apply, help, the read-only refusal and the lock.
#include "dialogs/dialog_kit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QValidator>

#include "platform/controls.h"
#include "platform/property_sheet.h"
#include "tests/shell/gui_app.h"
#include "tests/support/store_fixture.h"

namespace {

// A key as the keyboard gives it to the field.
void Key(QWidget* field, int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // sendEvent delivers synchronously, so the field has handled the press before the release, and
  // the field sees a whole keystroke.
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QApplication::sendEvent(field, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QApplication::sendEvent(field, &release);
}

// The constructor makes sure a QApplication exists before any test builds a widget. The fixture
// supplies store(), the recorded messages and the shell's help count.
class DialogKitTest : public StoreFixture {
 protected:
  DialogKitTest() { EnsureQApplication(); }
  // Collects every recorded message's text in the order shown, so a test can compare the whole
  // sequence at once.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const MessageCall& call : messages.Calls) texts.push_back(call.Text);
    return texts;
  }
};

TEST_F(DialogKitTest, TypedFieldsTakeOnlyTheirCharactersAndAreFoundById) {
  QDialog dialog;
  QLineEdit* time = MakeTimeField(&dialog, 103, "06:00");
  QLineEdit* number = MakeNumberField(&dialog, 111, "0", 2);
  MakeReadOnlyField(&dialog, 7285, "east.ply", 254);
  // Lookup is by the id given at creation, and the type takes part in the match: id 103 asked for
  // as a button yields nullptr.
  EXPECT_EQ(FindControl<QLineEdit>(&dialog, 103), time);
  EXPECT_TRUE(FindControl<QLineEdit>(&dialog, 7285)->isReadOnly());
  EXPECT_EQ(FindControl<QPushButton>(&dialog, 103), nullptr);
  // The time field's limit is 5, the length of a text such as 06:00. The number field takes the 2
  // passed in.
  EXPECT_EQ(FieldLimitOf(time), 5);
  EXPECT_EQ(FieldLimitOf(number), 2);

  // Each case calls the field's validator directly. Time fields refuse 9a05 and -1 for their
  // letter and sign, and number fields refuse 1: and x.
  const struct {
    QLineEdit* field;
    const char* text;
    bool accepted;
  } cases[] = {{time, "9:05", true}, {time, "9a05", false}, {time, "-1", false},
               {number, "12", true}, {number, "1:", false}, {number, "x", false}};
  for (const auto& c : cases) {
    QString text = c.text;
    int at = 0;
    EXPECT_EQ(c.field->validator()->validate(text, at) == QValidator::Acceptable, c.accepted) << c.text;
  }
}

// The typing limit governs typing: a stored value longer than it is shown whole and given back as stored
// until the user changes the field.
TEST_F(DialogKitTest, AStoredValueIsShownWholeAndKeptUntilTheFieldIsEdited) {
  QDialog dialog;
  // The stored 65535 is five digits in a field whose typing limit is 1. The reason text shown next
  // is 30 characters against a limit of 20.
  QLineEdit* bells = MakeNumberField(&dialog, 2015, "65535", 1);
  QLineEdit* reason = MakeTextField(&dialog, 106, "", 20);
  ShowStoredText(reason, "Rail renewal between the posts");
  EXPECT_EQ(bells->text(), "65535");
  EXPECT_EQ(reason->text(), "Rail renewal between the posts");
  EXPECT_FALSE(TextEdited(bells));
  // Untouched, the field gives back the stored 65535 passed as the second argument.
  EXPECT_EQ(KeptNumber<uint16_t>(bells, 65535, 0), 65535);
  // The field's one limit stands: a stored text past it may be shortened, never lengthened.
  reason->setFocus();
  // At the end of the text an x would make 31 characters, past 20, so it is refused. Backspace
  // brings the text to 29 and stands, because shortening is allowed even above the limit.
  reason->end(false);
  Key(reason, Qt::Key_X, "x");
  EXPECT_EQ(reason->text(), "Rail renewal between the posts");
  Key(reason, Qt::Key_Backspace, "");
  EXPECT_EQ(reason->text(), "Rail renewal between the post");
  EXPECT_TRUE(TextEdited(reason));
  // Nor is a new text past it kept in its place, pasted over the whole or over a part: only taking out stands.
  QApplication::clipboard()->setText("Bridge deck works, km 12");  // 24 characters, shorter than the text shown
  // Pasting 24 characters over the whole text would still leave 24, past 20, so the paste is
  // refused whole.
  reason->selectAll();
  reason->paste();
  EXPECT_EQ(reason->text(), "Rail renewal between the post") << "a paste past the limit keeps nothing";
  // Typing B over the 4 selected characters would give 29 - 4 + 1 = 26, still past 20, so nothing
  // changes.
  reason->setSelection(0, 4);
  Key(reason, Qt::Key_B, "B");
  EXPECT_EQ(reason->text(), "Rail renewal between the post") << "a character typed over a part";
  // Deleting 5 characters leaves 24. It only takes out, so it stands though 24 is above the limit.
  reason->setSelection(0, 5);
  Key(reason, Qt::Key_Delete, "");
  EXPECT_EQ(reason->text(), "renewal between the post");
  QApplication::clipboard()->setText("Bridge works");
  reason->selectAll();
  reason->paste();
  EXPECT_EQ(reason->text(), "Bridge works") << "a paste within the limit replaces the text";
  // Showing a shorter stored text does not move the limit down to its 5 characters.
  ShowStoredText(reason, "short");
  EXPECT_EQ(FieldLimitOf(reason), 20) << "the limit stays the field's own";

  // setText counts as an edit, so the field now yields 3. Once the field is cleared it yields the
  // third argument, 0.
  bells->setText("3");
  EXPECT_TRUE(TextEdited(bells));
  EXPECT_EQ(KeptNumber<uint16_t>(bells, 65535, 0), 3);
  bells->clear();
  EXPECT_EQ(KeptNumber<uint16_t>(bells, 65535, 0), 0) << "an emptied field gives its none";
}

// An edit that would take a field past its limit keeps nothing of it, typed or pasted, through the keys or
// the field's own paste: 13 characters pasted into a field of 10 leave it as it was, never a cut copy.
TEST_F(DialogKitTest, AnEditPastTheLimitIsRefusedWholeTypedOrPasted) {
  QDialog dialog;
  QLineEdit* id = MakeTextField(&dialog, 7296, "", 10);
  QLineEdit* length = MakeNumberField(&dialog, 7311, "", 6);
  dialog.show();
  // Each row runs by paste() and by Ctrl+V from the end of Before. In the id field, 10 characters
  // fit and 13 do not, and 5 + 5 fit but 5 + 6 do not. In the length field, 2 + 4 fit but 2 + 5 do
  // not, and 3a is refused for its letter.
  const struct {
    QLineEdit* Field;
    const char* Before;
    const char* Pasted;
    const char* After;
  } cases[] = {
      {id, "", "1234567890", "1234567890"},  // exactly the limit is taken
      {id, "", "1234567890ABC", ""},         // past it: nothing
      {id, "12345", "ABCDE", "12345ABCDE"}, {id, "12345", "ABCDEF", "12345"}, {length, "12", "3456", "123456"},
      {length, "12", "34567", "12"},        {length, "12", "3a", "12"},  // a character the field does not take refuses
                                                                         // the paste too
  };
  for (const auto& c : cases) {
    for (const bool byKeys : {false, true}) {
      c.Field->setText(c.Before);
      c.Field->setFocus();
      c.Field->end(false);
      QApplication::clipboard()->setText(c.Pasted);
      if (byKeys)
        Key(c.Field, Qt::Key_V, QString(QChar(0x16)), Qt::ControlModifier);
      else
        c.Field->paste();
      EXPECT_EQ(c.Field->text(), c.After) << c.Before << " + " << c.Pasted << (byKeys ? " by the keys" : "");
    }
  }
  // Nine characters leave room for one, so A makes ten and B is refused.
  id->setText("123456789");
  Key(id, Qt::Key_A, "A");
  Key(id, Qt::Key_B, "B");
  EXPECT_EQ(id->text(), "123456789A") << "typing stops at the limit";
}

TEST_F(DialogKitTest, ChecksStopAtTheFirstWrongFieldWithOneMessageAndFocusIt) {
  QDialog dialog;
  QLineEdit* from = MakeTimeField(&dialog, 155, "25:00");
  QLineEdit* to = MakeTimeField(&dialog, 156, "99");
  dialog.show();
  FieldChecks checks;
  // Add returns the checks so calls chain, and Run goes through the fields in the order they were
  // added.
  checks.Add(from, TimeFieldCheck(store(), "From Time")).Add(to, TimeFieldCheck(store(), "To Time"));

  // Both times are wrong, yet only From Time, added first, gives a message. It gets the focus with
  // its whole text selected.
  EXPECT_FALSE(checks.Run());
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_EQ(messages.Calls[0].Text,
            "The time entered in field \"From Time\" is incorrect.  The correct formats are X:XX, XX:XX, XXX or XXXX.");
  EXPECT_EQ(messages.Calls[0].Icon, MessageIcon::Error);
  EXPECT_EQ(dialog.focusWidget(), from);
  EXPECT_EQ(from->selectedText(), "25:00");

  from->setText("6:00");
  to->setText("1030");
  // With 6:00 and the four-digit 1030 both accepted, Run succeeds and adds no message.
  EXPECT_TRUE(checks.Run());
  EXPECT_EQ(messages.Calls.size(), 1u);
}

// A page that records what the sheet asked of it and refuses when told to.
class RecordingPage : public PropertyPage {
 public:
  // The page keeps a reference to the log, so the log must outlive it.
  RecordingPage(const QString& title, int id, std::vector<std::string>& log) : PropertyPage(title, id), log_(log) {}
  void SetActive() override { log_.push_back(Title().toStdString() + " active"); }
  // The kill is logged even when refused, which is why a refused switch still leaves a kill in the
  // log.
  bool KillActive() override {
    log_.push_back(Title().toStdString() + " kill");
    return !RefuseLeave;
  }
  bool Apply() override {
    log_.push_back(Title().toStdString() + " apply");
    return !RefuseApply;
  }
  void Help() override { log_.push_back(Title().toStdString() + " help"); }
  // Emits Changed as an edit on the page would. The sheet answers it by enabling button 0x3021.
  void Change() { emit Changed(); }
  bool RefuseLeave = false;
  bool RefuseApply = false;

 private:
  std::vector<std::string>& log_;
};

class PropertySheetTest : public DialogKitTest {
 protected:
  PropertySheetTest() {
    sheet.AddPage(general);
    sheet.AddPage(speeds);
  }
  QPushButton* Button(int id) { return FindControl<QPushButton>(&sheet, id); }
  QTabWidget* Tabs() { return sheet.findChild<QTabWidget*>(); }

  // log is declared before sheet, so it is built before the sheet and destroyed after it.
  std::vector<std::string> log;
  PropertySheet sheet{nullptr, "Block Properties", 1};
  // The pages are handed to the sheet in the constructor body, after every member, log included,
  // is built.
  RecordingPage* general = new RecordingPage("General", 41, log);
  RecordingPage* speeds = new RecordingPage("Speed", 42, log);
};

TEST_F(PropertySheetTest, OpensOnTheStartPageAndLeavesAPageOnlyWhenItAgrees) {
  sheet.show();
  // Showing the sheet activates only the start page, index 1.
  EXPECT_EQ(sheet.CurrentPage(), speeds);
  EXPECT_EQ(log, std::vector<std::string>{"Speed active"});

  // A refused kill makes SelectPage fail and keeps tab 1. The next try logs a second kill before
  // General becomes active.
  speeds->RefuseLeave = true;
  EXPECT_FALSE(sheet.SelectPage(0));
  EXPECT_EQ(Tabs()->currentIndex(), 1);
  speeds->RefuseLeave = false;
  EXPECT_TRUE(sheet.SelectPage(0));
  EXPECT_EQ(sheet.CurrentPage(), general);
  EXPECT_EQ(log, (std::vector<std::string>{"Speed active", "Speed kill", "Speed kill", "General active"}));

  // Button 0x0009 sends Help to the current page, now General. A page can also be found by its own
  // id.
  Button(0x0009)->click();
  EXPECT_EQ(log.back(), "General help");
  EXPECT_EQ(FindControl<PropertyPage>(&sheet, 42), speeds);
}

TEST_F(PropertySheetTest, ApplyIsEnabledByAChangeAndStoresEveryPage) {
  sheet.show();
  EXPECT_FALSE(Button(0x3021)->isEnabled());
  general->Change();
  ASSERT_TRUE(Button(0x3021)->isEnabled());
  log.clear();
  // The sheet first asks the current page, Speed, to be left, then applies each page in the order
  // added. Afterwards the button is disabled again and the sheet stays open.
  Button(0x3021)->click();
  EXPECT_EQ(log, (std::vector<std::string>{"Speed kill", "General apply", "Speed apply"}));
  EXPECT_FALSE(Button(0x3021)->isEnabled());
  EXPECT_TRUE(sheet.isVisible());
}

TEST_F(PropertySheetTest, OkStaysOpenOnAPageThatRefusesToStore) {
  sheet.show();
  general->RefuseApply = true;
  // Button 1 applies the pages. General refusing keeps the sheet open, brings General forward and
  // leaves result at 0.
  Button(1)->click();
  EXPECT_TRUE(sheet.isVisible());
  EXPECT_EQ(sheet.CurrentPage(), general);
  EXPECT_EQ(sheet.result(), 0);

  general->RefuseApply = false;
  Button(1)->click();
  EXPECT_FALSE(sheet.isVisible());
  EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

TEST_F(DialogKitTest, HelpWithoutAViewerSaysSo) {
  // HelpAvailable at 0 and at 1 both end in the not-available call, so two calls are counted.
  for (uint8_t available : {0, 1}) {
    store().HelpAvailable = available;
    ShowHelp(store(), "block permit request");
  }
  EXPECT_EQ(shell.HelpNotAvailableCalls, 2);
}

TEST_F(DialogKitTest, ReadOnlyRefusalAndTheOneDialogLock) {
  RefuseReadOnlyChange(store());
  {
    // While first is held, a second lock is refused and shows the second message. Leaving the
    // block releases first and sets DialogOpen back to 0.
    DialogLock first(store());
    EXPECT_TRUE(first.Held());
    DialogLock second(store());
    EXPECT_FALSE(second.Held());
  }
  EXPECT_EQ(store().Run.DialogOpen, 0);
  DialogLock again(store());
  EXPECT_TRUE(again.Held());
  EXPECT_EQ(Texts(), (std::vector<std::string>{
                         "You cannot make changes to the data shown in this display.  You must use Quarnel to change "
                         "the data.",
                         "You cannot open a new Dialog Box until all open Dialog Boxes are closed"}));
}

}  // namespace
