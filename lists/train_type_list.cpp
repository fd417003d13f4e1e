/*
 * Shows the train types in a list sorted by name, and edits one in a dialog that displays every
 * field but writes back only the three picture file names. Edit takes the selected row's slot,
 * holds the store's dialog lock while the dialog runs, and rebuilds the list only when the dialog
 * is accepted. Browse fills a picture field from the shell's file dialog after checking the chosen
 * bitmap. accept requires all three picture fields to be filled, writes those that were edited
 * into a fresh copy of the record, and tells the user how the change takes effect.
 */
#include "lists/train_type_list.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <filesystem>

#include "dialogs/dialog_kit.h"
#include "lists/list_commands.h"
#include "lists/list_text.h"
#include "platform/controls.h"
#include "resources/territory_list_ids.h"
#include "store/corvane3_data.h"
#include "store/fixed_text.h"

namespace {

// A picture's file name is a path of the file system, kept as the file dialog gave it, not a record's text.
template <size_t N>
QString PathText(const char (&field)[N]) {
  // The field's full length N is passed to FieldText along with the field.
  return QString::fromStdString(FieldText(field, N));
}

constexpr const char* kClickNoneSelected =
    "A train type has not be selected.  Select a train type by placing the mouse pointer on the train type and "
    "then click the left mouse button.";
constexpr const char* kClickMoreThanOne = "More than train type has been selected.  Please select only one train type.";
constexpr const char* kEditNoneSelected =
    "A train type has not be selected.  Select a train type by placing the mouse pointer on the train type and "
    "then click the left mouse.";
constexpr const char* kEditMoreThanOne =
    "More than one train type has been selected.  Please select only one train type.";
constexpr const char* kPicturesLater =
    "Before these bitmap changes will take affect, you must save the track file under a new name (File/Save "
    "Territory Track File menu item) and then load the new track territory you just saved.";
// Label and pattern are joined by "|", in the form handed to AskOpenFileName.
constexpr const char* kBitmapFilter = "Bitmap Files (*.bmp)|*.bmp";
// Character limit of each picture path field in the dialog.
constexpr int kPathFieldChars = 254;
// The picture size that CheckBitmapFile is given to check against.
constexpr int kPictureWidth = 32;
constexpr int kPictureHeight = 14;

// The picture fields in record order (locomotive left, locomotive right, caboose) with their Browse
// buttons and the message for an empty field.
struct PictureField {
  int Field;
  int Browse;
  const char* Label;
  const char* Missing;
};
// Index k here matches BitmapFiles[k] in the record, in both the dialog and accept.
constexpr PictureField kPictureFields[3] = {
    {res::IDC_TYPE_LOCO_LEFT, res::IDC_TYPE_BROWSE_LEFT, "Locomotive left bitmap file",
     "You must enter a locomotive left bitmap file name."},
    {res::IDC_TYPE_LOCO_RIGHT, res::IDC_TYPE_BROWSE_RIGHT, "Locomotive right bitmap file",
     "You must enter a locomotive right bitmap file name."},
    {res::IDC_TYPE_CABOOSE, res::IDC_TYPE_BROWSE_CABOOSE, "Caboose bitmap file",
     "You must enter a caboose bitmap file name."},
};

// A category outside the table gives an empty name. That empty name matches no combo item, so the
// combo then shows no selection.
QString CategoryName(Corvane3Data& store, uint8_t category) {
  return category < kMaxTrainTypes ? ListText(FieldText(store.GetTrainTypeName(category), kTrainTypeNameChars))
                                   : QString();
}

std::vector<list::Column> TrainTypeColumns() {
  return {{"Description", Qt::AlignLeft},
          {"Type", Qt::AlignLeft},
          {"Dual Cab", Qt::AlignLeft},
          {"Startup Time", Qt::AlignRight},
          {"Reverse Speed", Qt::AlignRight},
          {"Locomotive Left Bitmap", Qt::AlignLeft},
          {"Locomotive Right Bitmap", Qt::AlignLeft},
          {"Caboose Bitmap", Qt::AlignLeft}};
}

}  // namespace

TTTrainType::TTTrainType(Corvane3Data& store, QWidget* parent)
    : TListFrame(store,
                 list::FrameSpec{"TTTrainType", "Train Type", 1, 5, TrainTypeColumns(), "train type descriptions",
                                 /*KeepsSelection=*/true},
                 parent) {
  connect(AddButton(res::CM_LIST_EDIT, "Edit"), &QPushButton::clicked, this, &TTTrainType::Edit);
  AddSaveColumnWidthsButton();
  AddHelpButton();
  // A right click edits only when SelectedRecord returns a slot. The two messages go to it for the
  // none-selected and several-selected cases.
  OnListRightClick(*this, [this] {
    if (SelectedRecord(kClickNoneSelected, kClickMoreThanOne) >= 0) Edit();
  });
}

// Rows carry the record's slot, not their position, so a selection still maps back to the right
// train type after sorting by name.
std::vector<list::Row> TTTrainType::Fill() {
  const auto listed = ListByName<TrainType>(
      kMaxTrainTypes, [this](int slot) { return store_.GetTrainType(slot); },
      [](const TrainType& type) { return FieldText(type.Name); });

  std::vector<list::Row> rows;
  for (const auto& entry : listed) {
    const TrainType& type = entry.Data;
    const int32_t startup = type.StartupSeconds;
    const int16_t reverse = type.ReverseSpeed;
    list::Row row;
    row.Record = entry.Slot;
    row.Texts = {entry.Name,
                 CategoryName(store_, type.Kind),
                 YesNo(type.DualCab == 1),
                 QString::number(startup),
                 QString::number(reverse),
                 PathText(type.BitmapFiles[0]),
                 PathText(type.BitmapFiles[1]),
                 PathText(type.BitmapFiles[2])};
    rows.push_back(std::move(row));
  }
  return rows;
}

void TTTrainType::Edit() {
  // Nothing opens while another dialog holds the store's lock. A cancelled dialog leaves the list
  // as it was.
  ActOnSelectedRow(*this, store_, "TTTrainType::Edit", kEditNoneSelected, kEditMoreThanOne, [this](int32_t slot) {
    DialogLock lock(store_);
    if (!lock.Held()) return;
    TTrainType dialog(parentWidget(), store_, slot);
    if (RunOverList(*this, dialog) == QDialog::Accepted) ListBuild();
  });
}

TTrainType::TTrainType(QWidget* parent, Corvane3Data& store, int trainType)
    : QDialog(parent), store_(store), trainType_(trainType) {
  SetControlId(this, res::IDD_TRAIN_TYPE);
  setWindowTitle("Train Type");
  setModal(true);
  const TrainType type = store.GetTrainType(trainType);
  const int32_t startup = type.StartupSeconds;
  const int16_t reverse = type.ReverseSpeed;

  auto* category = new QComboBox(this);
  SetControlId(category, res::IDC_TYPE_CATEGORY);
  // Every non-empty category name is offered, and the list is then sorted alphabetically. Item
  // positions therefore do not match category numbers, and the current one is found by its text,
  // which picks the first match when names repeat.
  for (int index = 0; index < kMaxTrainTypes; ++index) {
    const QString name = CategoryName(store, static_cast<uint8_t>(index));
    if (!name.isEmpty()) category->addItem(name);
  }
  category->model()->sort(0);
  category->setCurrentIndex(category->findText(CategoryName(store, type.Kind)));
  auto* dualCab = new QCheckBox("Cabs at each end of train (direction reversible)", this);
  SetControlId(dualCab, res::IDC_TYPE_DUAL_CAB);
  dualCab->setChecked(type.DualCab != 0);

  auto* form = new QFormLayout;
  form->addRow("Description", MakeTextField(this, res::IDC_TYPE_DESCRIPTION, ListText(FieldText(type.Name)), 20));
  form->addRow("Type", category);
  form->addRow(dualCab);
  auto* startupRow = new QHBoxLayout;
  startupRow->addWidget(MakeNumberField(this, res::IDC_TYPE_STARTUP, QString::number(startup), 3));
  startupRow->addWidget(new QLabel("seconds", this));
  startupRow->addStretch();
  form->addRow("Startup time", startupRow);
  form->addRow("Reverse speed", MakeNumberField(this, res::IDC_TYPE_REVERSE_SPEED, QString::number(reverse), 3));
  for (int k = 0; k < 3; ++k) {
    const PictureField& picture = kPictureFields[k];
    auto* row = new QHBoxLayout;
    QLineEdit* path = MakeTextField(this, picture.Field, PathText(type.BitmapFiles[k]), kPathFieldChars);
    // Showing the start of a long path keeps its folder in view.
    path->setCursorPosition(0);  // a long path shows its start, where its folder is told
    row->addWidget(path, 1);
    QPushButton* browse = MakeButton(this, picture.Browse, "Browse");
    // Each button captures its own field id, so one Browse method serves all three pictures.
    connect(browse, &QPushButton::clicked, this, [this, field = picture.Field] { Browse(field); });
    row->addWidget(browse);
    form->addRow(picture.Label, row);
  }

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(DialogButtons(*this, true, [this] { ShowHelp(store_, "train type dialog"); }));
}

void TTrainType::Browse(int fieldId) {
  auto* field = FindControl<QLineEdit>(this, fieldId);
  const std::string text = field->text().toStdString();
  // A path that names its own folder starts there; a bare or relative name starts in the program's folder.
  const std::filesystem::path path(text);
  const std::string folder = path.has_root_directory() ? path.parent_path().string()
                                                       : FieldText(store_.ProgramFolder, sizeof store_.ProgramFolder);
  const std::string chosen = store_.Shell().AskOpenFileName({kBitmapFilter, folder, text, "*"});
  // A cancelled file dialog returns an empty name and leaves the field untouched.
  if (chosen.empty()) return;
  const int check = Corvane3Data::CheckBitmapFile(chosen, kPictureWidth, kPictureHeight);
  // A picture of another size is taken: the size is checked again when the track file is saved.
  if (check == 0 || check == 4) {
    field->setText(QString::fromStdString(chosen));
    field->setCursorPosition(0);
  }
}

void TTrainType::accept() {
  FieldChecks checks;
  // Every picture field must be non-empty; an empty one shows its own message, and the dialog
  // stays open when a check fails.
  for (const PictureField& picture : kPictureFields) {
    checks.Add(FindControl<QLineEdit>(this, picture.Field), [this, &picture](const QString& text) {
      if (!text.isEmpty()) return true;
      store_.ShowMessage(picture.Missing, MessageIcon::Error);
      return false;
    });
  }
  if (!checks.Run()) return;
  // Only the picture names are the dispatcher's to change; the rest stays as the territory has it.
  TrainType type = store_.GetTrainType(trainType_);
  for (int k = 0; k < 3; ++k) {
    const QLineEdit* field = FindControl<QLineEdit>(this, kPictureFields[k].Field);
    // Only fields the user edited are written, each cut to the size of its record field.
    if (TextEdited(field)) SetFieldText(type.BitmapFiles[k], sizeof type.BitmapFiles[k], field->text().toStdString());
  }
  store_.UpdateTrainType(trainType_, type);
  // Shown after every accepted save, whether or not a path changed.
  store_.ShowMessage(kPicturesLater, MessageIcon::Information);
  QDialog::accept();
}
