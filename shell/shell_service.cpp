/*
 * Carries out what the core asks of the main frame. Most methods hand straight on to the frame's
 * commands, timers, sounds and menus, or to the global alert window when that is a TCorvane3Frame.
 * Status text is sent by pane to one bar field, and the track file pane takes its text as a path.
 * The open dialog builds its starting path from the request's folder and name. ShowActiveTrain
 * posts its work to the frame rather than doing it at once. DialogLoopRunning weighs the thread's
 * event loop depth against the level set by SetMainLoopLevel.
 */
#include "shell/shell_service.h"

#include <QThread>

#include "platform/bar_fields.h"
#include "platform/file_dialogs.h"
#include "platform/post_message.h"
#include "platform/printer.h"
#include "platform/program_texts.h"
#include "shell/alert_window.h"
#include "shell/corvane3_dec.h"
#include "shell/globals.h"
#include "shell/train_lists.h"
#include "store/corvane3_data.h"
#include "store/file_commands.h"

// Alert and Message share the one message field. A field pointer that is still null leaves the
// text unshown rather than failing.
void QtShellService::ShowStatusText(StatusPane pane, const std::string& text) {
  TextGadget* field = nullptr;
  switch (pane) {
    case StatusPane::RunState:
      field = RunStateField;
      break;
    case StatusPane::Speed:
      field = SpeedField;
      break;
    case StatusPane::Clock:
      field = ClockField;
      break;
    case StatusPane::Performance:
      field = PerformanceField;
      break;
    case StatusPane::TrackFile:
      field = TrackFileField;
      break;
    case StatusPane::Alert:
    case StatusPane::Message:
      field = MessageField;
      break;
  }
  // The alert and message lines carry record texts: they read as every window reads them.
  if (pane == StatusPane::TrackFile) {
    if (TrackFileField) TrackFileField->SetPath(MessageText(text));
    return;
  }
  if (field) field->setText(MessageText(text));
}

void QtShellService::CheckMenuItem(int commandId, bool checked) { frame_.Commands().Check(commandId, checked); }
void QtShellService::ShowHelpNotAvailable() { ::ShowHelpNotAvailable(store_); }
void QtShellService::SwapZoomButtons() { frame_.SwapZoomButtons(); }
void QtShellService::SetTimer(int timerId, int milliseconds) { frame_.Timers().Set(timerId, milliseconds); }
void QtShellService::KillTimer(int timerId) { frame_.Timers().Kill(timerId); }
void QtShellService::InsertOldFileMenu() { FileCommands(store_).InsertOldFileMenu(); }
bool QtShellService::PlayWaveFile(const std::string& path) { return frame_.Sounds().PlayWave(path); }
void QtShellService::Beep() { frame_.Sounds().Beep(); }
void QtShellService::ShowTrackFileName() { frame_.ShowTrackFileName(); }

void QtShellService::RemoveMenuItem(int commandId) { frame_.RemoveMenuItem(commandId); }

void QtShellService::InsertMenuItem(int commandId, const std::string& text, int beforeCommandId) {
  // A file name is shown as it is: '&' would otherwise mark a mnemonic.
  frame_.InsertMenuItem(commandId, QString::fromStdString(text).replace('&', "&&"), beforeCommandId);
}

std::string QtShellService::AskSaveFileName(const FileDialogRequest& request) {
  return ::AskSaveFileName(&frame_, "", request.Filter, request.InitialFolder, request.InitialName,
                           request.DefaultExtension);
}

std::string QtShellService::AskOpenFileName(const FileDialogRequest& request) {
  // The dialog opens in the folder with the initial name's file selected there.
  std::string start = request.InitialFolder;
  // For a name without a separator, find_last_of gives npos, and npos + 1 wraps to 0, so the whole
  // name is kept. "C:\\tracks\\west.trk" gives "west.trk".
  const std::string name = request.InitialName.substr(request.InitialName.find_last_of("/\\") + 1);
  // A '/' is put in only between a non-empty folder that lacks one and the name: "/data" and
  // "west.trk" give "/data/west.trk". An empty name leaves the folder alone.
  if (!name.empty()) start += (start.empty() || start.back() == '/' ? "" : "/") + name;
  return ::AskOpenFileName(&frame_, "", request.Filter, start);
}

void QtShellService::CloseDataWindows() { frame_.CloseDataWindows(); }

void QtShellService::SetAlertScrollRange(int32_t width, int32_t height) {
  if (auto* window = dynamic_cast<TCorvane3Frame*>(TheAlertWindow.data())) window->SetAlertScrollRange(width, height);
}

void QtShellService::InvalidateAlertWindow() {
  if (auto* window = dynamic_cast<TCorvane3Frame*>(TheAlertWindow.data())) window->viewport()->update();
}

void QtShellService::CloseAlertWindow() { delete TheAlertWindow.data(); }

void QtShellService::ShowActiveTrain(int trainSlot) {
  Corvane3Data* store = &store_;
  // The CTC option is read inside the posted call, so the list that opens matches the option when
  // the call runs, not when it was posted.
  PostMessage(&frame_, [store, trainSlot, frame = &frame_] {
    if (store->GetOptionData().CTCControlOn == 1) {
      OpenCTCActiveTrainList(*store, frame, trainSlot);
    } else {
      OpenActiveTrainList(*store, frame, trainSlot);
    }
  });
}

bool QtShellService::DialogLoopRunning() {
  // Each live LoopHoldingNothing is taken off the depth, so a dialog holding one does not count.
  // Take main level 1 and an About box's loop at depth 2 with one holder: 2 - 1 = 1 is not above
  // 1, so the answer is false. While the train printer is printing, the answer is true whatever
  // the depth.
  return QThread::currentThread()->loopLevel() - LoopHoldingNothing::loops_ > mainLoopLevel_ ||
         TTrainPrinter::Printing();
}
