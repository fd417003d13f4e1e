/*
 * Builds three modal dialogs that edit the territory's random-event parameters: switch and signal
 * failures with maintainer timing, random events for each train type, and alarm rates for each
 * defect detector. Each dialog derives from TRandomParameterDialog. Its AddNumber makes a numeric
 * field, registers an optional upper-bound check in checks_ and a writer in puts_. The
 * constructors place those fields in a grid and end with Finish, which frames the grid and adds
 * help. On accept every check runs first, then each writer is applied to a RandomData read from
 * the store at that moment, and the record is written back whole; hidden rows register nothing, so
 * their stored values pass through.
 */
#include "dialogs/random_dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

#include "dialogs/dialog_kit.h"
#include "platform/controls.h"
#include "platform/program_texts.h"
#include "resources/random_dialog_ids.h"
#include "store/corvane3_data.h"
#include "store/fixed_text.h"
#include "store/option_limits.h"
#include "store/settings_files.h"
#include "store/whole_file/path_field.h"

namespace {

// The longest name a row's label shows: a longer train type or detector name is cut to its first
// 20 bytes.
constexpr int kNameChars = 20;

// A row's train type or detector name, as the row's static shows it.
QLabel* MakeName(QWidget* parent, int id, const std::string& name) {
  auto* label = new QLabel(RecordText(name.substr(0, kNameChars)), parent);
  // Plain text, so a name holding markup-like characters is shown as typed rather than read as
  // rich text.
  label->setTextFormat(Qt::PlainText);
  SetControlId(label, id);
  return label;
}

// A text of several words over two lines, broken at the blank nearest its middle.
QString TwoLines(const QString& text) {
  const qsizetype middle = text.size() / 2;
  // lastIndexOf searches backwards starting at middle, so a blank exactly at middle is found by
  // both searches.
  const qsizetype before = text.lastIndexOf(u' ', middle), after = text.indexOf(u' ', middle);
  // The nearest blank on either side of the middle wins, the earlier one on a tie. For example,
  // "Run Time Performance" (20 characters, middle 10) has a blank at 8 and none after, so it
  // becomes "Run Time" over "Performance". "Train Type" (middle 5) finds the blank at 5 both ways
  // and splits there.
  const qsizetype at = before < 0 ? after : after < 0 || middle - before <= after - middle ? before : after;
  // A text with no blank, such as "(percentage)", comes back unchanged, on one line.
  return at < 0 ? text : text.left(at) + u'\n' + text.mid(at + 1);
}

// A column's head, each of its texts over two lines, so that seven columns fit a small screen.
QLabel* Head(const char* line1, const char* line2 = nullptr) {
  // With a second text, each half is split on its own, so one head can run to four lines.
  auto* label = new QLabel(line2 ? QString("%1\n%2").arg(TwoLines(line1), TwoLines(line2)) : TwoLines(line1));
  // Bottom alignment lines up the heads' last lines whatever their line counts.
  label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
  return label;
}

// A row's controls, left to right; a row not in use is hidden whole.
void PlaceRow(QGridLayout* grid, int row, const std::vector<QWidget*>& controls, bool shown) {
  for (size_t column = 0; column < controls.size(); ++column) {
    // Column i takes the i-th control, so callers must push controls in the heads' order; hidden
    // controls still take their cells, so columns keep the same indices in every row.
    grid->addWidget(controls[column], row, static_cast<int>(column), Qt::AlignHCenter);
    controls[column]->setHidden(!shown);
  }
}

// Rows are shown, checked and stored by this one rule.
bool InUse(uint8_t mark) { return mark == 1; }

}  // namespace

// The template ID names the dialog as a control; the help keyword is kept only for Finish, where
// the help button is made.
TRandomParameterDialog::TRandomParameterDialog(QWidget* parent, Corvane3Data& store, int templateId,
                                               const QString& caption, std::string helpKeyword)
    : QDialog(parent), store_(store), helpKeyword_(std::move(helpKeyword)) {
  SetControlId(this, templateId);
  setWindowTitle(caption);
  setModal(true);
}

// Makes a digit field showing value, at most digits wide, registers its bound check and its
// writer, and returns the field for the caller to place; put receives the field's number as
// int16_t and decides which RandomData member it lands in.
QLineEdit* TRandomParameterDialog::AddNumber(int id, int value, int digits, int bound, const char* message,
                                             std::function<void(RandomData&, int16_t)> put) {
  QLineEdit* field = MakeNumberField(this, id, QString::number(value), digits);
  // A negative bound registers no check, as for the maintainer's arrival time, and message is then
  // never used, so it may be null. An emptied field converts to 0 and so passes any check.
  if (bound >= 0) {
    checks_.Add(field, [this, bound, message](const QString& text) {
      if (text.toInt() <= bound) return true;
      // The error is shown by the check itself; its false result is what makes accept stop.
      store_.ShowMessage(message, MessageIcon::Error);
      return false;
    });
  }
  // The field takes digits only, so its value fits; an emptied field is 0, and one left as shown keeps the
  // stored value.
  puts_.push_back([field, put = std::move(put)](RandomData& record) {
    if (TextEdited(field)) put(record, static_cast<int16_t>(field->text().toInt()));
  });
  return field;
}

void TRandomParameterDialog::Finish(QGridLayout* fields) {
  // IDC_RANDOM_HELP and the kept keyword let the framed layout offer this dialog's help topic.
  LayOutFramedDialog(*this, fields, store_, res::IDC_RANDOM_HELP, helpKeyword_);
}

void TRandomParameterDialog::accept() {
  // Any failing check leaves the dialog open with nothing written.
  if (!checks_.Run()) return;
  // Writers work on the record as stored now, so every member no writer touches keeps its stored
  // value.
  RandomData working = store_.GetRandomData();
  // Writers run in the order AddNumber and AddPut registered them.
  for (const auto& put : puts_) put(working);
  // A nonzero result means the write failed; the dialog then stays open with its fields as typed.
  if (store_.UpdateRandomData(working) != 0) {
    // An empty territory path selects the first message, the case its text describes, where no
    // settings-file name can be formed.
    const std::string path = SettingsFiles(store_).TerritoryPath();
    // The path is the file system's UTF-8: marked as such, as the store's messages that name a file are.
    store_.ShowMessage(path.empty() ? "The random event parameters were not saved: the territory's track file "
                                      "name has no extension to name its settings file after."
                                    : path_field::PathMessage(
                                          "The random event parameters were not saved: the territory settings file \"" +
                                          path + "\" could not be written."),
                       MessageIcon::Error);
    return;
  }
  QDialog::accept();
}

TRandomSwitchDialog::TRandomSwitchDialog(QWidget* parent, Corvane3Data& store)
    : TRandomParameterDialog(parent, store, res::IDD_RANDOM_FAILURES, "Random Switch and Signal Failure Parameters",
                             "random switch and signal failure parameters") {
  // Values are read once to fill the fields; accept rereads the store before writing.
  const RandomData random = store.GetRandomData();
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel("Switch failures (per 1,000 throws)"), 0, 0);
  // Four digits leave room for the per-thousand bound the message names; the percent fields take
  // three.
  grid->addWidget(AddNumber(res::IDC_RANDOM_SWITCH_FAILURES, random.SwitchFailuresPer1000, 4, kMostPerThousand,
                            "The switch failure parameter cannot be greater than 1000.",
                            [](RandomData& r, int16_t v) { r.SwitchFailuresPer1000 = v; }),
                  0, 1);
  grid->addWidget(new QLabel("Signal failures (per 1,000 clears)"), 1, 0);
  grid->addWidget(AddNumber(res::IDC_RANDOM_SIGNAL_FAILURES, random.SignalFailuresPer1000, 4, kMostPerThousand,
                            "The signal failure parameter cannot be greater than 1000.",
                            [](RandomData& r, int16_t v) { r.SignalFailuresPer1000 = v; }),
                  1, 1);
  grid->addWidget(new QLabel("Time for maintainer to arrive"), 2, 0);
  // With no bound, the maintainer's time is limited only by its three digits, so up to 999.
  grid->addWidget(AddNumber(res::IDC_RANDOM_MAINTAINER_TIME, random.MaintainerRepairMinutes, 3, -1, nullptr,
                            [](RandomData& r, int16_t v) { r.MaintainerRepairMinutes = v; }),
                  2, 1);
  // Only this row has a unit label, in a third column.
  grid->addWidget(new QLabel("minutes"), 2, 2);
  grid->addWidget(new QLabel("Random maintainer arrival time (percentage deviation)"), 3, 0);
  grid->addWidget(AddNumber(res::IDC_RANDOM_MAINTAINER_DEVIATION, random.MaintainerVariationPercent, 3, kMostPercent,
                            "The random maintenance arrival time parameter cannot be greater than 100%.",
                            [](RandomData& r, int16_t v) { r.MaintainerVariationPercent = v; }),
                  3, 1);
  Finish(grid);
}

TRandomTrainDialog::TRandomTrainDialog(QWidget* parent, Corvane3Data& store)
    : TRandomParameterDialog(parent, store, res::IDD_RANDOM_TRAINS, "Random Train Parameters",
                             "random train parameters") {
  const RandomData random = store.GetRandomData();
  auto* grid = new QGridLayout;
  // Seven heads for the seven controls each row places, in the same order.
  grid->addWidget(Head("Train Type"), 0, 0);
  grid->addWidget(Head("Run Time Performance", "(percentage deviation)"), 0, 1);
  grid->addWidget(Head("Startup Delays"), 0, 2);
  grid->addWidget(Head("Late Train Arrivals", "(percentage)"), 0, 3);
  grid->addWidget(Head("Locomotive Problems", "(percentage)"), 0, 4);
  grid->addWidget(Head("Train Problems", "(percentage)"), 0, 5);
  grid->addWidget(Head("Dropped Signal Derailment", "(percentage)"), 0, 6);
  // Row 0 holds the heads, so slot n sits in grid row n + 1; every control takes its fixed ID from
  // the slot's entry in the res table, whether shown or not.
  for (int slot = 0; slot < res::kRandomRows; ++slot) {
    const res::RandomTrainRowIds& ids = res::kRandomTrainRows[slot];
    const TrainType type = store.GetTrainType(slot);
    const bool shown = InUse(type.InUse);
    const int row = slot + 1;
    // A hidden row still needs a label in column 0; its placeholder text is never shown.
    std::vector<QWidget*> controls{MakeName(this, ids.Name, shown ? FieldText(type.Name) : "Type 1")};
    // A row not in use is neither checked nor stored: its values are carried through.
    controls.push_back(shown ? AddNumber(ids.RunTime, random.PerformanceSpread[slot], 3, kMostPercent,
                                         "The run time performance parameter cannot be greater than 100%.",
                                         [slot](RandomData& r, int16_t v) { r.PerformanceSpread[slot] = v; })
                             : MakeNumberField(this, ids.RunTime, "", 3));
    // Made after the field before it, so that Tab goes along the row as it reads.
    auto* delays = new QCheckBox("Yes", this);
    SetControlId(delays, ids.StartupDelays);
    controls.push_back(delays);
    if (shown) {
      controls.push_back(AddNumber(ids.LateArrivals, random.LateStartPercent[slot], 3, kMostPercent,
                                   "The late train arrival performance parameter cannot be greater than 100%.",
                                   [slot](RandomData& r, int16_t v) { r.LateStartPercent[slot] = v; }));
      controls.push_back(AddNumber(ids.LocomotiveProblems, random.LocoProblemPercent[slot], 3, kMostPercent,
                                   "The locomotive problem parameter cannot be greater than 100%.",
                                   [slot](RandomData& r, int16_t v) { r.LocoProblemPercent[slot] = v; }));
      controls.push_back(AddNumber(ids.TrainProblems, random.TrainProblemPercent[slot], 3, kMostPercent,
                                   "The train problem parameter cannot be greater than 100%.",
                                   [slot](RandomData& r, int16_t v) { r.TrainProblemPercent[slot] = v; }));
      controls.push_back(AddNumber(ids.Derailments, random.RunPastChance[slot], 3, kMostPercent,
                                   "The dropped signal derailment parameter cannot be greater than 100%.",
                                   [slot](RandomData& r, int16_t v) { r.RunPastChance[slot] = v; }));
      // Only a stored 1 checks the box. Its writer stores 1 or 0 on every accept, unlike the
      // number fields, which write only when edited.
      delays->setChecked(random.Bytes60[slot] == 1);
      AddPut([slot, delays](RandomData& r) { r.Bytes60[slot] = delays->isChecked() ? 1 : 0; });
    } else {
      // Four empty placeholders complete the hidden row's seven columns; the checkbox above stays
      // unchecked and gets no writer.
      for (int id : {ids.LateArrivals, ids.LocomotiveProblems, ids.TrainProblems, ids.Derailments}) {
        controls.push_back(MakeNumberField(this, id, "", 3));
      }
    }
    PlaceRow(grid, row, controls, shown);
  }
  Finish(grid);
}

TRandomDetectorDialog::TRandomDetectorDialog(QWidget* parent, Corvane3Data& store)
    : TRandomParameterDialog(parent, store, res::IDD_RANDOM_DETECTORS, "Random Defect Detector Parameters",
                             "random defect detector parameters") {
  const RandomData random = store.GetRandomData();
  auto* grid = new QGridLayout;
  grid->addWidget(Head("Defect Detector"), 0, 0);
  grid->addWidget(Head("Alarms", "(per 1000 checks)"), 0, 1);
  grid->addWidget(Head("False Alarms", "(percentage)"), 0, 2);
  for (int slot = 0; slot < res::kRandomRows; ++slot) {
    const res::RandomDetectorRowIds& ids = res::kRandomDetectorRows[slot];
    // Detector rows use the same InUse rule as train types, with the detector's description as the
    // row's name.
    const DetectorData detector = store.GetDetectorData(slot);
    const bool shown = InUse(detector.InUse);
    std::vector<QWidget*> controls{MakeName(this, ids.Name, shown ? FieldText(detector.Description) : "Type 1")};
    if (shown) {
      // The field's int16_t is cast to the record's uint16_t; the digits-only field and the bound
      // keep it from being negative.
      controls.push_back(AddNumber(ids.Alarms, random.Values0[slot], 4, kMostPerThousand,
                                   "The detector alarm parameter cannot be greater than 1000.",
                                   [slot](RandomData& r, int16_t v) { r.Values0[slot] = static_cast<uint16_t>(v); }));
      controls.push_back(AddNumber(ids.FalseAlarms, random.FalseAlarmPercent[slot], 3, kMostPercent,
                                   "The false alarm parameter cannot be greater than 100%.",
                                   [slot](RandomData& r, int16_t v) { r.FalseAlarmPercent[slot] = v; }));
    } else {
      // Hidden rows get fields that are in neither checks_ nor puts_, keeping three columns under
      // the three heads.
      controls.push_back(MakeNumberField(this, ids.Alarms, "", 4));
      controls.push_back(MakeNumberField(this, ids.FalseAlarms, "", 3));
    }
    PlaceRow(grid, slot + 1, controls, shown);
  }
  Finish(grid);
}
