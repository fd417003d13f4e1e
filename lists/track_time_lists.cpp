/*
 * Free helpers for the list dialogs. Some format day flags and times as text, others order entries
 * by name and from time. Others build parts of a dialog: the permit fields, a sorted name list, an
 * OK/Cancel/Help row and a row of day boxes. RunWithFrameHidden runs a dialog modally while its
 * frame is hidden. The helpers share no state; each works only on what it is given.
 */
#include "lists/track_time_lists.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "dialogs/dialog_kit.h"
#include "platform/controls.h"
#include "platform/program_texts.h"
#include "resources/permit_slow_ids.h"
#include "store/corvane3_data.h"
#include "store/run_times.h"

// Day flags in week order from Sunday; any nonzero flag adds its two letters, so Sunday and
// Saturday give "SuSa".
QString DaysText(const DayFlags& days) {
  static constexpr const char* kDays[7] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};
  QString text;
  for (size_t day = 0; day < days.size(); ++day) {
    if (days[day] != 0) text += kDays[day];
  }
  return text;
}

// A negative value gives an empty text. Otherwise 75 gives "01:15"; values of a day or more show
// hours past 23.
QString MinuteText(int minutes) {
  if (minutes < 0) return {};
  return QString::asprintf("%02d:%02d", minutes / 60, minutes % 60);
}

QString ClockTimeText(int32_t seconds) {
  // Taking the remainder twice keeps the result in the range 0 up to kSecondsPerDay, even for
  // negative input. For example -60 becomes one minute before the day's end. Seconds are dropped,
  // not rounded.
  const int32_t ofDay = ((seconds % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay;
  return MinuteText(ofDay / 60);
}

int CompareNames(const std::string& a, const std::string& b) {
  // Names are converted with RecordText and compared by locale; the sign of the result gives the
  // order.
  return QString::localeAwareCompare(RecordText(a), RecordText(b));
}

void SortEntries(std::vector<SortEntry>& entries, bool byTrack) {
  std::stable_sort(entries.begin(), entries.end(), [byTrack](const SortEntry& a, const SortEntry& b) {
    const int names = CompareNames(a.Name, b.Name);
    // By track: name first, then from time. Otherwise from time first, then name. Equal entries
    // keep their input order because the sort is stable.
    if (byTrack) return names < 0 || (names == 0 && a.From < b.From);
    return a.From < b.From || (a.From == b.From && names < 0);
  });
}

QStringList TerritoryTrackNames(const Corvane3Data& store) {
  TrackNameList names;
  store.BuildTrackNameList(names);
  QStringList entries;
  for (const auto& name : names) {
    // The first empty name ends the list, so any names after it are dropped. Each name is cut at
    // its first NUL or at the array's end.
    if (name[0] == '\0') break;
    entries << RecordText(std::string_view(name.data(), strnlen(name.data(), name.size())));
  }
  return entries;
}

PermitFields AddPermitFields(QDialog* dialog, QFormLayout* form, int slot) {
  constexpr int kNumberChars = 5;
  // Made in the order they stand, which is the order Tab takes them in.
  QLineEdit* number =
      MakeReadOnlyField(dialog, res::IDC_DEF_NUMBER, slot >= 0 ? QString::number(slot) : "", kNumberChars);
  PermitFields fields{};
  fields.From = MakeTimeField(dialog, res::IDC_DEF_FROM_TIME, "");
  fields.To = MakeTimeField(dialog, res::IDC_DEF_TO_TIME, "");
  fields.Track = new QComboBox(dialog);
  SetControlId(fields.Track, res::IDC_PERMIT_DEF_TRACK);
  fields.Track->setEditable(false);
  fields.Requestor = MakeTextField(dialog, res::IDC_PERMIT_DEF_REQUESTOR, "", kPermitTextChars);
  fields.Reason = MakeTextField(dialog, res::IDC_PERMIT_DEF_REASON, "", kPermitTextChars);
  form->addRow("Number", number);
  form->addRow("From time", fields.From);
  form->addRow("To time", fields.To);
  form->addRow("Track name", fields.Track);
  form->addRow("Requestor", fields.Requestor);
  form->addRow("Reason", fields.Reason);
  // The dialog opens with its caret in the first field it takes, not on the track list, where a key would
  // change the track unseen.
  fields.From->setFocus();
  return fields;
}

// The entries are sorted as a copy and nothing starts chosen. An empty name returns true. A name
// not in the list leaves no item chosen and returns false.
bool FillNameList(QComboBox* list, QStringList entries, const std::string& name) {
  std::sort(entries.begin(), entries.end(),
            [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
  list->addItems(entries);
  list->setCurrentIndex(-1);
  if (name.empty()) return true;
  const int found = entries.indexOf(RecordText(name));
  list->setCurrentIndex(found);
  return found >= 0;
}

void AddOkCancelHelp(QDialog* dialog, QVBoxLayout* into, Corvane3Data& store, const std::string& helpKeyword) {
  // IDs 1 and 2 are given to OK and Cancel. OK is the default button, so Enter accepts.
  QPushButton* ok = MakeButton(dialog, 1, "OK");
  ok->setDefault(true);
  QPushButton* cancel = MakeButton(dialog, 2, "Cancel");
  QPushButton* help = MakeButton(dialog, res::IDC_DEF_HELP, "Help");
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  // The store is captured by reference, so it must outlive the dialog; the help keyword is copied.
  QObject::connect(help, &QPushButton::clicked, dialog, [&store, helpKeyword] { ShowHelp(store, helpKeyword); });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addWidget(help);
  into->addLayout(buttons);
}

std::array<QCheckBox*, 7> MakeDayBoxes(QWidget* dialog, QLayout* into) {
  static constexpr const char* kNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
  auto* group = new QGroupBox("Scheduled for", dialog);
  auto* row = new QHBoxLayout(group);
  std::array<QCheckBox*, 7> boxes{};
  for (int day = 0; day < 7; ++day) {
    boxes[day] = new QCheckBox(kNames[day], group);
    // The boxes take consecutive IDs from IDC_DEF_SUNDAY, one per day in week order.
    SetControlId(boxes[day], res::IDC_DEF_SUNDAY + day);
    row->addWidget(boxes[day]);
  }
  into->addWidget(group);
  return boxes;
}

DayFlags CheckedDays(const std::array<QCheckBox*, 7>& boxes) {
  DayFlags days{};
  // Each box gives 1 when checked and 0 when not.
  for (size_t day = 0; day < boxes.size(); ++day) days[day] = boxes[day]->isChecked() ? 1 : 0;
  return days;
}

// Returns true only when the dialog ends Accepted.
bool RunWithFrameHidden(QWidget* frame, QDialog& dialog) {
  frame->hide();
  const bool ok = dialog.exec() == QDialog::Accepted;
  // The frame is shown again without taking activation. The attribute is reset afterwards so that
  // later shows activate normally.
  frame->setAttribute(Qt::WA_ShowWithoutActivating, true);
  frame->show();
  frame->setAttribute(Qt::WA_ShowWithoutActivating, false);
  return ok;
}
