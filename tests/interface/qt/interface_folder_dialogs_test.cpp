// The interface folder dialogs, driven through their controls.
#include "interface/qt/interface_folder_dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <string>

#include "interface/folders.h"
#include "resources/interface_folder_ids.h"
#include "tests/shell/gui_app.h"
#include "tests/support/store_fixture.h"

namespace {

class FolderDialogTest : public StoreFixture {
 protected:
  // Builds the QApplication before any dialog widget is made. It then stores a CTC folder with
  // logging on and an External I/O folder with logging off, so each test can tell which channel a
  // dialog read or changed.
  FolderDialogTest() {
    EnsureQApplication();
    OptionData options = store().GetOptionData();
    SetFieldText(options.CTCFolder, "/old/ctc/");
    SetFieldText(options.EIOFolder, "/old/io/");
    options.CTCLogOn = 1;
    options.EIOLogOn = 0;
    store().UpdateOptionData(options);
  }
  template <class Dialog>
  QLineEdit* Name(Dialog& dialog) {
    // qobject_cast returns null when the control with that id is not of the asked type. Name, Log
    // and Click therefore assume the ids name a line edit, a check box and push buttons.
    return qobject_cast<QLineEdit*>(dialog.Control(res::IDC_FOLDER_NAME));
  }
  template <class Dialog>
  QCheckBox* Log(Dialog& dialog) {
    return qobject_cast<QCheckBox*>(dialog.Control(res::IDC_FOLDER_LOG));
  }
  template <class Dialog>
  void Click(Dialog& dialog, int id) {
    // The tests below use id 1 as the accepting button and id 2 as the cancelling one, as the
    // Accepted and Rejected results they check show.
    qobject_cast<QPushButton*>(dialog.Control(id))->click();
  }
};

TEST_F(FolderDialogTest, EachDialogShowsItsFolderAndLogSwitch) {
  TCTCFolder ctc(nullptr, store());
  EXPECT_EQ(ctc.windowTitle(), "Assign CTC Folder Name");
  EXPECT_EQ(qobject_cast<QLabel*>(ctc.Control(res::IDC_FOLDER_EXPLANATION))->text(),
            "Folder that conatins the CTC cv3commands.txt and cv3indications.txt files.");
  EXPECT_EQ(qobject_cast<QLabel*>(ctc.Control(res::IDC_FOLDER_LABEL))->text(), "Folder Name");
  EXPECT_EQ(Name(ctc)->text(), "/old/ctc/");
  EXPECT_EQ(Log(ctc)->text(), "Log CTC File Records");
  // Checked for CTC and unchecked for External I/O, following the CTCLogOn of 1 and EIOLogOn of 0
  // the fixture stored.
  EXPECT_TRUE(Log(ctc)->isChecked());

  TExternalIOFolder io(nullptr, store());
  EXPECT_EQ(io.windowTitle(), "Assign Eternal I/O Folder Name");
  EXPECT_EQ(qobject_cast<QLabel*>(io.Control(res::IDC_FOLDER_EXPLANATION))->text(),
            "Folder that conatins the External I/O cv3commands.txt and cv3indications.txt files.");
  EXPECT_EQ(Name(io)->text(), "/old/io/");
  EXPECT_EQ(Log(io)->text(), "Log External I/O File Records");
  EXPECT_FALSE(Log(io)->isChecked());
}

TEST_F(FolderDialogTest, AFolderThatCannotBeWrittenKeepsTheDialogOpen) {
  TExternalIOFolder dialog(nullptr, store());
  dialog.show();
  // A regular file, so that one refused case is a path that exists but is not a folder.
  std::ofstream(folder() / "file") << "x";
  // Missing, a plain file, and empty (which would name the filesystem's root).
  for (const std::string& typed : {(folder() / "missing").string(), (folder() / "file").string(), std::string()}) {
    SCOPED_TRACE(typed);
    // Clearing the recorded messages on each pass lets the size check of 1 prove that each refusal
    // is told exactly once.
    messages.Calls.clear();
    Name(dialog)->setText(QString::fromStdString(typed));
    Click(dialog, 1);
    ASSERT_EQ(messages.Calls.size(), 1u);
    EXPECT_EQ(messages.Calls[0].Text, xfer::kFolderRefused);
    EXPECT_EQ(messages.Calls[0].Icon, MessageIcon::Error);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // After a refusal the whole field is selected, so the selected text equals the text.
    EXPECT_EQ(Name(dialog)->selectedText(), Name(dialog)->text()) << "the folder is selected for re-entry";
    EXPECT_EQ(xfer::ChannelFolder(store(), xfer::Channel::ExternalIO), "/old/io/");
  }

  // A real folder is then accepted. The stored value gains a trailing "/", the checked log switch
  // is saved as 1, and the folder is left empty.
  const std::filesystem::path chosen = folder() / "io";
  std::filesystem::create_directory(chosen);
  Name(dialog)->setText(QString::fromStdString(chosen.string()));
  Log(dialog)->setChecked(true);
  Click(dialog, 1);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(xfer::ChannelFolder(store(), xfer::Channel::ExternalIO), chosen.string() + "/");
  EXPECT_EQ(+store().GetOptionData().EIOLogOn, 1);
  EXPECT_TRUE(std::filesystem::is_empty(chosen)) << "no probe file is left";
}

TEST_F(FolderDialogTest, AFolderTypedWithItsSeparatorKeepsOneAndTheLogSwitchGoesWithIt) {
  const std::filesystem::path chosen = folder() / "ctc";
  std::filesystem::create_directory(chosen);
  TCTCFolder dialog(nullptr, store());
  dialog.show();
  // Typed with its own trailing "/", the folder is still stored with a single one.
  Name(dialog)->setText(QString::fromStdString(chosen.string() + "/"));
  Log(dialog)->setChecked(false);
  Click(dialog, 1);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(xfer::ChannelFolder(store(), xfer::Channel::CTCControl), chosen.string() + "/");
  EXPECT_EQ(+store().GetOptionData().CTCLogOn, 0);
  EXPECT_EQ(xfer::ChannelFolder(store(), xfer::Channel::ExternalIO), "/old/io/") << "the other channel keeps its own";
  EXPECT_TRUE(messages.Calls.empty());
}

// A channel's folder is kept in 98 bytes and the separator: a longer one, though it is there and can be
// written, is refused with the limit and never kept cut. The dialog takes what is typed or pasted whole, so a
// folder one character too long is told, not cut to the folder beside it.
TEST_F(FolderDialogTest, AFolderLongerThanItsFieldIsRefusedWithTheLimit) {
  const ShortFolder deep;
  // longest has 98 characters, the most that is kept; over adds one, matching the 99 the expected
  // message reports.
  const std::string longest = deep.PathOfLength(98);
  const std::string over = longest + "x";
  std::filesystem::create_directory(over);
  // 95 characters, which fit, of which 50 "é" of two bytes each: 145 bytes, which do not.
  std::string accented = deep.Path().string() + "/";
  // Pads the path to 45 characters with 'a'. Fifty two-byte "é" then give 95 characters, and 45 +
  // 100 = 145 bytes.
  accented += std::string(45 - accented.size(), 'a');
  for (int i = 0; i < 50; ++i) accented += "\u00e9";
  std::filesystem::create_directories(accented);
  struct Case {
    std::string Typed, Told;
  };
  const Case cases[] = {
      {over, "It has 99 characters, and at most 98 can be kept."},
      {over + "/", "It has 99 characters, and at most 98 can be kept."},
      {accented, "It has 95 characters (145 bytes), and at most 98 bytes can be kept."},
  };
  for (const auto& [channel, what] :
       {std::pair{xfer::Channel::CTCControl, "CTC"}, std::pair{xfer::Channel::ExternalIO, "External I/O"}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.Typed);
      // Both dialogs are built fresh on each pass from the unchanged store, and the channel picks
      // which one is driven.
      TCTCFolder ctc(nullptr, store());
      TExternalIOFolder io(nullptr, store());
      QDialog& dialog = channel == xfer::Channel::CTCControl ? static_cast<QDialog&>(ctc) : io;
      QLineEdit* name = channel == xfer::Channel::CTCControl ? Name(ctc) : Name(io);
      dialog.show();
      // Pasted but for its last character, which is typed.
      const QString typed = QString::fromStdString(c.Typed);
      name->clear();
      // Inserting all but the last character and sending that one as a key press checks that the
      // field itself cuts nothing. A length limit on the line edit would make the text differ from
      // typed.
      name->insert(typed.chopped(1));
      QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed.right(1));
      QCoreApplication::sendEvent(name, &key);
      EXPECT_EQ(name->text(), typed) << "shown whole";
      messages.Calls.clear();
      // Through the QDialog reference, the accepting button is found by its object name "1"
      // instead of through Control.
      qobject_cast<QPushButton*>(dialog.findChild<QPushButton*>("1"))->click();
      ASSERT_EQ(messages.Calls.size(), 1u);
      EXPECT_EQ(messages.Calls[0].Text, "The path of the " + std::string(what) + " folder is too long.  " + c.Told);
      EXPECT_TRUE(dialog.isVisible());
      EXPECT_EQ(xfer::ChannelFolder(store(), xfer::Channel::CTCControl), "/old/ctc/");
      EXPECT_EQ(xfer::ChannelFolder(store(), xfer::Channel::ExternalIO), "/old/io/");
      EXPECT_TRUE(std::filesystem::is_empty(over));
      EXPECT_TRUE(std::filesystem::is_empty(accented));
      // No probe file appears in any folder, including the 98-character one a cut path would name.
      EXPECT_TRUE(std::filesystem::is_empty(longest)) << "nothing in the folder the typed one would be cut to";
    }
  }
  // The 98-character folder itself is accepted and stored with the separator appended.
  messages.Calls.clear();
  TCTCFolder dialog(nullptr, store());
  dialog.show();
  Name(dialog)->setText(QString::fromStdString(longest));
  Click(dialog, 1);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(xfer::ChannelFolder(store(), xfer::Channel::CTCControl), longest + "/");
  EXPECT_TRUE(messages.Calls.empty());
}

TEST_F(FolderDialogTest, CancelChangesNothing) {
  TCTCFolder dialog(nullptr, store());
  dialog.show();
  // Cancel with id 2 must leave the CTC folder and its log flag as the fixture stored them, and
  // must show no message.
  Name(dialog)->setText("/somewhere/else");
  Log(dialog)->setChecked(false);
  Click(dialog, 2);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(xfer::ChannelFolder(store(), xfer::Channel::CTCControl), "/old/ctc/");
  EXPECT_EQ(+store().GetOptionData().CTCLogOn, 1);
  EXPECT_TRUE(messages.Calls.empty());
}

}  // namespace
