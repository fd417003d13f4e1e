// The program's own shell with its open-file dialog answered at once, as a user who knows the file
// answers it: the cost test counts what the program does with the answer, not the dialog's own work (its
// file listing runs on a thread of Qt's and moves with the folder's contents). Everything else goes to
// the program's shell.
#pragma once

#include <string>
#include <utility>

#include "store/services.h"

namespace cost {

// A wrapper of this kind is put in place of the store's shell around a command and taken out again
// afterwards. Because it overrides every ShellService call it is given, each display, menu, timer
// and sound request still reaches the program's own shell through real_.
class AnsweredShell : public ShellService {
 public:
  // Only a reference to real is kept, so that shell must outlive this object; answer is moved in
  // once and returned for every open-file request.
  AnsweredShell(ShellService& real, std::string answer) : real_(real), answer_(std::move(answer)) {}
  // The request's contents are ignored: the same path comes back whatever the dialog asks for and
  // however often it is asked.
  std::string AskOpenFileName(const FileDialogRequest&) override {
    ++Asked;
    return answer_;
  }
  // Each open-file request adds one and nothing resets it, so a command run twice that asks once
  // per run leaves it at 2, which lets a caller check that the dialog was reached every time.
  int Asked = 0;

  void ShowStatusText(StatusPane pane, const std::string& text) override { real_.ShowStatusText(pane, text); }
  void FreeDisplayResources() override { real_.FreeDisplayResources(); }
  void CloseDataWindows() override { real_.CloseDataWindows(); }
  void CheckMenuItem(int commandId, bool checked) override { real_.CheckMenuItem(commandId, checked); }
  void ComputeLayoutExtent() override { real_.ComputeLayoutExtent(); }
  void SetScrollRanges(int32_t widthPixels, int32_t heightPixels, int flag) override {
    real_.SetScrollRanges(widthPixels, heightPixels, flag);
  }
  void LoadTrainIcons() override { real_.LoadTrainIcons(); }
  void MakeTrainIconBitmaps() override { real_.MakeTrainIconBitmaps(); }
  void CmClassicDisplay() override { real_.CmClassicDisplay(); }
  void RememberView() override { real_.RememberView(); }
  void SetAlertScrollRange(int32_t width, int32_t height) override { real_.SetAlertScrollRange(width, height); }
  void ShowHelpNotAvailable() override { real_.ShowHelpNotAvailable(); }
  void ShowTrainStatusLine(int trainSlot) override { real_.ShowTrainStatusLine(trainSlot); }
  bool IsCellVisible(int cellX, int cellY) override { return real_.IsCellVisible(cellX, cellY); }
  void ScrollCellIntoView(int cellX, int cellY) override { real_.ScrollCellIntoView(cellX, cellY); }
  void PlaceCursorOnCell(int cellX, int cellY) override { real_.PlaceCursorOnCell(cellX, cellY); }
  void InvalidateCellRect(int cellX, int cellY, bool erase, int widthPixels, int heightPixels) override {
    real_.InvalidateCellRect(cellX, cellY, erase, widthPixels, heightPixels);
  }
  void EraseBlockLabels(int block) override { real_.EraseBlockLabels(block); }
  void ShowActiveTrain(int trainSlot) override { real_.ShowActiveTrain(trainSlot); }
  void SwapZoomButtons() override { real_.SwapZoomButtons(); }
  void SetTimer(int timerId, int milliseconds) override { real_.SetTimer(timerId, milliseconds); }
  void KillTimer(int timerId) override { real_.KillTimer(timerId); }
  void InsertOldFileMenu() override { real_.InsertOldFileMenu(); }
  bool PlayWaveFile(const std::string& path) override { return real_.PlayWaveFile(path); }
  void Beep() override { real_.Beep(); }
  void SetArrowCursor() override { real_.SetArrowCursor(); }
  void InvalidateLayout(bool erase) override { real_.InvalidateLayout(erase); }
  void InvalidateAlertWindow() override { real_.InvalidateAlertWindow(); }
  void ShowTrackFileName() override { real_.ShowTrackFileName(); }
  void RemoveMenuItem(int commandId) override { real_.RemoveMenuItem(commandId); }
  void InsertMenuItem(int commandId, const std::string& text, int beforeCommandId) override {
    real_.InsertMenuItem(commandId, text, beforeCommandId);
  }
  // Only the open dialog is answered here; a save dialog goes to the real shell unchanged and is
  // not given answer_.
  std::string AskSaveFileName(const FileDialogRequest& request) override { return real_.AskSaveFileName(request); }
  void SetScrollPosition(int32_t x, int32_t y) override { real_.SetScrollPosition(x, y); }
  CellSize LayoutUsedCells() override { return real_.LayoutUsedCells(); }
  void ResetSimulationDisplay() override { real_.ResetSimulationDisplay(); }
  void CloseAlertWindow() override { real_.CloseAlertWindow(); }

 private:
  // Not owned; the destructor leaves the referenced shell alone.
  ShellService& real_;
  // Returned as it stands, an empty string included, so the command sees exactly what the caller
  // chose.
  std::string answer_;
};

}  // namespace cost
