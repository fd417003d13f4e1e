// Every line the External I/O peer sends is answered, in the order sent, whatever window is up when it comes
// and whatever the user answers there. A window that could write into the run or would be broken by its
// replacement (a dialog, a question whose answer acts on the run, a file dialog, a print job) holds the lines
// until it is gone; one that only informs or only shows (a notice, a list with its pop-up menu) holds nothing,
// and what it showed of the run before goes with that run. The program's own boxes are real here, each in a
// loop of its own as the user meets it.
//
//   the run before: the demonstration territory, under way
//   the run after:  the small territory of the peer's `load` or `simload`
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/train_commands.h"
#include "lists/definition_list.h"
#include "platform/controls.h"
#include "platform/printer.h"
#include "resources/train_ids.h"
#include "shell/train_lists.h"
#include "tests/shell/peer_fixture.h"

namespace {

using peer::Read;
using peer::Tick;
using peer::Write;

enum class Answer { Ok, Cancel, Yes, No, OpenSavedRun };

const char* AnswerName(Answer answer) {
  switch (answer) {
    case Answer::Ok:
      return "OK";
    case Answer::Cancel:
      return "Cancel";
    case Answer::Yes:
      return "Yes (the run is reset)";
    case Answer::No:
      return "No";
    case Answer::OpenSavedRun:
      return "a saved run opened (the run is replaced)";
  }
  return "";
}

// The program's box showing `text`, if one is up.
QMessageBox* BoxSaying(const std::string& text) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    if (box && box->isVisible() && box->text().toStdString().find(text) != std::string::npos) return box;
  }
  return nullptr;
}

// Presses a modal window's button for the answer: a message box's standard button, a dialog's OK or Cancel, a
// file dialog's name typed in.
void Press(QWidget* modal, Answer answer, const std::string& savedRun) {
  ASSERT_NE(modal, nullptr);
  if (auto* box = qobject_cast<QMessageBox*>(modal)) {
    QAbstractButton* button = box->button(answer == Answer::Yes  ? QMessageBox::Yes
                                          : answer == Answer::No ? QMessageBox::No
                                                                 : QMessageBox::Ok);
    ASSERT_NE(button, nullptr);
    button->click();
    return;
  }
  if (auto* files = qobject_cast<QFileDialog*>(modal)) {
    if (answer == Answer::OpenSavedRun) {
      AnswerFileDialog(files, QString::fromStdString(savedRun));
    } else {
      files->reject();
    }
    return;
  }
  auto* pressed = FindControl<QPushButton>(modal, answer == Answer::Ok ? 1 : 2);
  // A display of the run has Cancel for its only way out.
  if (!pressed) pressed = FindControl<QPushButton>(modal, 2);
  ASSERT_NE(pressed, nullptr);
  pressed->click();
  if (modal->isVisible()) static_cast<QDialog*>(modal)->reject();  // an OK the dialog refused is its business
}

// A printout of a few pages that lets the program's tick run while its first page prints.
class TickingPrintout : public TPrintout {
 public:
  explicit TickingPrintout(std::function<void()> onFirstPage)
      : TPrintout("Ticking"), onFirstPage_(std::move(onFirstPage)) {}
  void SetPrintParams(QPainter& dc, QSize) override { dc_ = &dc; }
  bool HasPage(int page) override { return page <= 3; }
  void PrintPage(int page) override {
    dc_->drawText(100, 100, QString("page %1").arg(page));
    if (page == 1) onFirstPage_();
  }

 private:
  std::function<void()> onFirstPage_;
  QPainter* dc_ = nullptr;
};

class PeerAnsweredTest : public peer::PeerFixture {
 public:
  PeerAnsweredTest() : peer::PeerFixture(nullptr) {
    TheMainFrame->Printer().SetErrorReporter([](const std::string& text, const std::string&) { FAIL() << text; });
    TheMainFrame->Printer().Device().setOutputFormat(QPrinter::PdfFormat);
    TheMainFrame->Printer().Device().setOutputFileName(QString::fromStdString(In("job.pdf")));
  }

  std::string Commands() const { return io_ + xfer::kEIOCommandFile; }
  std::string Replies() const { return io_ + xfer::kEIOIndicationFile; }
  // A fresh install with the peer at work: its `lines` taken by a tick driven by hand.
  void FirstRunWithPeer(const std::string& lines) {
    store().FirstRunHints = 1;
    store().FirstRunHintsShown = 0;
    UseExternalIO();
    Write(Commands(), lines);
    TheMainFrame->Timers().Kill(res::TIMER_TICK);
    Tick();
  }
  // The answers among what went out: the indications of devices that changed are not answers.
  std::vector<std::string> Answers() const {
    std::vector<std::string> answers;
    const std::string all = Read(Replies());
    size_t at = 0;
    while (at < all.size()) {
      const size_t end = all.find('\n', at);
      const std::string line = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (line.rfind("TIME,", 0) == 0 || line.rfind("CMDERROR,", 0) == 0) answers.push_back(line);
      if (end == std::string::npos) break;
      at = end + 1;
    }
    return answers;
  }
};

struct WindowCase {
  const char* Name;
  bool Holds;
  std::vector<Answer> Answers;
  // Opens the window; calls `whileUp` once it is up, then gives the answer (a window that waits in no loop of
  // its own is answered, or closed, afterwards by `close`).
  std::function<void(PeerAnsweredTest&, Answer, const std::function<void()>& whileUp)> Open;
};

// A modal window that a command opens.
WindowCase Modal(const char* name, std::vector<Answer> answers, std::function<void(PeerAnsweredTest&)> open,
                 bool holds = true) {
  return {name, holds, std::move(answers),
          [open](PeerAnsweredTest& test, Answer answer, const std::function<void()>& whileUp) {
            const std::string savedRun = test.In("small.ssm");
            bool up = false;
            WhenModalOpens([&, answer, savedRun](QWidget* modal) {
              up = modal != nullptr;
              whileUp();
              Press(modal, answer, savedRun);
            });
            open(test);
            EXPECT_TRUE(up) << "no modal window came up";
            QCoreApplication::processEvents();
          }};
}

TEST_F(PeerAnsweredTest, EveryLineIsAnsweredInOrderUnderEveryWindowAndAnswer) {
  const auto menu = [](int command) {
    return [command](PeerAnsweredTest&) { ASSERT_TRUE(TheMainFrame->Commands().Dispatch(command)); };
  };
  const WindowCase windows[] = {
      Modal("Random Train Parameters (a dialog that writes)", {Answer::Ok, Answer::Cancel},
            menu(res::CM_RANDOM_TRAINS)),
      Modal("train pop-up, Properties (the train sheet)", {Answer::Ok},
            [](PeerAnsweredTest& test) {
              ASSERT_GE(test.RunningTrain(), 0);
              TheLayoutWindow->PopupCommand(train_menu::kProperties);
            }),
      Modal("Restart Simulation's question", {Answer::Yes, Answer::No}, menu(res::CM_RESTART_SIMULATION)),
      Modal("Open Saved Simulation's file dialog", {Answer::OpenSavedRun, Answer::Cancel},
            menu(res::CM_OPEN_SAVED_SIMULATION)),
      // The run holds while it is up: a start answered under it would run no clock.
      Modal("About (pauses the run)", {Answer::Ok}, menu(res::CM_ABOUT)),
      Modal("the External I/O folder dialog (writes only at its OK)", {Answer::Ok, Answer::Cancel},
            menu(res::CM_EIO_FOLDER), false),
      {"a print job",
       true,
       {Answer::Ok},
       [](PeerAnsweredTest&, Answer, const std::function<void()>& whileUp) {
         TickingPrintout printout(whileUp);
         EXPECT_TRUE(TheMainFrame->Printer().Print(TheMainFrame, printout));
       }},
      {"the Active Train List with a row's pop-up menu",
       false,
       {Answer::Cancel},
       [](PeerAnsweredTest& test, Answer, const std::function<void()>& whileUp) {
         const int slot = test.RunningTrain();
         QPointer<TTActive> list = OpenActiveTrainList(test.store(), TheMainFrame, slot);
         ASSERT_NE(list, nullptr);
         ASSERT_NE(list->TrackedRow(), -1);
         const QRect row = list->List()->visualRect(list->List()->model()->index(list->TrackedRow(), 0));
         list->List()->customContextMenuRequested(row.center());
         QPointer<QMenu> popup = list->PopupMenu();
         ASSERT_NE(popup, nullptr);
         whileUp();
         QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         EXPECT_EQ(popup, nullptr) << "the pop-up of a train of the run before";
         // A new territory closes the lists; a saved run of one refills them.
         if (list) {
           EXPECT_EQ(list->TrackedRow(), -1) << "a row of the run before chosen in the run after";
         }
         delete list.data();
       }},
      {"Slow Orders with a row's pop-up menu",
       false,
       {Answer::Cancel},
       [](PeerAnsweredTest&, Answer, const std::function<void()>& whileUp) {
         ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_SLOW_ORDERS));
         QPointer<TDefinitionList> list = qobject_cast<TDefinitionList*>(TheDataWindows.SlowOrders.data());
         ASSERT_NE(list, nullptr);
         ASSERT_GT(list->List()->model()->rowCount(), 0) << "the demonstration has a slow order";
         list->List()->selectRow(0);
         list->List()->customContextMenuRequested(
             list->List()->visualRect(list->List()->model()->index(0, 0)).center());
         QPointer<QMenu> popup = list->Popup();
         ASSERT_NE(popup, nullptr);
         ASSERT_TRUE(popup->isVisible());
         whileUp();
         QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         EXPECT_TRUE(popup.isNull() || !popup->isVisible()) << "the pop-up of a slow order of the run before";
         delete list.data();
       }},
      {"the run-over notice",
       false,
       {Answer::Ok},
       [](PeerAnsweredTest& test, Answer, const std::function<void()>& whileUp) {
         test.store().SetSimEndTime(test.store().SimClock);
         Tick();
         QPointer<QMessageBox> notice = BoxSaying("The simulation is over.");
         ASSERT_NE(notice, nullptr);
         Write(test.Commands(), Read(test.In("lines")));
         whileUp();
         EXPECT_TRUE(notice.isNull() || !notice->isVisible()) << "a notice of the run before over the run after";
       }},
      {"the notice of a peer's load that failed",
       false,
       {Answer::Ok},
       [](PeerAnsweredTest& test, Answer, const std::function<void()>& whileUp) {
         Write(test.In("damaged.trk"), "not a track file");
         Write(test.Commands(), "control,0003,load,w," + test.In("damaged.trk") + ",mo,05:00\n");
         Tick();
         QPointer<QMessageBox> notice = nullptr;
         for (QWidget* widget : QApplication::topLevelWidgets())
           if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) notice = box;
         ASSERT_NE(notice, nullptr) << "the failed load says why at the desk";
         std::filesystem::remove(test.Replies());
         // The numbering goes on from the refused load.
         std::string lines = Read(test.In("lines"));
         for (int n = 6; n >= 3; --n) {
           char from[8], to[8];
           std::snprintf(from, sizeof from, ",%04d,", n);
           std::snprintf(to, sizeof to, ",%04d,", n + 1);
           for (size_t at = lines.find(from); at != std::string::npos; at = lines.find(from)) lines.replace(at, 6, to);
         }
         Write(test.Commands(), lines);
         whileUp();
         EXPECT_TRUE(notice.isNull() || !notice->isVisible()) << "a notice of a load the run after replaced";
       }},
  };

  struct LineCase {
    const char* Name;
    std::string Replacement;  // the line that replaces the run
    bool SavedRun;
  };
  const LineCase lineCases[] = {
      {"load", "control,0005,load,w," + In("small.trk") + ",mo,05:00", false},
      {"simload", "control,0005,simload,w," + In("small.ssm"), true},
  };
  const auto fresh = std::make_unique<Corvane3Data>();
  ASSERT_EQ(TrackFile(*fresh).Load(In("small.trk"), 0), 0);

  for (const LineCase& lineCase : lineCases) {
    for (const WindowCase& window : windows) {
      for (const Answer answer : window.Answers) {
        SCOPED_TRACE(std::string(window.Name) + ", " + lineCase.Name + ", " + AnswerName(answer));
        ASSERT_NO_FATAL_FAILURE(MakeRunBefore());
        // A query, a device command, the replacement, and a query of the run after.
        const std::vector<std::string> sent = {"control,0003,time,x", "switch,0004,NoSuchSwitch,x,normal",
                                               lineCase.Replacement, "control,0006,time,x"};
        std::string lines;
        for (const std::string& line : sent) lines += line + "\n";
        Write(In("lines"), lines);
        // The notices come up first, then the lines.
        if (std::string(window.Name).find("notice") == std::string::npos) Write(Commands(), lines);
        const uint32_t resets = store().RunResets;

        bool wasUp = false;
        window.Open(*this, answer, [&] {
          wasUp = true;
          const uint32_t before = store().RunResets;
          Tick(3);
          if (window.Holds) {
            EXPECT_TRUE(std::filesystem::exists(Commands())) << "read while the window waits";
            EXPECT_EQ(store().RunResets, before);
            EXPECT_TRUE(Answers().empty()) << Read(Replies());
          } else {
            EXPECT_FALSE(std::filesystem::exists(Commands())) << "held by a window that only informs";
            EXPECT_NE(store().RunResets, before);
          }
        });
        ASSERT_TRUE(wasUp);
        Tick();
        EXPECT_FALSE(std::filesystem::exists(Commands())) << "read once the window is gone";
        EXPECT_NE(store().RunResets, resets);
        EXPECT_EQ(FieldText(store().TrackFilePath), In("small.trk"));

        // Three answers, in the order sent: each a TIME line or a CMDERROR quoting its own line; the
        // replacement, carried out, is answered by what it did.
        const std::vector<std::string> answers = Answers();
        ASSERT_EQ(answers.size(), 3u) << Read(Replies());
        const std::string expected[3] = {sent[0], sent[1], sent[3]};
        for (int i = 0; i < 3; ++i) {
          if (answers[static_cast<size_t>(i)].rfind("TIME,", 0) == 0) {
            EXPECT_NE(i, 1) << "a device command answered with the time";
            continue;
          }
          // Compared past the sequence number: in the failed load's case the lines went out numbered one on.
          const std::string quoted = answers[static_cast<size_t>(i)];
          const std::string tail = expected[i].substr(expected[i].find(',', 8));
          EXPECT_NE(quoted.find(tail + "\""), std::string::npos) << quoted << " answers " << expected[i];
        }
        // Nothing any window wrote went into the run after.
        for (int t = 0; t < kMaxTrains; ++t) {
          const TrainData a = store().GetTrainData(t), b = fresh->GetTrainData(t);
          ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "train " << t;
        }
        for (QWidget* widget : QApplication::topLevelWidgets())
          if (auto* box = qobject_cast<QMessageBox*>(widget)) box->close();
        TheMainFrame->CloseDataWindows();
        std::filesystem::remove(Replies());
      }
    }
  }
}

// A fresh install shows two hints as the first run starts. The peer is answered under them, but the clock waits
// until the last is read, as it waited while each hint held the program: past them the user cannot reach Stop.
TEST_F(PeerAnsweredTest, TheFirstRunHintsHoldTheClockButNotThePeer) {
  FirstRunWithPeer("control,0001,load,w," + In("small.trk") + ",mo,05:00\ncontrol,0002,start,w\n");
  const int32_t start = store().SimClock;
  ASSERT_EQ(store().Run.SimStopped, 0) << "the peer's start was carried out";
  for (const char* hint : {"To change the position of switches", "Trains must have a green signal"}) {
    SCOPED_TRACE(hint);
    QPointer<QMessageBox> box = BoxSaying(hint);
    ASSERT_NE(box, nullptr);
    Tick(4);
    EXPECT_EQ(store().SimClock, start) << "the clock ran under the hint";
    Write(Commands(), "control,0003,time,x\n");
    Tick();
    const std::vector<std::string> answers = Answers();
    ASSERT_EQ(answers.size(), 1u) << Read(Replies());
    EXPECT_EQ(answers[0].substr(answers[0].size() - 8), "05:00:00");
    std::filesystem::remove(Replies());
    OptionData options = store().GetOptionData();
    options.EIOLastReceived = -1;
    store().UpdateOptionData(options);
    box->button(QMessageBox::Ok)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  Tick();
  EXPECT_GT(store().SimClock, start) << "the clock goes on once the hints are read";
}

// A hint over a list goes with the list when the peer's load of a new territory closes it. Unread, it comes
// again over the window the user is in then, and the next waits for it: each hint stays until answered.
TEST_F(PeerAnsweredTest, AHintClosedWithItsListComesAgainUntilAnswered) {
  FirstRunWithPeer("control,0001,load,w," + In("demo.trk") + ",mo,05:00\n");
  ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_ACTIVE_TRAINS));
  QPointer<QWidget> list = TheDataWindows.ActiveTrains.data();
  ASSERT_NE(list, nullptr);
  list->activateWindow();
  QCoreApplication::processEvents();
  ASSERT_EQ(QApplication::activeWindow(), list.data());
  Write(Commands(), "control,0002,start,w\n");
  Tick();
  QPointer<QMessageBox> first = BoxSaying("To change the position of switches");
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->parentWidget(), list.data()) << "the hint sits over the list the user is in";
  Write(Commands(), "control,0003,load,w," + In("small.trk") + ",mo,12:00\n");
  Tick();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(list.isNull()) << "a new territory closes the lists";
  ASSERT_TRUE(first.isNull());
  QCoreApplication::processEvents();
  for (const char* hint : {"To change the position of switches", "Trains must have a green signal"}) {
    SCOPED_TRACE(hint);
    QPointer<QMessageBox> box = BoxSaying(hint);
    ASSERT_NE(box, nullptr) << "the hint never came (again)";
    if (std::string(hint).starts_with("To")) {
      EXPECT_EQ(BoxSaying("Trains must have a green signal"), nullptr) << "one hint at a time, in order";
    }
    box->button(QMessageBox::Ok)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(BoxSaying("To change the position of switches"), nullptr) << "an answered hint comes no more";
  EXPECT_FALSE(store().Messages().HintShowing());
  EXPECT_EQ(store().FirstRunHintsShown, 1);
}

}  // namespace
