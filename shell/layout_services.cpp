/*
 * Passes the layout window's share of the shell services on to the window given by
 * SetLayoutWindow, and the picture and train icon work on to the display pictures. Every window
 * call first checks the guarded pointer. Before the window exists, or once it is destroyed, a
 * command does nothing and a query gives false or a default-constructed CellSize. The picture and
 * icon calls need no window.
 */
#include "shell/layout_services.h"

#include <QWidget>
#include <string>

#include "shell/alert_window.h"
#include "shell/display_pictures.h"
#include "shell/globals.h"

void LayoutShellService::ComputeLayoutExtent() {
  if (window_) window_->ComputeLayoutExtent();
}

void LayoutShellService::SetScrollRanges(int32_t widthPixels, int32_t heightPixels, int flag) {
  if (window_) window_->SetScrollRanges(widthPixels, heightPixels, flag != 0);
}

void LayoutShellService::SetScrollPosition(int32_t x, int32_t y) {
  if (window_) window_->ScrollTo(x, y);
}

CellSize LayoutShellService::LayoutUsedCells() {
  if (!window_) return {};
  return {window_->LayoutExtentX, window_->LayoutExtentY};
}

void LayoutShellService::SetArrowCursor() {
  if (!window_) return;
  window_->EdgeZone = 0;
  // The same zone, 0, goes into EdgeZone and into EdgeCursor, so the window's stored edge zone and
  // the cursor shown stay in step.
  window_->viewport()->setCursor(EdgeCursor(0, false));
}

void LayoutShellService::ResetSimulationDisplay() {
  if (window_) window_->ResetSimulationDisplay();
}

// Only the marked devices depend on the window. The status bar's message line is emptied, and the
// alert window redrawn when it is a TCorvane3Frame, even without a layout window.
void LayoutShellService::ForgetRunMarks() {
  if (window_) window_->ForgetMarkedDevices();
  ShowStatusText(StatusPane::Message, "");
  if (auto* alerts = dynamic_cast<TCorvane3Frame*>(TheAlertWindow.data())) alerts->ShowLines();
}

void LayoutShellService::InvalidateCellRect(int cellX, int cellY, bool erase, int widthPixels, int heightPixels) {
  if (window_) window_->InvalidateCellRect(cellX, cellY, erase, widthPixels, heightPixels);
}

bool LayoutShellService::IsCellVisible(int cellX, int cellY) {
  return window_ ? window_->IsCellVisible(cellX, cellY) : false;
}

void LayoutShellService::ScrollCellIntoView(int cellX, int cellY) {
  if (window_) window_->ScrollCellIntoView(cellX, cellY);
}

void LayoutShellService::PlaceCursorOnCell(int cellX, int cellY) {
  if (window_) window_->PlaceCursorOnCell(cellX, cellY);
}

void LayoutShellService::RememberView() {
  if (window_) window_->RememberView();
}

void LayoutShellService::EraseBlockLabels(int block) {
  if (window_) window_->EraseBlockLabels(block);
}

// The erase flag is ignored: the whole layout is repainted either way.
void LayoutShellService::InvalidateLayout(bool) {
  if (window_) window_->RepaintLayout();
}

void LayoutShellService::FreeDisplayResources() { pictures_.FreeDisplayResources(); }

// The store assigns its internal train icons first, then the display pictures load the icons.
void LayoutShellService::LoadTrainIcons() {
  store_.AssignInternalTrainIcons();
  pictures_.LoadTrainIcons();
}

void LayoutShellService::MakeTrainIconBitmaps() { pictures_.LoadTrainIconImages(store_.TrainIconImages); }

// The text is built from the resource number: resource 12 gives "Display picture 12 could not be
// made; it is left out.", shown through the store with the error icon.
void ReportMissingPicture(Corvane3Data& store, int resource) {
  store.ShowMessage("Display picture " + std::to_string(resource) + " could not be made; it is left out.",
                    MessageIcon::Error);
}

void LayoutShellService::ShowTrainStatusLine(int trainSlot) {
  if (window_) window_->ShowTrainStatusLine(trainSlot);
}

void LayoutShellService::CmClassicDisplay() {
  if (window_) window_->CmClassicDisplay();
}
