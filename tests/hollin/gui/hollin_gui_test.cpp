#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QValidator>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "hollin/core/hollin_data.h"
#include "hollin/file_folder_dialog.h"
#include "hollin/hollin_window.h"
#include "hollin/order_app.h"
#include "hollin/send_file_dialog.h"
#include "platform/controls.h"
#include "tests/shell/gui_app.h"
#include "tests/support/file_bytes.h"
#include "tests/support/short_folder.h"

namespace {

// The tick timer's expiry, driven by hand: the window's first tick opens the folder set-up, each later one
// sends what is queued and reads the control file.
void Tick(THollinWindow* window) {
  EXPECT_TRUE(window->Timers().IsActive(0)) << "the tick is armed";
  window->Tick(0);
}

template <class W = QWidget>
W* Child(QWidget* parent, int id) {
  return parent->findChild<W*>(QString::number(id));
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class HollinWindowTest : public ::testing::Test {
 protected:
  HollinWindowTest() {
    EnsureQApplication();
    std::filesystem::create_directories(root_ / "program");
    std::filesystem::create_directories(root_ / "shared");
    program_ = (root_ / "program").string() + "/";
    shared_ = (root_ / "shared").string();
  }
  ~HollinWindowTest() override { app_.reset(); }

  // Starts the program, drives its first tick and answers the folder set-up that opens with the shared
  // folder.
  THollinWindow* Start() {
    app_ = std::make_unique<TOrderApp>(program_);
    OnModal<TFileFolder>([this](TFileFolder* dialog) {
      Child<QLineEdit>(dialog, 104)->setText(QString::fromStdString(shared_));
      Child<QLineEdit>(dialog, 105)->setText("1");
      Child<QPushButton>(dialog, 1)->click();
    });
    app_->InitMainWindow();
    THollinWindow* window = app_->MainWindow();
    Tick(window);
    EXPECT_FALSE(window->Waiting());
    return window;
  }

  static void Trigger(QWidget* window, int id) { Child<QAction>(window, id)->trigger(); }
  static void TriggerLater(QWidget* window, int id) {
    QTimer::singleShot(0, window, [window, id] { Trigger(window, id); });
  }

  ShortFolder own_;
  const std::filesystem::path root_ = own_.Path();
  std::string program_;
  std::string shared_;
  std::unique_ptr<TOrderApp> app_;
};

TEST_F(HollinWindowTest, StartsMaximizedWaitingThenAsksForTheFolderAndRefusesAnUnwritableOne) {
  app_ = std::make_unique<TOrderApp>(program_);
  QString refusal, caption, waitingLine;
  std::string missing = (root_ / "missing").string();
  OnModal<TFileFolder>([&](TFileFolder* dialog) {
    const auto shown = app_->MainWindow()->ScreenLines();
    ASSERT_FALSE(shown.isEmpty());
    waitingLine = shown.front();
    EXPECT_EQ(dialog->windowTitle(), "Test File Folder Setup");
    Child<QLineEdit>(dialog, 104)->setText(QString::fromStdString(missing));
    OnModal<QMessageBox>([&](QMessageBox* box) {
      refusal = box->text();
      caption = box->windowTitle();
      box->button(QMessageBox::Ok)->click();
    });
    Child<QPushButton>(dialog, 1)->click();
    EXPECT_TRUE(dialog->isVisible());  // the dialog stays for the folder to be corrected
    Child<QLineEdit>(dialog, 104)->setText(QString::fromStdString(shared_));
    Child<QPushButton>(dialog, 1)->click();
  });
  app_->InitMainWindow();
  THollinWindow* window = app_->MainWindow();
  EXPECT_EQ(window->windowTitle(), "File Testing Program 1.0");
  EXPECT_TRUE(window->isMaximized());
  EXPECT_EQ(window->Timers().Interval(0), 100) << "the first tick comes at once";
  Tick(window);
  ASSERT_FALSE(window->Waiting());
  EXPECT_EQ(waitingLine, "Waiting to Start");
  EXPECT_EQ(refusal,
            "We cannot write to a file in the folder you specified.  Make sure it exists.  Please check and re-enter.");
  EXPECT_EQ(caption, "File Testing Program ");
  EXPECT_EQ(app_->Data().TestFolder(), shared_ + "/");
  const auto shown = window->ScreenLines();
  ASSERT_FALSE(shown.isEmpty());
  EXPECT_TRUE(shown.front().startsWith("Running   Time "));
  EXPECT_EQ(window->Timers().Interval(0), 1000);  // the default interval, one second
}

// The status line is painted whole, though its band (y 16 to 32) is lower than the font: the descenders of
// "Waiting to Start" and "Running" show as far down as the same line drawn unclipped reaches.
TEST_F(HollinWindowTest, TheStatusLineShowsItsDescenders) {
  // The lowest row with ink above "Last Data In:" (which starts at y 48).
  const auto lowestInk = [](const QImage& image) {
    int lowest = -1;
    for (int y = 0; y < 46; ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 128) lowest = y;
    return lowest;
  };
  const auto check = [&](THollinWindow* window, const QString& start) {
    QImage painted(980, 120, QImage::Format_RGB32);
    painted.fill(Qt::white);
    QFont font;
    {
      QPainter painter(&painted);
      window->Paint(painter);
      font = painter.font();
    }
    const QString line = window->ScreenLines().front();
    ASSERT_TRUE(line.startsWith(start)) << line.toStdString();
    QImage whole(painted.size(), QImage::Format_RGB32);
    whole.fill(Qt::white);
    {
      QPainter painter(&whole);
      painter.setFont(font);
      painter.drawText(QRect(16, 16, 944, 16), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, line);
    }
    ASSERT_GT(lowestInk(whole), 32) << "the font reaches below the band";
    EXPECT_EQ(lowestInk(painted), lowestInk(whole)) << line.toStdString();
  };
  app_ = std::make_unique<TOrderApp>(program_);
  app_->InitMainWindow();
  check(app_->MainWindow(), "Waiting to Start");
  app_.reset();
  check(Start(), "Running");
}

TEST_F(HollinWindowTest, RunningItAnswersTheControlFileAndShowsTheLinesTaken) {
  {
    // A number left from an earlier run: every start forgets it and takes the first line.
    THollinData earlier(program_);
    earlier.LoadOptions();
    HollinOptions options = earlier.GetOptions();
    options.LastReceivedSequence = 1;
    earlier.SetOptions(options);
  }
  THollinWindow* window = Start();
  EXPECT_EQ(+app_->Data().GetOptions().LastReceivedSequence, -1);
  std::ofstream(shared_ + "/cv3ctccontrols.txt")
      << "SWITCH,0001,SW1,10:00:00,REVERSE\nSIGNAL,0002,S1,10:00:00,CLEAR\nBLOCK,0003,B\xFC,10:00:00,OCCUPIED\n";
  const std::string indications = shared_ + "/cv3ctcindications.txt";
  Tick(window);  // the control file is taken and its answers queued
  EXPECT_FALSE(std::filesystem::exists(shared_ + "/cv3ctccontrols.txt"));
  Tick(window);  // and sent
  const std::string answers = Read(indications);
  EXPECT_NE(answers.find(",SW1,"), std::string::npos);
  EXPECT_NE(answers.find("REVERSE,UNOCCUPIED\n"), std::string::npos);
  EXPECT_NE(answers.find("SIGNAL,0001,S1,"), std::string::npos);
  EXPECT_NE(answers.find(",CLEARED\n"), std::string::npos);

  const QStringList lines = window->ScreenLines();
  ASSERT_EQ(lines.size(), 5);
  EXPECT_EQ(lines[1], "Last Data In:");
  EXPECT_EQ(lines[2], "SWITCH,0001,SW1,10:00:00,REVERSE");
  // A device name reads as the simulator's windows read it, a byte a character.
  EXPECT_EQ(lines[4], QString::fromUtf8("BLOCK,0003,Bü,10:00:00,OCCUPIED"));
  EXPECT_NE(Read(program_ + "Test File Log.txt").find(" Input  SIGNAL,0002,S1,10:00:00,CLEAR\n"), std::string::npos);

  // The taken lines are painted: the band of the third one holds ink, the band below it none.
  QWidget* screen = window->centralWidget();
  screen->resize(1000, 300);
  const QImage picture = screen->grab().toImage();
  auto inked = [&](int top, int bottom) {
    for (int y = top; y < bottom; ++y)
      for (int x = 16; x < 600; ++x)
        if (qGray(picture.pixel(x, y)) < 128) return true;
    return false;
  };
  EXPECT_TRUE(inked(48, 68));
  EXPECT_TRUE(inked(108, 128));
  EXPECT_FALSE(inked(130, 160));

  // The folder, the interval and the own numbering survive a restart.
  app_.reset();
  TOrderApp again(program_);
  EXPECT_EQ(again.Data().TestFolder(), shared_ + "/");
  EXPECT_EQ(+again.Data().GetOptions().Interval, 1);
  EXPECT_EQ(+again.Data().GetOptions().OwnSequence, 2);
}

// Under a file-size limit (the program sets the signal of a write past it aside): the indication file and the
// log cannot be written, the user is told once for each in a box that holds nothing, the tick goes on taking the
// simulator's lines, and once the files can be written every answer goes out in order, none lost.
TEST_F(HollinWindowTest, UnderAFileSizeLimitTheAnswersWaitAndTheUserIsToldOnce) {
  THollinWindow* window = Start();
  const std::string controls = shared_ + "/cv3ctccontrols.txt", indications = shared_ + "/cv3ctcindications.txt";
  const std::string log = program_ + "Test File Log.txt";
  const auto send = [&](int from, int count) {
    std::ofstream out(controls, std::ios::binary | std::ios::app);
    char line[64];
    for (int n = from; n < from + count; ++n) {
      std::snprintf(line, sizeof line, "SIGNAL,%04d,S1,10:00:00,CLEAR\n", n);
      out << line;
    }
  };
  send(1, 10);
  Tick(window);
  Tick(window);
  ASSERT_TRUE(std::filesystem::exists(indications));
  ASSERT_TRUE(std::filesystem::exists(log));
  // Written before the limit is set, taken under it: more answers than the queue's 200 slots.
  send(11, 250);
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  const rlimit kept = limit;
  limit.rlim_cur = static_cast<rlim_t>(std::filesystem::file_size(indications)) + 40;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  Tick(window);
  Tick(window);
  const bool taken = !std::filesystem::exists(controls);
  setrlimit(RLIMIT_FSIZE, &kept);
  EXPECT_TRUE(taken) << "the simulator's lines were read on";
  QStringList told;
  for (QMessageBox* box : window->findChildren<QMessageBox*>("writeFailed")) told << box->text();
  told.sort();
  QStringList once{QString::fromStdString(THollinData::WriteFailedText(indications)),
                   QString::fromStdString(THollinData::WriteFailedText(log))};
  once.sort();
  EXPECT_EQ(told, once);

  Tick(window);
  std::ifstream in(indications);
  int answers = 0;
  for (std::string line; std::getline(in, line);) answers += line.starts_with("SIGNAL,") ? 1 : 0;
  EXPECT_EQ(answers, 260) << "every answer went out";
  const std::string logged = Read(log);
  size_t outputs = 0;
  for (size_t at = logged.find(" Output "); at != std::string::npos; at = logged.find(" Output ", at + 1)) ++outputs;
  EXPECT_EQ(outputs, 260u) << "the log holds every answer";
  EXPECT_EQ(window->findChildren<QMessageBox*>("writeFailed").size(), 2) << "told once for each";
}

TEST_F(HollinWindowTest, ExitAsksFirstAndNoKeepsTheProgram) {
  THollinWindow* window = Start();
  QString question, caption;
  OnModal<QMessageBox>([&](QMessageBox* box) {
    question = box->text();
    caption = box->windowTitle();
    box->button(QMessageBox::No)->click();
  });
  Trigger(window, 24310);
  EXPECT_EQ(question, "Do you want to exit the program?");
  EXPECT_EQ(caption, "File Test Program ");
  EXPECT_TRUE(window->isVisible());

  OnModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
  Trigger(window, 24310);
  EXPECT_FALSE(window->isVisible());
}

// An interval no set-up writes, in the option file the program starts with, never reaches the tick: the
// set-up left as shown keeps the default of one second.
TEST_F(HollinWindowTest, AnIntervalTooLongForTheSetUpNeverReachesTheTick) {
  {
    THollinData earlier(program_);  // the option file a run before left, its interval then edited
    earlier.SetOptions(earlier.GetOptions());
  }
  const std::string path = program_ + hollin::kOptionFileName;
  std::string bytes = Read(path);
  const int32_t huge = 30000000;
  std::memcpy(bytes.data() + 20 + offsetof(HollinOptions, Interval), &huge, sizeof huge);
  std::ofstream(path, std::ios::binary) << bytes;

  app_ = std::make_unique<TOrderApp>(program_);
  QString shown;
  OnModal<TFileFolder>([this, &shown](TFileFolder* dialog) {
    shown = Child<QLineEdit>(dialog, 105)->text();
    Child<QLineEdit>(dialog, 104)->setText(QString::fromStdString(shared_));
    Child<QPushButton>(dialog, 1)->click();
  });
  app_->InitMainWindow();
  THollinWindow* window = app_->MainWindow();
  Tick(window);
  ASSERT_FALSE(window->Waiting());
  EXPECT_EQ(shown.toStdString(), "10");
  EXPECT_EQ(window->Timers().Interval(0), 1000);
}

TEST_F(HollinWindowTest, SetupChangesTheIntervalOfTheTick) {
  THollinWindow* window = Start();
  OnModal<TFileFolder>([](TFileFolder* dialog) {
    auto* interval = Child<QLineEdit>(dialog, 105);
    EXPECT_EQ(interval->text(), "1");
    EXPECT_EQ(FieldLimitOf(interval), 4);
    QString typed = "2x5";
    int at = 0;
    EXPECT_EQ(interval->validator()->validate(typed, at), QValidator::Invalid);  // digits only
    interval->setText("25");
    Child<QPushButton>(dialog, 1)->click();
  });
  Trigger(window, 11844);
  EXPECT_EQ(+app_->Data().GetOptions().Interval, 25);
  EXPECT_EQ(window->Timers().Interval(0), 2500);

  // Cancel changes nothing.
  OnModal<TFileFolder>([this](TFileFolder* dialog) {
    Child<QLineEdit>(dialog, 104)->setText(QString::fromStdString((root_ / "program").string()));
    Child<QPushButton>(dialog, 2)->click();
  });
  Trigger(window, 11844);
  EXPECT_EQ(app_->Data().TestFolder(), shared_ + "/");
}

TEST_F(HollinWindowTest, SendFileSendsBrowsesFromTheLastFolderAndRefusesAMissingFile) {
  THollinWindow* window = Start();
  const std::string events = (root_ / "program" / "events.txt").string();
  std::ofstream(events) << "BLOCK,B7,OCCUPIED\nSWITCH,SW1,NORMAL,CLEARED\n";

  // A missing file: the message, and the dialog stays until a readable one is given.
  QString refusal, openRefusal;
  OnModal<TSendFile>([&](TSendFile* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Send File");
    auto* file = Child<QLineEdit>(dialog, 104);
    EXPECT_EQ(file->text(), "");
    file->setText(QString::fromStdString((root_ / "none.txt").string()));
    OnModal<QMessageBox>([&](QMessageBox* box) {
      openRefusal = box->text();
      box->button(QMessageBox::Ok)->click();
    });
    Child<QPushButton>(dialog, 102)->click();
    OnModal<QMessageBox>([&](QMessageBox* box) {
      refusal = box->text();
      box->button(QMessageBox::Ok)->click();
    });
    Child<QPushButton>(dialog, 1)->click();
    EXPECT_TRUE(dialog->isVisible());
    std::string opened;
    dialog->SetOpener([&](const std::string& path) { opened = path; });
    file->setText(QString::fromStdString(events));
    Child<QPushButton>(dialog, 102)->click();
    EXPECT_EQ(opened, events);
    Child<QPushButton>(dialog, 1)->click();
  });
  Trigger(window, 2001);
  EXPECT_EQ(openRefusal, "Could not open send file");
  EXPECT_EQ(refusal, "We cannot read the file you specified.  Make sure it exists.  Please check and re-enter.");
  const std::string sent = Read(shared_ + "/cv3ctcindications.txt");
  EXPECT_EQ(sent.substr(0, 14), "BLOCK,0000,B7,");
  EXPECT_NE(sent.find("\nSWITCH,0001,SW1,"), std::string::npos);
  EXPECT_NE(sent.find(",NORMAL,CLEARED\n"), std::string::npos);

  // Browse starts in the folder of the last file sent; the chosen file replaces the text.
  const std::string other = (root_ / "shared" / "more.txt").string();
  std::ofstream(other) << "BLOCK,B8,UNOCCUPIED\n";
  QString startFolder, chosen;
  OnModal<TSendFile>([&](TSendFile* dialog) {
    EXPECT_EQ(Child<QLineEdit>(dialog, 104)->text().toStdString(), events);
    // The dialog lists its folder in the background and may put another name in its field when the
    // listing comes in late (on a busy machine): the answer is given until the dialog takes it.
    OnModal<QFileDialog>([&](QFileDialog* files) {
      startFolder = files->directory().absolutePath();
      AnswerFileDialog(files, QString::fromStdString(other));
    });
    Child<QPushButton>(dialog, 101)->click();
    chosen = Child<QLineEdit>(dialog, 104)->text();
    Child<QPushButton>(dialog, 2)->click();
  });
  Trigger(window, 2001);
  EXPECT_EQ(startFolder.toStdString(), (root_ / "program").string());
  EXPECT_EQ(chosen.toStdString(), other);
}

// A path typed or pasted into Setup or Send File is taken whole, past what the fields keep: one too long is
// told with its limit, and a file named one character longer than another is never cut to it and sent.
TEST_F(HollinWindowTest, APathTypedPastItsFieldIsToldWholeAndNothingIsSentOrStored) {
  THollinData data(program_);
  HollinOptions options = data.GetOptions();
  const std::string stored = shared_ + "/";
  std::memcpy(options.TestFileFolder, stored.data(), stored.size());
  data.SetOptions(options);
  const std::string before(reinterpret_cast<const char*>(&options), sizeof options);
  const std::string events = file_bytes::LongPath(shared_, 100, "ev.txt");
  const std::string far = file_bytes::LongPath(shared_, 500, "far.txt");
  for (const std::string& file : {events, far}) std::ofstream(file) << "BLOCK,B7,OCCUPIED\n";
  const std::string folder = file_bytes::LongPath(shared_, 99, "f");
  std::filesystem::create_directory(folder);

  struct Case {
    std::function<QDialog*()> Make;
    std::string Typed, Told;
  };
  const Case cases[] = {
      {[&] { return new TSendFile(data, nullptr); }, events + "2",
       "We cannot read the file you specified.  Make sure it exists.  Please check and re-enter."},
      {[&] { return new TSendFile(data, nullptr); }, far,
       "The path of the file to send is too long.  It has 500 characters, and at most 499 can be kept."},
      {[&] { return new TFileFolder(data, nullptr); }, folder,
       "The path of the test file folder is too long.  It has 99 characters, and at most 98 can be kept."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    std::unique_ptr<QDialog> dialog(c.Make());
    dialog->show();
    auto* field = Child<QLineEdit>(dialog.get(), 104);
    // Pasted but for its last character, which is typed.
    const QString typed = QString::fromStdString(c.Typed);
    field->clear();
    field->insert(typed.chopped(1));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed.right(1));
    QCoreApplication::sendEvent(field, &key);
    EXPECT_EQ(field->text(), typed);
    QString told;
    OnModal<QMessageBox>([&](QMessageBox* box) {
      told = box->text();
      box->button(QMessageBox::Ok)->click();
    });
    Child<QPushButton>(dialog.get(), 1)->click();
    EXPECT_EQ(told.toStdString(), c.Told);
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    const HollinOptions now = data.GetOptions();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&now), sizeof now), before);
    EXPECT_FALSE(std::filesystem::exists(shared_ + "/cv3ctcindications.txt"));
  }
}

// Setup and Send File opened on options that hold the widest texts and the largest interval, and answered
// with OK untouched: the stored options stay as they were, byte for byte (the typing limits are shorter
// than the fields).
TEST_F(HollinWindowTest, SetupAndSendFileAnsweredWithOkUntouchedLeaveEveryStoredByte) {
  THollinData data(program_);
  const auto longPath = [this](size_t chars, const std::string& name) {
    return file_bytes::LongPath(shared_, chars, name);
  };
  // A folder of 99 characters with its '/', and a file to send of 499 characters holding no line to send.
  const std::string folderFile = longPath(100, "x");
  const std::string folder = folderFile.substr(0, folderFile.size() - 1);
  const std::string sendFile = longPath(499, "send.txt");
  std::ofstream(sendFile) << "no line here has two commas\n";
  ASSERT_EQ(folder.size(), 99u);
  ASSERT_EQ(sendFile.size(), 499u);

  HollinOptions options = data.GetOptions();
  std::memcpy(options.TestFileFolder, folder.data(), folder.size());
  options.Interval = INT32_MAX;
  options.OwnSequence = 9999;
  std::memcpy(options.FileToSend, sendFile.data(), sendFile.size());
  data.SetOptions(options);
  const auto bytes = [&data] {
    const HollinOptions now = data.GetOptions();
    return std::string(reinterpret_cast<const char*>(&now), sizeof now);
  };
  const std::string before = bytes();

  struct Case {
    const char* Name;
    std::function<QDialog*()> Make;
  };
  const Case cases[] = {
      {"Setup", [&] { return new TFileFolder(data, nullptr); }},
      {"Send File", [&] { return new TSendFile(data, nullptr); }},
  };
  for (const Case& c : cases) {
    std::unique_ptr<QDialog> dialog(c.Make());
    Child<QPushButton>(dialog.get(), 1)->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted) << c.Name;
    EXPECT_EQ(bytes(), before) << c.Name;
  }
}

}  // namespace
