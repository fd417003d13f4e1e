/*
 * Keeps the run's alert lines in a fixed table of kAlertLines entries that shifts up by one when
 * full. AppendAlertLine stores text and returns its index, which the caller hands to
 * ShowNewAlertLine; ForgetAlertLines empties the table and resets its counters.
 */
#include "store/alert_lines.h"

#include <algorithm>
#include <cstring>

#include "store/corvane3_data.h"

int AppendAlertLine(RunState& run, const char* text, size_t length) {
  int index;
  if (run.AlertLinesUsed >= kAlertLines) {
    for (int i = 1; i < kAlertLines; ++i) run.AlertLines[i - 1] = run.AlertLines[i];
    index = kAlertLines - 1;
    if (run.SelectedAlertLine > 0) run.SelectedAlertLine--;
  } else {
    // A negative count is taken as an empty list, so the line lands at index 0.
    index = run.AlertLinesUsed < 0 ? 0 : run.AlertLinesUsed;
    run.AlertLinesUsed = index + 1;
  }
  auto& stored = run.AlertLines[index];
  stored.fill('\0');
  // The zero fill comes first, so the copy of at most kAlertLineChars - 1 bytes is followed by a
  // terminating zero.
  std::memcpy(stored.data(), text, std::min<size_t>(length, kAlertLineChars - 1));
  return index;
}

void ForgetAlertLines(RunState& run) {
  for (auto& line : run.AlertLines) line.fill('\0');
  run.AlertLinesUsed = 0;
  run.SelectedAlertLine = 0;
  run.AlertCounter = 0;
  run.HighestAlertViewed = 0;
  run.AlertLineChosen = 0;
}

void ShowNewAlertLine(Corvane3Data& store, int index) {
  RunState& run = store.Run;
  if (store.GetOptionData().DisplayLastAlert != 0 && run.BrowsingAlerts == 0) {
    run.SelectedAlertLine = index;
    run.AlertLineChosen = 1;
    store.Shell().ShowStatusText(StatusPane::Alert, run.AlertLines[index].data());
  }
  if (store.AlertWindowOpen != 0) {
    store.Shell().SetAlertScrollRange(1240, (run.AlertLinesUsed + 1) * 19);
    store.Shell().InvalidateAlertWindow();
  }
  store.RefreshCursor();
}
