/*
 * Checks fields of the random-event, alert and option records against the ranges the program
 * writes, and counts how many it replaces. Mend copies one value out of the packed record by its
 * byte offset and tests it with a predicate. When the test fails, Mend copies the fallback
 * record's bytes for that same field over it. MendEach applies Mend to a run of consecutive values
 * of one type. The three public functions add up these counts over the fields they name.
 */
#include "store/option_limits.h"

#include <cstddef>
#include <cstring>

namespace {

// The records are packed: a value is read and put back by its place in the record, never through a reference.
template <class T, class Record>
int Mend(Record& record, const Record& fallback, size_t at, bool (*fits)(T)) {
  T value;
  std::memcpy(&value, reinterpret_cast<const char*>(&record) + at, sizeof value);
  if (fits(value)) return 0;
  // Only this value's sizeof(T) bytes come from the fallback, so the neighbouring values keep what
  // was read.
  std::memcpy(reinterpret_cast<char*>(&record) + at, reinterpret_cast<const char*>(&fallback) + at, sizeof value);
  return 1;
}

template <class T, class Record>
int MendEach(Record& record, const Record& fallback, size_t at, int count, bool (*fits)(T)) {
  int mended = 0;
  // Element i lies i * sizeof(T) bytes after `at`. For uint16_t values starting at offset 4, the
  // third element is read at 4 + 2 * 2 = 8.
  for (int i = 0; i < count; ++i) mended += Mend<T>(record, fallback, at + i * sizeof(T), fits);
  return mended;
}

bool Switch(uint8_t value) { return value <= 1; }
bool PerThousand(uint16_t value) { return value <= kMostPerThousand; }
bool PerThousandSigned(int16_t value) { return value >= 0 && value <= kMostPerThousand; }
bool Percent(int16_t value) { return value >= 0 && value <= kMostPercent; }
bool MaintainerMinutes(int16_t value) { return value >= 0 && value <= kMostMaintainerMinutes; }
// 65535 passes as well as 0 to 9, since the dialog stores it for "none". A value such as 10 or 500
// is replaced.
bool Bells(uint16_t value) { return value <= kMostBells || value == kNoBells; }
bool LateMinutes(uint8_t value) { return value <= kMostLateMinutes; }
// Both spacings share the upper bound 9999 but differ in their least value. An OS spacing of 30 is
// kept and one of 29 is replaced.
bool OSSpacing(uint16_t value) { return value >= kLeastOSSpacing && value <= kMostSpacing; }
bool HourSpacing(uint16_t value) { return value >= kLeastHourSpacing && value <= kMostSpacing; }
// Only the three sort codes pass. The codes 1 and 2, which lie between them, are replaced like any
// other value.
bool TrainSort(uint8_t value) {
  return value == kTrainSortById || value == kTrainSortByStatus || value == kTrainSortByEta;
}
// The last number received is -1 until a message came in.
bool LastReceived(int32_t value) { return value >= -1 && value < kSequenceNumbers; }
// The next number to send has no "none yet" state, so -1 fails here, unlike in LastReceived.
bool NextOutgoing(int32_t value) { return value >= 0 && value < kSequenceNumbers; }

}  // namespace

// Eight runs of ten values and four single values are checked, so the result lies between 0 and
// 84. The signed fields are read as int16_t, so a stored negative value fails its check.
int MendRandomData(RandomData& random, const RandomData& fallback) {
  const RandomData& f = fallback;
  RandomData& r = random;
  return MendEach<uint16_t>(r, f, offsetof(RandomData, Values0), 10, PerThousand) +
         MendEach<int16_t>(r, f, offsetof(RandomData, FalseAlarmPercent), 10, Percent) +
         MendEach<int16_t>(r, f, offsetof(RandomData, PerformanceSpread), 10, Percent) +
         MendEach<uint8_t>(r, f, offsetof(RandomData, Bytes60), 10, Switch) +
         MendEach<int16_t>(r, f, offsetof(RandomData, LateStartPercent), 10, Percent) +
         MendEach<int16_t>(r, f, offsetof(RandomData, LocoProblemPercent), 10, Percent) +
         MendEach<int16_t>(r, f, offsetof(RandomData, TrainProblemPercent), 10, Percent) +
         MendEach<int16_t>(r, f, offsetof(RandomData, RunPastChance), 10, Percent) +
         Mend<int16_t>(r, f, offsetof(RandomData, SwitchFailuresPer1000), PerThousandSigned) +
         Mend<int16_t>(r, f, offsetof(RandomData, SignalFailuresPer1000), PerThousandSigned) +
         Mend<int16_t>(r, f, offsetof(RandomData, MaintainerRepairMinutes), MaintainerMinutes) +
         Mend<int16_t>(r, f, offsetof(RandomData, MaintainerVariationPercent), Percent);
}

// LateArrivalMinutes is one unsigned byte, so only the values 100 to 255 are replaced.
int MendAlertData(AlertData& alerts, const AlertData& fallback) {
  return MendEach<uint8_t>(alerts, fallback, offsetof(AlertData, Enabled), kAlertKinds, Switch) +
         MendEach<uint16_t>(alerts, fallback, offsetof(AlertData, Bells), kAlertKinds, Bells) +
         Mend<uint8_t>(alerts, fallback, offsetof(AlertData, LateArrivalMinutes), LateMinutes);
}

// The 22 switch bytes and the 7 other values give a result between 0 and 29. Flags18 is checked
// byte by byte, as four separate switches.
int MendOptionData(OptionData& options, const OptionData& fallback) {
  // Every switch is written 0 or 1; any other value would read as on in one place and off in another.
  constexpr size_t kSwitches[] = {offsetof(OptionData, AlertSoundsOn),
                                  offsetof(OptionData, ClassicDisplay),
                                  offsetof(OptionData, HelpMessagesOn),
                                  offsetof(OptionData, DisplayLastAlert),
                                  offsetof(OptionData, SlowOrdersActive),
                                  offsetof(OptionData, BlockPermitsActive),
                                  offsetof(OptionData, HelperRequirementActive),
                                  offsetof(OptionData, PermissionToEnterActive),
                                  offsetof(OptionData, YardCapacityLimitActive),
                                  offsetof(OptionData, CrewExpirationActive),
                                  offsetof(OptionData, Flag10),
                                  offsetof(OptionData, StackMessage),
                                  offsetof(OptionData, Flag17),
                                  offsetof(OptionData, Flags18) + 0,
                                  offsetof(OptionData, Flags18) + 1,
                                  offsetof(OptionData, Flags18) + 2,
                                  offsetof(OptionData, Flags18) + 3,
                                  offsetof(OptionData, AutoScroll),
                                  offsetof(OptionData, CTCControlOn),
                                  offsetof(OptionData, ExternalIOOn),
                                  offsetof(OptionData, EIOLogOn),
                                  offsetof(OptionData, CTCLogOn)};
  int mended = 0;
  for (const size_t at : kSwitches) mended += Mend<uint8_t>(options, fallback, at, Switch);
  // The sequence counters are read as int32_t. A last-received value of -1 is kept, while 10000 or
  // -2 takes the fallback's value.
  return mended + Mend<uint16_t>(options, fallback, offsetof(OptionData, Setting12), OSSpacing) +
         Mend<uint16_t>(options, fallback, offsetof(OptionData, Setting14), HourSpacing) +
         Mend<uint8_t>(options, fallback, offsetof(OptionData, Setting16), TrainSort) +
         Mend<int32_t>(options, fallback, offsetof(OptionData, EIOLastReceived), LastReceived) +
         Mend<int32_t>(options, fallback, offsetof(OptionData, CTCLastReceived), LastReceived) +
         Mend<int32_t>(options, fallback, offsetof(OptionData, EIONextOutgoing), NextOutgoing) +
         Mend<int32_t>(options, fallback, offsetof(OptionData, CTCNextOutgoing), NextOutgoing);
}
