/*
 * Defines the shared shell pointers and window table that the header declares, each starting null.
 * ClearShellGlobals nulls them again and empties the data-window table, but leaves ClosingDown as
 * it is.
 */
#include "shell/globals.h"

TCorvane3Dec* TheMainFrame = nullptr;
TCorvane3Window* TheLayoutWindow = nullptr;
QWidget* TheClientWindow = nullptr;
QToolBar* TheControlBar = nullptr;
QToolBar* TheMessageLineBar = nullptr;
QWidget* TheStatusBar = nullptr;
TextGadget* ClockField = nullptr;
TextGadget* RunStateField = nullptr;
TextGadget* SpeedField = nullptr;
TextGadget* MessageField = nullptr;
TextGadget* PerformanceField = nullptr;
PathGadget* TrackFileField = nullptr;
int ClosingDown = 0;
DataWindows TheDataWindows;
QPointer<QWidget> TheAlertWindow;

void ClearShellGlobals() {
  TheMainFrame = nullptr;
  TheLayoutWindow = nullptr;
  TheClientWindow = nullptr;
  TheControlBar = nullptr;
  TheMessageLineBar = nullptr;
  TheStatusBar = nullptr;
  ClockField = RunStateField = SpeedField = MessageField = PerformanceField = nullptr;
  TrackFileField = nullptr;
  // A freshly built DataWindows nulls each single-window pointer and every slot of the four
  // per-location arrays in one assignment.
  TheDataWindows = DataWindows{};
  TheAlertWindow = nullptr;
}
