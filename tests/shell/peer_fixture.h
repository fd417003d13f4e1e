// The running program with an External I/O peer, and the files its loads take: the demonstration territory
// (the run before) and a small territory as a track file and as a run of it saved before its start (the run
// after). The tick is driven by hand.
//
//   the run after:  W1 =====B0===== E1   (one block, one train)
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "interface/xfer_msg.h"
#include "resources/resource_ids.h"
#include "shell/corvane3_app.h"
#include "shell/corvane3_dec.h"
#include "shell/corvane3_window.h"
#include "shell/globals.h"
#include "store/corvane3_data.h"
#include "store/file_commands.h"
#include "store/fixed_text.h"
#include "store/simulation_file.h"
#include "store/track_file.h"
#include "tests/shell/gui_app.h"
#include "tests/support/short_temp_dir.h"
#include "tools/territory/demo_territory.h"
#include "tools/territory/territory_builder.h"

namespace peer {

inline std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// External I/O on, over `folder`, without a log, taking the peer's next number whatever it is.
inline void UseExternalIO(Corvane3Data& store, const std::string& folder) {
  OptionData options = store.GetOptionData();
  options.ExternalIOOn = 1;
  options.CTCControlOn = 0;
  options.EIOLogOn = 0;
  options.EIOLastReceived = -1;
  SetFieldText(options.EIOFolder, folder);
  store.UpdateOptionData(options);
}

// One expiry of the program's tick, driven by hand.
inline void Tick(int ticks = 1) {
  for (int i = 0; i < ticks; ++i) TheLayoutWindow->EvTimer(res::TIMER_TICK);
}

class PeerFixture : public ::testing::Test {
 public:
  // `messages` null: the program's own boxes, each in a loop of its own as the user meets them.
  explicit PeerFixture(MessageService* messages) {
    std::filesystem::create_directories(io_);
    std::filesystem::create_directories(ctc_);
    // The stores are too large for the stack.
    {
      const auto writer = std::make_unique<Corvane3Data>();
      territory::BuildDemonstrationTerritory(*writer);
      EXPECT_EQ(TrackFile(*writer).Write(In("demo.trk"), 0), 0);
    }
    {
      const auto writer = std::make_unique<Corvane3Data>();
      territory::TerritoryBuilder t(*writer);
      const int b0 = t.Block({.Name = "B0", .From = {2, 4}, .To = {11, 4}});
      t.Location("W1", b0, territory::End::Left);
      t.Location("E1", b0, territory::End::Right);
      const int freight = t.TrainType("Freight");
      const int train = t.Train({.Id = "S1", .Type = freight, .Entrance = "W1", .Exit = "E1", .EntranceMinutes = 300});
      t.StartTime(5 * 60, {{.Train = train}});
      t.Finish();
      EXPECT_EQ(TrackFile(*writer).Write(In("small.trk"), 0), 0);
    }
    {
      // A run of the small territory saved before its start.
      const auto saver = std::make_unique<Corvane3Data>();
      EXPECT_EQ(TrackFile(*saver).Load(In("small.trk"), 0), 0);
      SetFieldText(saver->TrackFilePath, In("small.trk"));
      TerritoryReset(*saver);
      EXPECT_EQ(SimulationFile(*saver).Save(In("small.ssm")), 0);
    }
    app_ = StartShownProgram(folder_, messages);
    store().FirstRunHints = 0;
    // Sound files this machine lacks would refuse the alert parameters' OK.
    AlertData alerts = store().GetAlertData();
    for (auto& wave : alerts.WaveFiles) SetFieldText(wave, "");
    store().UpdateAlertData(alerts);
  }
  ~PeerFixture() override { app_.reset(); }

  Corvane3Data& store() { return *TheStore; }
  std::string In(const std::string& name) const { return folder_.filePath(QString::fromStdString(name)).toStdString(); }
  Engine& TheEngine() { return TheLayoutWindow->TheEngine(); }

  void UseExternalIO() { peer::UseExternalIO(store(), io_); }

  // The run before, through the peer's own load: the demonstration under way, its trains on the territory,
  // the tick driven by hand alone.
  void MakeRunBefore() {
    UseExternalIO();
    Write(io_ + xfer::kEIOCommandFile, "control,0001,load,w," + In("demo.trk") + ",mo,05:00\ncontrol,0002,start,w\n");
    Tick();
    ASSERT_EQ(FieldText(store().TrackFilePath), In("demo.trk"));
    TheMainFrame->Timers().Kill(res::TIMER_TICK);
    Tick(150);
    std::filesystem::remove(io_ + xfer::kEIOIndicationFile);
  }

  // A train of the run before that stands on the territory, offered by the train pop-up's first entry.
  int RunningTrain() {
    for (int slot = 0; slot < kMaxTrainStatus; ++slot) {
      const TrainStatus train = store().GetTrainStatus(slot);
      if (train.InUse == 1 && train.HeadBlock >= 0) {
        store().Run.PopupTrains.fill(-1);
        store().Run.PopupTrains[0] = slot;
        return slot;
      }
    }
    ADD_FAILURE() << "no train on the territory";
    return -1;
  }

  ShortTempDir folder_;
  const std::string io_ = folder_.filePath("io").toStdString() + "/";
  const std::string ctc_ = folder_.filePath("ctc").toStdString() + "/";
  std::unique_ptr<TCorvane3App> app_;
};

}  // namespace peer
