// What the random-event parameter dialogs and the alert options dialog accept.
// The settings files hold nothing else: a file with a value beyond them was
// damaged or edited by hand, and the engine must never draw from it.
#pragma once

#include <cstdint>

#include "store/records.h"

inline constexpr int kMostPerThousand = 1000;       // switch and signal failures, detector alarms
inline constexpr int kMostPercent = 100;            // every percentage and deviation
inline constexpr int kMostMaintainerMinutes = 999;  // three digits, no bound of its own
inline constexpr int kMostBells = 9;                // one digit
inline constexpr uint16_t kNoBells = 65535;         // "none", kept as stored by the dialog
inline constexpr int kMostLateMinutes = 99;         // two digits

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
