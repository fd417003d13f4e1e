// A store with its services as the program puts them together, minus the windows: the engine and the message
// interface are real, the windows are recording fakes. The tests that replace or save whole runs work on it.
#pragma once

#include <filesystem>

#include "engine/engine.h"
#include "interface/interface_service.h"
#include "store/corvane3_data.h"
#include "store/fixed_text.h"
#include "tests/support/fake_services.h"

// The layout window's part of a display reset, as far as the store sees it: the clock is not started.
struct DeskShell : FakeShellService {
  explicit DeskShell(Corvane3Data& store) : Store(store) {}
  void ResetSimulationDisplay() override {
    FakeShellService::ResetSimulationDisplay();
    Store.ResetSimClock();
  }
  Corvane3Data& Store;
};

struct WiredDesk {
  explicit WiredDesk(const std::filesystem::path& programFolder) {
    store.SetMessageService(&messages);
    store.SetShellService(&shell);
    store.SetDialogService(&dialogs);
    store.SetListService(&lists);
    store.SetPlaybackSink(&playback);
    store.SetDisplayService(&display);
    store.SetInterfaceService(&service);
    SetFieldText(store.ProgramFolder, kPathChars, programFolder.string());
    store.FirstRunHints = 0;
  }
  // The services, declared after the store, end before it: the store lets go of them first, since its own
  // end still calls its shell.
  ~WiredDesk() {
    store.SetInterfaceService(nullptr);
    store.SetShellService(nullptr);
    store.SetDisplayService(nullptr);
    store.SetMessageService(nullptr);
    store.SetDialogService(nullptr);
    store.SetListService(nullptr);
    store.SetPlaybackSink(nullptr);
  }
  WiredDesk(const WiredDesk&) = delete;
  WiredDesk& operator=(const WiredDesk&) = delete;

  Corvane3Data store;
  FakeMessageService messages;
  DeskShell shell{store};
  FakeDialogService dialogs;
  FakeListService lists;
  FakePlaybackSink playback;
  FakeDisplayService display;
  Engine engine{store};
  MessageInterfaceService service{engine};
};
