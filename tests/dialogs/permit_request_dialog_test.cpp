/*
 * Drives the modeless permit request window end to end: each fixture raises a Monday permit
 * request through the engine, expects it in slot 0 and opens its window through
 * PermitRequestWindows. Tests read the fields, the validator and the buttons, press Authorized,
 * Request Later, Escape and Help, and check the permit status the store keeps, DialogOpen
 * included. A window closed by its own buttons stays reachable, hidden, until posted deferred
 * deletions run. The engine's Close and CloseAll remove it at once.
 */
#include "dialogs/permit_request_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

#include "engine/engine.h"
#include "platform/controls.h"
#include "resources/permit_request_ids.h"
#include "store/fixed_text.h"
#include "tests/shell/gui_app.h"
#include "tests/support/permit_request_fixture.h"
#include "tests/support/store_fixture.h"

namespace {

// Times are compared as MondayAt values, the form the status fields hold.
constexpr int32_t At(int hour, int minute) { return MondayAt(hour, minute); }

// A Monday 06:00-10:00 permit whose request the minute step raised at 05:59 in slot 0.
class PermitRequestDialogTest : public StoreFixture {
 protected:
  PermitRequestDialogTest() {
    EnsureQApplication();
    RaiseMondayPermitRequest(store(), engine);
    // Confirms that exactly one request, slot 0, was raised before its window opens.
    EXPECT_EQ(dialogs.PermitRequests, std::vector<int>{0});
    windows.Open(0);
  }

  TPermitRequestDialog* Window() { return windows.Window(0); }
  QString Text(int id) { return Window()->Field(id)->text(); }
  // Buttons are found by objectName, which holds the resource id as decimal text.
  void Click(int id) { Window()->findChild<QPushButton*>(QString::number(id))->click(); }
  void Type(int id, const QString& text) { Window()->Field(id)->setText(text); }
  PermitStatus Status() { return store().GetPermitStatus(0); }
  // Runs pending deferred deletions so a window closed by its own button can be seen to be gone.
  static void DeleteClosedWindows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  // engine is declared first because windows is built from it.
  Engine engine{store()};
  PermitRequestWindows windows{engine, nullptr};
};

// The request shows the permit's texts as every window reads a record's text, a byte a character, even where
// their first bytes are those of a UTF-8 byte order mark.
class PermitRequestTextsTest : public StoreFixture {
 protected:
  // No request is raised here, so a test can change the permit's texts first.
  PermitRequestTextsTest() { EnsureQApplication(); }
  Engine engine{store()};
  PermitRequestWindows windows{engine, nullptr};
};

TEST_F(PermitRequestTextsTest, ShowsThePermitsTextsAByteACharacter) {
  RaiseMondayPermitRequest(store(), engine);
  PermitData permit = store().GetPermitData(0);
  // The texts hold bytes beyond ASCII, two opening with the mark's three bytes. Each expected
  // string is those same bytes taken one per character, with no mark stripped.
  SetFieldText(permit.TrackName, "S\xFC-\x80 Main");
  SetFieldText(permit.Requestor, "\xEF\xBB\xBFTrack gang");
  SetFieldText(permit.Reason, "\xEF\xBB\xBF\xC3\xA9t\xE9");
  store().UpdatePermitData(0, permit);
  windows.Open(0);
  ASSERT_NE(windows.Window(0), nullptr);
  const struct {
    int id;
    const char* text;
  } fields[] = {{res::IDC_PERMIT_TRACK_NAME, "Sü-€ Main"},
                {res::IDC_PERMIT_REQUESTOR, "ï»¿Track gang"},
                {res::IDC_PERMIT_REASON, "ï»¿Ã©té"}};
  for (const auto& field : fields)
    EXPECT_EQ(windows.Window(0)->Field(field.id)->text().toStdString(), field.text) << field.id;
}

TEST_F(PermitRequestDialogTest, ShowsTheRequestModeless) {
  TPermitRequestDialog* window = Window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  // The request is modeless and counts as an open dialog in the permit's status.
  EXPECT_FALSE(window->isModal());
  EXPECT_EQ(window->windowTitle(), "Permit (Track & Time) Request");
  EXPECT_EQ(Status().DialogOpen, 1);

  const struct {
    int id;
    const char* text;
    bool typed;
  } fields[] = {{res::IDC_PERMIT_TRACK_NAME, "AA-BB Main", false}, {res::IDC_PERMIT_REQUESTOR, "Track gang 4", false},
                {res::IDC_PERMIT_REASON, "Tie renewal", false},    {res::IDC_PERMIT_FROM_TIME, "05:59", false},
                {res::IDC_PERMIT_TO_TIME, "09:59", false},         {res::IDC_PERMIT_GRANTED_FROM, "05:59", true},
                {res::IDC_PERMIT_GRANTED_TO, "09:59", true}};
  // Only the two granted times take typing, and every field's limit is 20.
  for (const auto& field : fields) {
    QLineEdit* edit = window->Field(field.id);
    ASSERT_NE(edit, nullptr) << field.id;
    EXPECT_EQ(edit->text(), field.text) << field.id;
    EXPECT_EQ(edit->isReadOnly(), !field.typed) << field.id;
    EXPECT_EQ(FieldLimitOf(edit), 20) << field.id;
  }
  // The granted times take digits and colons only.
  const QValidator* validator = window->Field(res::IDC_PERMIT_GRANTED_FROM)->validator();
  ASSERT_NE(validator, nullptr);
  QString typed = "6:3a";
  int position = 0;
  EXPECT_EQ(validator->validate(typed, position), QValidator::Invalid);
  typed = "06:30";
  EXPECT_EQ(validator->validate(typed, position), QValidator::Acceptable);

  const struct {
    int id;
    const char* text;
  } buttons[] = {{res::IDC_PERMIT_AUTHORIZED, "Authorized"},
                 {res::IDC_PERMIT_REQUEST_LATER, " Request Later"},
                 {res::IDC_PERMIT_HELP, "Help"}};
  // The leading space in Request Later is part of the expected caption.
  for (const auto& button : buttons) {
    auto* widget = window->findChild<QPushButton*>(QString::number(button.id));
    ASSERT_NE(widget, nullptr) << button.id;
    EXPECT_EQ(widget->text(), button.text);
  }
}

TEST_F(PermitRequestDialogTest, AuthorizedGrantsTheTypedTimesAndCloses) {
  Type(res::IDC_PERMIT_GRANTED_FROM, "06:00");
  Type(res::IDC_PERMIT_GRANTED_TO, "10:00");
  // The typed times become the permit's start and end, and its state turns authorized. DialogOpen
  // drops to 0 and the window is hidden but not yet deleted.
  Click(res::IDC_PERMIT_AUTHORIZED);
  const PermitStatus status = Status();
  EXPECT_EQ(+status.State, kPermitAuthorized);
  EXPECT_EQ(+status.StartTime, At(6, 0));
  EXPECT_EQ(+status.EndTime, At(10, 0));
  EXPECT_EQ(status.DialogOpen, 0);
  ASSERT_NE(Window(), nullptr);
  EXPECT_FALSE(Window()->isVisible());
  DeleteClosedWindows();
  EXPECT_EQ(Window(), nullptr);
  EXPECT_NE(engine.PermitRequestDialog(0), nullptr) << "the request stays until the permit is active";
}

TEST_F(PermitRequestDialogTest, AWrongGrantKeepsTheWindowOnTheField) {
  Type(res::IDC_PERMIT_GRANTED_FROM, "");
  // An empty grant is reported by name and focus goes to that field. A 99 in the second field is
  // refused too, and the permit stays awaiting.
  Click(res::IDC_PERMIT_AUTHORIZED);
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_EQ(messages.Calls[0].Text, "You must enter a time in the \"Time Granted From\" field.");
  EXPECT_TRUE(Window()->isVisible());
  EXPECT_EQ(Window()->focusWidget(), Window()->Field(res::IDC_PERMIT_GRANTED_FROM));

  Type(res::IDC_PERMIT_GRANTED_FROM, "06:00");
  Type(res::IDC_PERMIT_GRANTED_TO, "99");
  Click(res::IDC_PERMIT_AUTHORIZED);
  EXPECT_EQ(messages.Calls.size(), 2u);
  EXPECT_TRUE(Window()->isVisible());
  EXPECT_EQ(Window()->focusWidget(), Window()->Field(res::IDC_PERMIT_GRANTED_TO));
  EXPECT_EQ(+Status().State, kPermitAwaiting);
}

TEST_F(PermitRequestDialogTest, RequestLaterAndEscapeMoveTheRequestAnHour) {
  // Request Later moves the start to 06:59, an hour after the 05:59 raise, and closes the window.
  // Escape on the reopened window leaves the same start.
  Click(res::IDC_PERMIT_REQUEST_LATER);
  EXPECT_EQ(+Status().StartTime, At(6, 59));
  EXPECT_EQ(Status().DialogOpen, 0);
  EXPECT_FALSE(Window()->isVisible());

  // The hour later the engine opens it again; Escape answers the same.
  DeleteClosedWindows();
  windows.Open(0);
  ASSERT_NE(Window(), nullptr);
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(Window(), &escape);
  EXPECT_EQ(+Status().StartTime, At(6, 59)) << "raised by the minute step: starts when shown, then an hour on";
  EXPECT_EQ(Status().DialogOpen, 0);
}

TEST_F(PermitRequestDialogTest, HelpIsNotAvailable) {
  Click(res::IDC_PERMIT_HELP);
  EXPECT_EQ(shell.HelpNotAvailableCalls, 1);
  EXPECT_TRUE(Window()->isVisible());
}

TEST_F(PermitRequestDialogTest, TheEngineRaisesAndRemovesTheWindow) {
  // Show brings a hidden window back. Close removes it at once, without answering, so the state
  // stays awaiting.
  Window()->hide();
  windows.Show(0);
  EXPECT_TRUE(Window()->isVisible());

  windows.Close(0);
  EXPECT_EQ(Window(), nullptr);
  EXPECT_EQ(Status().DialogOpen, 0);
  EXPECT_EQ(+Status().State, kPermitAwaiting) << "a window removed by the engine answers nothing";

  windows.Open(0);
  // CloseAll also drops the engine's request and leaves the next action at 06:59.
  windows.CloseAll();
  EXPECT_EQ(Window(), nullptr);
  EXPECT_EQ(engine.PermitRequestDialog(0), nullptr);
  EXPECT_EQ(+Status().NextActionTime, At(6, 59));
  DeleteClosedWindows();
}

}  // namespace
