/*
 * Two modal pickers that answer with a number: the split picker lists by ID the trains coupled
 * behind a train, and the stop picker lists the blocks a train may stop in. Each ends with
 * done(1000 + the chosen number), so the caller reads the answer as the result less 1000, while
 * reject leaves 0. In the split picker a click on a train accepts at once, and accept walks the
 * chain again to turn the clicked name back into a slot.
 */
#include "dialogs/train_pickers.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "dialogs/dialog_kit.h"
#include "platform/controls.h"
#include "platform/program_texts.h"
#include "resources/train_dialog_ids.h"
#include "store/corvane3_data.h"
#include "store/fixed_text.h"

namespace {

// A damaged chain that loops or runs on is cut here.
constexpr int kMaxChainTrains = 1000;

// The trains coupled behind a train, in chain order (the train itself not included).
std::vector<int> Chain(const Corvane3Data& store, int train) {
  std::vector<int> chain;
  if (train < 0 || train >= kMaxTrainStatus) return chain;
  int next = store.GetTrainStatus(train).MergeNext;
  // The walk ends at the first link out of range (-1 ends a chain), at a link back to the train
  // itself, or after 1000 trains, so a loop among the later trains still ends.
  while (next >= 0 && next < kMaxTrainStatus && next != train && static_cast<int>(chain.size()) < kMaxChainTrains) {
    chain.push_back(next);
    next = store.GetTrainStatus(next).MergeNext;
  }
  return chain;
}

// The picker's list under its label, over the OK and Cancel row: a picker has no Help button.
QListWidget* LayOutPicker(QDialog& dialog, int id, const char* label) {
  auto* list = new QListWidget(&dialog);
  SetControlId(list, id);
  auto* fields = new QVBoxLayout;
  fields->addWidget(new QLabel(label, &dialog));
  fields->addWidget(list);
  LayOutFramedDialog(dialog, fields);
  return list;
}

}  // namespace

TSplitTrainDialog::TSplitTrainDialog(QWidget* parent, Corvane3Data& store, const std::string& caption, int trainSlot)
    : QDialog(parent), store_(store), slot_(trainSlot) {
  SetControlId(this, res::IDD_SPLIT_TRAIN);
  setWindowTitle(MessageText(caption));
  QListWidget* list = LayOutPicker(*this, res::IDC_SPLIT_TRAINS, "Train where the split will be made");
  for (int train : Chain(store_, slot_)) list->addItem(RecordText(store_.GetTrainStatus(train).TrainId));
  // Picking a train is the answer.
  connect(list, &QListWidget::itemClicked, this, [this] { accept(); });
}

QListWidget* TSplitTrainDialog::Trains() const { return FindControl<QListWidget>(this, res::IDC_SPLIT_TRAINS); }

void TSplitTrainDialog::accept() {
  const QListWidgetItem* item = Trains()->currentItem();
  if (item == nullptr || !item->isSelected()) {
    store_.Messages().ShowMessage("You must select which train you want to split.",
                                  FieldText(store_.Captions[0], kCaptionChars), MessageIcon::Information,
                                  MessageButtons::Ok);
    return;
  }
  // The text goes back to record bytes to be compared with each stored TrainId; the first train in
  // chain order with that name wins, and the last train is the answer when none matches.
  const std::string name = RecordBytes(item->text().left(21));
  const std::vector<int> chain = Chain(store_, slot_);
  if (chain.empty()) return reject();
  int chosen = chain.back();
  for (int train : chain) {
    if (FieldText(store_.GetTrainStatus(train).TrainId) == name) {
      chosen = train;
      break;
    }
  }
  // The 1000 offset keeps slot 0 apart from the 0 that reject returns: picking slot 7 answers
  // 1007.
  done(1000 + chosen);
}

TStopTrainDialog::TStopTrainDialog(QWidget* parent, Corvane3Data& store, const std::string& caption) : QDialog(parent) {
  SetControlId(this, res::IDD_STOP_TRAIN);
  setWindowTitle(MessageText(caption));
  QListWidget* list = LayOutPicker(*this, res::IDC_STOP_BLOCKS, "Block to stop train in");
  list->setSortingEnabled(true);
  for (int block = 0; block < kMaxBlocks; ++block) {
    // Connector blocks are no place to stop.
    if (store.BlockStatusRef(block).InUse != 1 || store.BlockDataRef(block).PassThrough == 1) continue;
    char text[16];
    // Four digits with leading zeros make the sorted list run in block order for numbers below
    // 10000: 0042 comes before 0100.
    std::snprintf(text, sizeof text, "%04d", block);
    list->addItem(text);
  }
}

QListWidget* TStopTrainDialog::Blocks() const { return FindControl<QListWidget>(this, res::IDC_STOP_BLOCKS); }

void TStopTrainDialog::accept() {
  const QListWidgetItem* item = Blocks()->currentItem();
  // Unlike the split picker, no selection cancels instead of prompting; atoi reads the padded
  // number, so "0042" answers 1042.
  if (item == nullptr || !item->isSelected()) return reject();
  done(1000 + std::atoi(item->text().left(10).toStdString().c_str()));
}
