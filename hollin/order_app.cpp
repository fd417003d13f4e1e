#include "hollin/order_app.h"

#include <csignal>

#include "hollin/core/hollin_data.h"
#include "hollin/hollin_window.h"
#include "platform/dialog_focus.h"

TOrderApp::TOrderApp(const std::string& programFolder) : data_(std::make_unique<THollinData>(programFolder)) {
  // A write past the file-size limit fails as on a full disk instead of killing the program.
  std::signal(SIGXFSZ, SIG_IGN);
  data_->LoadOptions();
  // Every run takes the simulator's first line, whatever its number.
  HollinOptions options = data_->GetOptions();
  options.LastReceivedSequence = -1;
  data_->SetOptions(options);
}

TOrderApp::~TOrderApp() = default;

void TOrderApp::InitMainWindow() {
  const QString caption = QString("File Testing Program %1").arg(data_->VersionText());
  window_ = std::make_unique<THollinWindow>(*data_, caption);
  OpenDialogsOnTheirFirstField(window_.get());
  OpenDialogsWideEnoughForTheirTitles(window_.get());
  window_->showMaximized();
}
