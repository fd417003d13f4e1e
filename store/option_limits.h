// What the random-event parameter dialogs, the alert options dialog, the option
// menus and the windows write. The settings files hold nothing else: a file with
// a value beyond them was damaged or edited by hand, and neither the engine nor
// a window must ever take it.
#pragma once

#include <cstdint>

#include "store/records.h"

inline constexpr int kMostPerThousand = 1000;       // switch and signal failures, detector alarms
inline constexpr int kMostPercent = 100;            // every percentage and deviation
inline constexpr int kMostMaintainerMinutes = 999;  // three digits, no bound of its own
inline constexpr int kMostBells = 9;                // one digit
inline constexpr uint16_t kNoBells = 65535;         // "none", kept as stored by the dialog
inline constexpr int kMostLateMinutes = 99;         // two digits
inline constexpr int kSequenceNumbers = 10000;      // message sequence numbers run 0-9999, then from 0 again
inline constexpr int kLeastOSSpacing = 30;          // the train graph's spacings: four digits, at least these
inline constexpr int kLeastHourSpacing = 50;
inline constexpr int kMostSpacing = 9999;
// The active train list's sort orders as the options keep them.
inline constexpr int kTrainSortById = 0;
inline constexpr int kTrainSortByStatus = 3;
inline constexpr int kTrainSortByEta = 4;
// A saved window rectangle lies in the coordinate space of the X display (16-bit signed), as every place
// and size read back from a window does; beyond it a rectangle's arithmetic could overflow.
inline constexpr int kLeastWindowCoordinate = -32768;
inline constexpr int kMostWindowCoordinate = 32767;

inline bool RandomDataFits(const RandomData& random) {
  const auto within = [](int value, int most) { return value >= 0 && value <= most; };
  for (int i = 0; i < 10; ++i) {
    if (!within(random.Values0[i], kMostPerThousand) || !within(random.FalseAlarmPercent[i], kMostPercent) ||
        !within(random.PerformanceSpread[i], kMostPercent) || !within(random.Bytes60[i], 1) ||
        !within(random.LateStartPercent[i], kMostPercent) || !within(random.LocoProblemPercent[i], kMostPercent) ||
        !within(random.TrainProblemPercent[i], kMostPercent) || !within(random.RunPastChance[i], kMostPercent))
      return false;
  }
  return within(random.SwitchFailuresPer1000, kMostPerThousand) &&
         within(random.SignalFailuresPer1000, kMostPerThousand) &&
         within(random.MaintainerRepairMinutes, kMostMaintainerMinutes) &&
         within(random.MaintainerVariationPercent, kMostPercent);
}

inline bool AlertDataFits(const AlertData& alerts) {
  for (int i = 0; i < kAlertKinds; ++i) {
    if (alerts.Enabled[i] > 1) return false;
    if (alerts.Bells[i] > kMostBells && alerts.Bells[i] != kNoBells) return false;
  }
  return alerts.LateArrivalMinutes <= kMostLateMinutes;
}

inline bool OptionDataFits(const OptionData& options) {
  // Every switch is written 0 or 1; any other value would read as on in one place and off in another.
  const uint8_t switches[] = {options.AlertSoundsOn,
                              options.ClassicDisplay,
                              options.HelpMessagesOn,
                              options.DisplayLastAlert,
                              options.SlowOrdersActive,
                              options.BlockPermitsActive,
                              options.HelperRequirementActive,
                              options.PermissionToEnterActive,
                              options.YardCapacityLimitActive,
                              options.CrewExpirationActive,
                              options.Flag10,
                              options.StackMessage,
                              options.Flag17,
                              options.Flags18[0],
                              options.Flags18[1],
                              options.Flags18[2],
                              options.Flags18[3],
                              options.AutoScroll,
                              options.CTCControlOn,
                              options.ExternalIOOn,
                              options.EIOLogOn,
                              options.CTCLogOn};
  for (const uint8_t value : switches)
    if (value > 1) return false;
  const auto within = [](int64_t value, int64_t least, int64_t most) { return value >= least && value <= most; };
  const int sort = options.Setting16;
  // The last number received is -1 until a message came in.
  return within(options.Setting12, kLeastOSSpacing, kMostSpacing) &&
         within(options.Setting14, kLeastHourSpacing, kMostSpacing) &&
         (sort == kTrainSortById || sort == kTrainSortByStatus || sort == kTrainSortByEta) &&
         within(options.EIOLastReceived, -1, kSequenceNumbers - 1) &&
         within(options.CTCLastReceived, -1, kSequenceNumbers - 1) &&
         within(options.EIONextOutgoing, 0, kSequenceNumbers - 1) &&
         within(options.CTCNextOutgoing, 0, kSequenceNumbers - 1);
}

inline bool WindowSizeFits(const WindowSize& rect) {
  for (const int32_t value : {rect.Left, rect.Top, rect.Right, rect.Bottom})
    if (value < kLeastWindowCoordinate || value > kMostWindowCoordinate) return false;
  return true;
}
