// What comes from outside while the dispatcher has a dialog open, in the running program: a `load` or
// `simload` written into the External I/O folder, an indication into the CTC folder. Each stays in its file
// while the dialog waits, whatever the dialog and whether it ends with OK or Cancel; once it is closed the
// next tick carries it out in order and answers the peer. Windows that stay open over a replacement (a
// request window, a train's OS report, a pop-up menu) close with the run they showed.
//
//   the run before: the demonstration territory, under way
//   the run after:  W1 =====B0===== E1   (one block, one train), as a track file or a saved run of it
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "dialogs/permit_request_dialog.h"
#include "dialogs/qt_dialog_service.h"
#include "engine/train_commands.h"
#include "interface/xfer_msg.h"
#include "lists/list_frame.h"
#include "platform/controls.h"
#include "resources/permit_slow_ids.h"
#include "resources/resource_ids.h"
#include "resources/train_ids.h"
#include "shell/corvane3_app.h"
#include "shell/corvane3_dec.h"
#include "shell/corvane3_window.h"
#include "shell/globals.h"
#include "shell/layout_view.h"
#include "store/corvane3_data.h"
#include "store/device_numbers.h"
#include "store/file_commands.h"
#include "store/fixed_text.h"
#include "store/simulation_file.h"
#include "store/track_file.h"
#include "tests/shell/gui_app.h"
#include "tests/shell/peer_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/support/permit_request_fixture.h"
#include "tests/support/short_temp_dir.h"
#include "tools/territory/demo_territory.h"
#include "tools/territory/territory_builder.h"

namespace {

using peer::Read;
using peer::Tick;
using peer::Write;

constexpr int kOk = 1;
constexpr int kCancel = 2;

// Made before the program, which is handed it.
struct FakeMessages {
  FakeMessageService messages;
};

class PeerUnderDialogTest : public FakeMessages, public peer::PeerFixture {
 public:  // the table's cases open their dialogs through it
  PeerUnderDialogTest() : peer::PeerFixture(&messages) {}

  void MakeRunBefore() {
    ASSERT_NO_FATAL_FAILURE(PeerFixture::MakeRunBefore());
    messages.Calls.clear();
  }

  // The list window of the Data menu item with its first row chosen, for its Edit button.
  static void EditFirstRow(int command, QPointer<QWidget>& slot, int editId) {
    ASSERT_TRUE(TheMainFrame->Commands().Dispatch(command)) << command;
    auto* list = qobject_cast<TListFrame*>(slot.data());
    ASSERT_NE(list, nullptr) << command;
    list->List()->selectRow(0);
    FindControl<QPushButton>(list, editId)->click();
  }

  std::vector<std::string> Complaints() const {
    std::vector<std::string> said;
    for (const MessageCall& call : messages.Calls)
      if (call.Icon == MessageIcon::Error || call.Text.find("Internal Error") != std::string::npos)
        said.push_back(call.Text);
    return said;
  }
};

// The records the run holds, byte for byte, are those of its file: no dialog wrote into it. With `inUseOnly` a
// slot free in both is passed over (what a free slot keeps is the reset's business, not a dialog's).
template <class Record>
void ExpectSameTable(Corvane3Data& shown, Corvane3Data& fresh, int count, Record (Corvane3Data::*get)(int) const,
                     const char* table, bool inUseOnly = false) {
  for (int i = 0; i < count; ++i) {
    const Record a = (shown.*get)(i), b = (fresh.*get)(i);
    if (inUseOnly && a.InUse == 0 && b.InUse == 0) continue;
    if (std::memcmp(&a, &b, sizeof a) != 0) {
      ADD_FAILURE() << table << " " << i << " differs from a fresh load of the file";
      return;
    }
  }
}

struct DialogCase {
  const char* Name;
  std::function<void(PeerUnderDialogTest&)> Open;
};

TEST_F(PeerUnderDialogTest, ALoadOrSimloadWaitsInItsFileUntilTheDialogIsClosed) {
  const auto popup = [](int command) {
    return [command](PeerUnderDialogTest& test) {
      ASSERT_GE(test.RunningTrain(), 0);
      TheLayoutWindow->PopupCommand(command);
    };
  };
  const auto menu = [](int command) {
    return [command](PeerUnderDialogTest&) { ASSERT_TRUE(TheMainFrame->Commands().Dispatch(command)); };
  };
  const DialogCase dialogs[] = {
      {"Train Schedule, Edit (the train sheet)",
       [](PeerUnderDialogTest&) {
         EditFirstRow(res::CM_TRAIN_SCHEDULE, TheDataWindows.TrainData, res::CM_TRAIN_EDIT);
       }},
      {"Block Permits, Edit",
       [](PeerUnderDialogTest&) {
         EditFirstRow(res::CM_BLOCK_PERMITS, TheDataWindows.BlockPermits, res::IDC_LIST_EDIT);
       }},
      {"Slow Orders, Edit",
       [](PeerUnderDialogTest&) { EditFirstRow(res::CM_SLOW_ORDERS, TheDataWindows.SlowOrders, res::IDC_LIST_EDIT); }},
      {"train pop-up, Properties", popup(train_menu::kProperties)},
      {"train pop-up, Change Crew", popup(train_menu::kChangeCrew)},
      {"train pop-up, New Crew Location", popup(train_menu::kNewCrewLocation)},
      {"train pop-up, Stop in Block", popup(train_menu::kStopInBlock)},
      {"Block Properties",
       [](PeerUnderDialogTest& test) {
         const int slot = test.RunningTrain();
         ASSERT_GE(slot, 0);
         TheLayoutWindow->PopupTarget = test.store().GetTrainStatus(slot).HeadBlock;
         TheLayoutWindow->CmBlockProperties();
       }},
      {"Random Train Parameters", menu(res::CM_RANDOM_TRAINS)},
      {"Alert Parameters", menu(res::CM_ALERT_PARAMETERS)},
      {"About Territory", menu(res::CM_ABOUT_TERRITORY)},
  };
  struct Replacement {
    const char* Name;
    std::string Line;
    std::string TrackFile;  // the territory of the run after
    bool SavedRun;
  };
  const Replacement replacements[] = {
      {"load", "control,0003,load,w," + In("small.trk") + ",mo,05:00", In("small.trk"), false},
      {"simload", "control,0003,simload,w," + In("small.ssm"), In("small.ssm"), true},
  };
  // What a fresh program holds after the same load.
  const auto freshStore = std::make_unique<Corvane3Data>();
  Corvane3Data& fresh = *freshStore;
  ASSERT_EQ(TrackFile(fresh).Load(In("small.trk"), 0), 0);

  for (const Replacement& replacement : replacements) {
    for (const DialogCase& dialog : dialogs) {
      for (const int button : {kOk, kCancel}) {
        SCOPED_TRACE(std::string(dialog.Name) + ", " + replacement.Name + (button == kOk ? ", OK" : ", Cancel"));
        ASSERT_NO_FATAL_FAILURE(MakeRunBefore());
        const uint32_t resets = store().RunResets;
        const std::string commands = io_ + xfer::kEIOCommandFile;
        const std::string replies = io_ + xfer::kEIOIndicationFile;
        // The peer's load, and a line after it whose refusal shows the order the replies come in.
        Write(commands, replacement.Line + "\nswitch,0004,NoSuchSwitch,x,normal\n");

        bool opened = false;
        WhenModalOpens([&](QWidget* modal) {
          ASSERT_NE(modal, nullptr);
          opened = true;
          Tick(3);
          EXPECT_TRUE(std::filesystem::exists(commands)) << "read while the dialog waits";
          EXPECT_EQ(store().RunResets, resets);
          EXPECT_EQ(FieldText(store().TrackFilePath), In("demo.trk"));
          EXPECT_FALSE(std::filesystem::exists(replies)) << Read(replies);
          // A choice made, so that OK has something to write.
          for (QListWidget* list : modal->findChildren<QListWidget*>())
            if (list->count() > 0) list->setCurrentRow(0);
          auto* pressed = FindControl<QPushButton>(modal, button);
          // A display of the run has Cancel for its only way out.
          if (!pressed && button == kOk) pressed = FindControl<QPushButton>(modal, kCancel);
          ASSERT_NE(pressed, nullptr) << "the dialog's button " << button;
          pressed->click();
          // An OK the dialog refused in the run it opened on is the dialog's own business.
          if (modal->isVisible()) static_cast<QDialog*>(modal)->reject();
        });
        ASSERT_NO_FATAL_FAILURE(dialog.Open(*this));
        ASSERT_TRUE(opened);
        EXPECT_EQ(store().RunResets, resets) << "nothing replaced the run before the next tick";
        for (const MessageCall& call : messages.Calls)
          EXPECT_EQ(call.Text.find("Internal Error"), std::string::npos) << call.Text;
        messages.Calls.clear();

        Tick();
        EXPECT_FALSE(std::filesystem::exists(commands)) << "read once the dialog is closed";
        EXPECT_NE(store().RunResets, resets);
        EXPECT_EQ(FieldText(store().TrackFilePath), In("small.trk"));
        const std::string answered = Read(replies);
        EXPECT_NE(answered.find("\"switch,0004,NoSuchSwitch,x,normal\""), std::string::npos) << answered;
        EXPECT_EQ(answered.find("control,0003"), std::string::npos) << "the load itself was refused: " << answered;
        EXPECT_EQ(Complaints(), std::vector<std::string>{});
        ExpectSameTable(store(), fresh, kMaxTrains, &Corvane3Data::GetTrainData, "train");
        ExpectSameTable(store(), fresh, kMaxPermitData, &Corvane3Data::GetPermitData, "permit");
        ExpectSameTable(store(), fresh, kMaxSlowData, &Corvane3Data::GetSlowData, "slow order");
        ExpectSameTable(store(), fresh, kMaxBlocks, &Corvane3Data::GetBlockData, "block");
        if (replacement.SavedRun) {
          const auto saved = std::make_unique<Corvane3Data>();
          ASSERT_EQ(SimulationFile(*saved).Load(In("small.ssm"), 0), 0);
          ExpectSameTable(store(), *saved, kMaxTrainStatus, &Corvane3Data::GetTrainStatus, "train status", true);
        }
        for (const auto& window : TheDataWindows.PermitRequestDialogs) EXPECT_EQ(window, nullptr);
        TheMainFrame->CloseDataWindows();
        std::filesystem::remove(replies);
      }
    }
  }
}

// A request window is a modeless window of one permit slot: the replacement closes it with nothing
// authorised, and the slot's request in the run after is its own.
TEST_F(PeerUnderDialogTest, APermitRequestWindowClosesWithTheRunItAskedIn) {
  ASSERT_NO_FATAL_FAILURE(MakeRunBefore());
  RaiseMondayPermitRequest(store(), TheEngine());
  const PermitRequestWindows& requests = app_->Dialogs()->PermitRequests();
  int slot = 0;
  while (slot < kMaxPermitStatus && requests.Window(slot) == nullptr) ++slot;
  ASSERT_LT(slot, kMaxPermitStatus) << "no request window opened";
  Write(io_ + xfer::kEIOCommandFile, "control,0003,simload,w," + In("small.ssm") + "\n");
  Tick();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(FieldText(store().TrackFilePath), In("small.trk"));
  EXPECT_EQ(requests.Window(slot), nullptr) << "the request window of the run before";
  EXPECT_EQ(store().GetPermitStatus(slot).DialogOpen, 0);
}

// The pop-up menu of the run before and a train's OS report close with it: an item chosen afterwards would
// act on the device or train of that number in the run after.
TEST_F(PeerUnderDialogTest, APopupMenuAndATrainsOSReportCloseWithTheRunTheyShowed) {
  ASSERT_NO_FATAL_FAILURE(MakeRunBefore());
  const int slot = RunningTrain();
  ASSERT_GE(slot, 0);
  const BlockData block = store().GetBlockData(store().GetTrainStatus(slot).HeadBlock);
  store().Lists().ShowTrainOSWindow("", slot);
  ASSERT_NE(TheDataWindows.TrainOS, nullptr);
  TheLayoutWindow->ShowFoundCell(block.LeftCellX, block.LeftCellY);
  const layout::View view = TheLayoutWindow->CurrentView();
  const layout::Point corner = view.CellToWindow(block.LeftCellX, block.LeftCellY);
  ClickWidget(TheLayoutWindow->viewport(), Qt::RightButton,
              QPointF(corner.X + view.CellSize() / 2, corner.Y + view.CellSize() / 2));
  QPointer<QMenu> menu = TheLayoutWindow->PopupMenu;
  ASSERT_NE(menu, nullptr);
  ASSERT_NE(TheLayoutWindow->PopupTarget, -1);

  Write(io_ + xfer::kEIOCommandFile, "control,0003,simload,w," + In("small.ssm") + "\n");
  Tick();  // a pop-up menu waits in no loop of its own: the load is carried out
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(FieldText(store().TrackFilePath), In("small.trk"));
  EXPECT_EQ(menu, nullptr);
  EXPECT_EQ(TheLayoutWindow->PopupTarget, -1);
  EXPECT_EQ(TheDataWindows.TrainOS, nullptr);
  // Block Properties asked for now has no block to show.
  bool opened = false;
  WhenModalOpens([&opened](QWidget* modal) {
    opened = modal != nullptr;
    if (modal) static_cast<QDialog*>(modal)->reject();
  });
  TheLayoutWindow->CmBlockProperties();
  EXPECT_FALSE(opened) << "a block of the run before shown over the run after";
  QCoreApplication::processEvents();  // the check above, when nothing opened
}

// A saved run of the same territory can hold another train in the report's slot, in use as the report's was:
// only the train's ID tells them apart. The report of a train the run after does not have closes; one whose
// train the run after still has in that slot stays, refilled.
TEST_F(PeerUnderDialogTest, ATrainsOSReportClosesWhenItsSlotHoldsAnotherTrainAfterASavedRunOpens) {
  ASSERT_NO_FATAL_FAILURE(MakeRunBefore());
  const int slot = RunningTrain();
  ASSERT_GE(slot, 0);
  ASSERT_EQ(SimulationFile(store()).Save(In("same.ssm")), 0);
  {
    const auto other = std::make_unique<Corvane3Data>();
    ASSERT_EQ(SimulationFile(*other).Load(In("same.ssm"), 0), 0);
    TrainStatus train = other->GetTrainStatus(slot);
    SetFieldText(train.TrainId, "OTHER");
    other->UpdateTrainStatus(slot, train);
    ASSERT_EQ(SimulationFile(*other).Save(In("other.ssm")), 0);
  }
  const QString caption =
      QString(" Train \"%1\" OS Report").arg(FieldText(store().GetTrainStatus(slot).TrainId).c_str());
  store().Lists().ShowTrainOSWindow("", slot);
  ASSERT_NE(TheDataWindows.TrainOS, nullptr);

  Write(io_ + xfer::kEIOCommandFile, "control,0003,simload,w," + In("same.ssm") + "\n");
  Tick();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(int32_t{store().GetOptionData().EIOLastReceived}, -1) << "the saved run was opened";  // by value: packed
  ASSERT_NE(TheDataWindows.TrainOS, nullptr) << "the same train in the same slot keeps its report";
  EXPECT_EQ(TheDataWindows.TrainOS->windowTitle(), caption);

  Write(io_ + xfer::kEIOCommandFile, "control,0001,simload,w," + In("other.ssm") + "\n");
  Tick();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(FieldText(store().GetTrainStatus(slot).TrainId), "OTHER");
  EXPECT_EQ(TheDataWindows.TrainOS, nullptr) << "the report of a train the run after does not have";
}

// CTC control: an indication written while a dialog is open stays in its file and is taken once it closes.
TEST_F(PeerUnderDialogTest, AnIndicationWaitsInItsFileUntilTheDialogIsClosed) {
  ASSERT_NO_FATAL_FAILURE(MakeRunBefore());
  OptionData options = store().GetOptionData();
  SetFieldText(options.CTCFolder, ctc_);
  options.CTCLogOn = 0;
  store().UpdateOptionData(options);
  ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_MODE_CTC));
  ASSERT_EQ(store().GetOptionData().CTCControlOn, 1);
  TheMainFrame->Timers().Kill(res::TIMER_TICK);
  const auto openBlock = [this](int from) {
    int block = from;
    while (store().GetBlockData(block).InUse != 1 || store().GetBlockData(block).PassThrough == 1) ++block;
    return block;
  };
  const std::string indications = ctc_ + xfer::kCTCIndicationFile;
  int sequence = 1;
  const auto indicate = [&](int block, const char* state) {
    char line[120];
    std::snprintf(line, sizeof line, "block,%04d,%s,12:00:00,%s\n", sequence++,
                  FieldText(store().GetBlockData(block).Name).c_str(), state);
    Write(indications, line);
  };
  // A train the field reports, for the CTC train dialog.
  const int first = openBlock(0);
  indicate(first, "occupiedright");
  Tick();
  ASSERT_FALSE(std::filesystem::exists(indications));
  const int proxy = store().GetBlockStatus(first).Trains[0];
  ASSERT_GE(proxy, 0);
  ASSERT_LT(proxy, kMaxTrainStatus);
  const int free = openBlock(first + 1);

  struct Open {
    const char* Name;
    std::function<void()> Run;
  };
  const Open opens[] = {
      {"Random Train Parameters", [] { ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_RANDOM_TRAINS)); }},
      {"Block Properties",
       [free] {
         TheLayoutWindow->PopupTarget = free;
         TheLayoutWindow->CmBlockProperties();
       }},
      {"Issue Block Permit",
       [free] {
         TheLayoutWindow->PopupTarget = free;
         TheLayoutWindow->CmIssueBlockPermit();
       }},
      {"the CTC train dialog", [this, proxy] { store().Dialogs().RunTrainDialog(proxy); }},
  };
  for (const Open& open : opens) {
    SCOPED_TRACE(open.Name);
    const int before = store().GetBlockStatus(free).Occupancy;
    indicate(free, before == 3 ? "unoccupied" : "occupiedright");
    bool opened = false;
    WhenModalOpens([&](QWidget* modal) {
      ASSERT_NE(modal, nullptr);
      opened = true;
      Tick(3);
      EXPECT_TRUE(std::filesystem::exists(indications)) << "read while the dialog waits";
      EXPECT_EQ(int{store().GetBlockStatus(free).Occupancy}, before);  // by value: the record is packed
      static_cast<QDialog*>(modal)->reject();
    });
    open.Run();
    ASSERT_TRUE(opened);
    Tick();
    EXPECT_FALSE(std::filesystem::exists(indications));
    EXPECT_NE(int{store().GetBlockStatus(free).Occupancy}, before);
  }
}

// In the program's own main loop the tick reads the command file, and a dialog's loop above it holds it.
TEST_F(PeerUnderDialogTest, TheMainLoopReadsTheCommandsAndADialogsLoopAboveItHoldsThem) {
  UseExternalIO();
  TheMainFrame->Timers().Kill(res::TIMER_TICK);
  const std::string commands = io_ + xfer::kEIOCommandFile;
  bool done = false;
  QTimer::singleShot(0, [&] {
    Write(commands, "switch,0001,NoSuchSwitch,x,normal\n");
    Tick();
    EXPECT_FALSE(std::filesystem::exists(commands)) << "read in the main loop";
    Write(commands, "switch,0002,NoSuchSwitch,x,normal\n");
    WhenModalOpens([&](QWidget* modal) {
      ASSERT_NE(modal, nullptr);
      Tick();
      EXPECT_TRUE(std::filesystem::exists(commands)) << "read while the dialog waits";
      static_cast<QDialog*>(modal)->reject();
    });
    EXPECT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_RANDOM_TRAINS));
    Tick();
    EXPECT_FALSE(std::filesystem::exists(commands)) << "read once the dialog is closed";
    done = true;
    QCoreApplication::quit();
  });
  app_->Run();
  EXPECT_TRUE(done);
  EXPECT_NE(Read(io_ + xfer::kEIOIndicationFile).find("switch,0002"), std::string::npos);
}

}  // namespace
