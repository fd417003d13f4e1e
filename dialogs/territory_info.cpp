#include "dialogs/territory_info.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dialogs/dialog_kit.h"
#include "platform/controls.h"
#include "platform/program_texts.h"
#include "resources/territory_info_ids.h"
#include "store/comments_file.h"
#include "store/corvane3_data.h"
#include "store/fixed_text.h"
#include "store/whole_file/whole_file.h"

namespace {

const char* const kNotTxt = "The comments file name must have a \".txt\" file name extension.";
const char* const kCannotOpen = "Could not open comments file";

// The file-name fields take more than their record fields keep; what is stored is cut to the field.
constexpr int kFileNameChars = 255;

template <size_t N>
QString Text(const char (&field)[N]) {
  return RecordText(field);
}

template <size_t N>
void Put(char (&field)[N], const QString& text) {
  // Cuts the text to N - 1 characters, leaving the array's last byte for the terminator; a
  // char[31] field, for example, takes at most 30.
  SetFieldText(field, RecordBytes(text.left(static_cast<qsizetype>(N - 1))));
}

QPlainTextEdit* MakeTextBox(QWidget* parent, int id, const QString& text) {
  auto* box = new QPlainTextEdit(text, parent);
  SetControlId(box, id);
  // Tab moves focus out of the box instead of inserting a tab, so Tab walks the form as it does
  // through the line fields.
  box->setTabChangesFocus(true);
  // Tabs already in the text, such as stored ones, show kTabStop blanks wide.
  box->setTabStopDistance(box->fontMetrics().horizontalAdvance(u' ') * kTabStop);
  // Fixed at three text lines plus 12 pixels.
  box->setFixedHeight(box->fontMetrics().lineSpacing() * 3 + 12);
  return box;
}

}  // namespace

TTerritoryData::TTerritoryData(QWidget* parent, Corvane3Data& store, Actions actions)
    : QDialog(parent), store_(store), actions_(std::move(actions)) {
  SetControlId(this, res::IDD_TERRITORY_INFO);
  setWindowTitle("Territory Information");
  // The record is read once; the fields are not refreshed if the store changes while the dialog is
  // open.
  const TerritoryData data = store_.GetTerritoryData();

  auto* form = new QFormLayout;
  // Each call makes a length-limited line field, adds it as a labelled form row and returns it, so
  // the rows appear in call order.
  auto field = [&](const char* label, int id, const QString& text, int limit) {
    QLineEdit* edit = MakeTextField(this, id, text, limit);
    form->addRow(label, edit);
    return edit;
  };
  name_ = field("Territory Name", res::IDC_TERRITORY_NAME, Text(data.Name), 30);
  version_ = field("Version", res::IDC_TERRITORY_VERSION, Text(data.Version), 5);
  country_ = field("Country", res::IDC_TERRITORY_COUNTRY, Text(data.Country), 40);
  railroad_ = field("Railroad", res::IDC_TERRITORY_RAILROAD, Text(data.Railroad), 40);
  division_ = field("Division/Subdivision", res::IDC_TERRITORY_DIVISION, Text(data.Division), 40);
  from_ = field("From", res::IDC_TERRITORY_FROM, Text(data.From), 60);
  to_ = field("To", res::IDC_TERRITORY_TO, Text(data.To), 60);
  year_ = field("Year", res::IDC_TERRITORY_YEAR, Text(data.Year), 10);
  trackFile_ = field("Track File Name", res::IDC_TERRITORY_TRACK_FILE, Text(data.TrackFileName), kFileNameChars);
  author_ = field("Author", res::IDC_TERRITORY_AUTHOR, Text(data.Author), 30);
  email_ = field("E-mail", res::IDC_TERRITORY_EMAIL, Text(data.Email), 30);
  address_ = MakeTextBox(this, res::IDC_TERRITORY_ADDRESS, Text(data.Address));
  form->addRow("Address", address_);

  auto* publicDomain = new QRadioButton("Public Domain", this);
  SetControlId(publicDomain, res::IDC_TERRITORY_PUBLIC_DOMAIN);
  auto* copyrighted = new QRadioButton("Copyright Protected", this);
  SetControlId(copyrighted, res::IDC_TERRITORY_COPYRIGHTED);
  copyright_ = new QButtonGroup(this);
  copyright_->addButton(publicDomain);
  copyright_->addButton(copyrighted);
  (data.PublicDomain == 1 ? publicDomain : copyrighted)->setChecked(true);
  notice_ = MakeTextBox(this, res::IDC_TERRITORY_NOTICE, Text(data.CopyrightNotice));
  auto* radios = new QVBoxLayout;
  radios->addWidget(publicDomain);
  radios->addWidget(copyrighted);
  auto* copyrightRow = new QHBoxLayout;
  copyrightRow->addLayout(radios);
  // Stretch 1 gives the notice box the row's spare width beside the radios.
  copyrightRow->addWidget(notice_, 1);
  form->addRow(copyrightRow);

  // Shown whole, though its field may keep only the file's name.
  commentsFile_ = MakeTextField(this, res::IDC_TERRITORY_COMMENTS_FILE, {}, kFileNameChars);
  ShowStoredText(commentsFile_, QString::fromStdString(WholeCommentsName(store_, FieldText(data.CommentsFile))));
  auto* commentsRow = new QHBoxLayout;
  commentsRow->addWidget(commentsFile_, 1);
  // MakeButton's result is used only for the connection; the layout fetches the same button again
  // by its control ID.
  connect(MakeButton(this, res::IDC_TERRITORY_OPEN, "Open"), &QPushButton::clicked, this, &TTerritoryData::CmOpen);
  commentsRow->addWidget(FindControl<QPushButton>(this, res::IDC_TERRITORY_OPEN));
  form->addRow("Comments File Name", commentsRow);

  // No OK button is made: Enter, handled in keyPressEvent, is what accepts, and Cancel rejects.
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  QPushButton* cancel = MakeButton(this, 2, "Cancel");
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  QPushButton* print = MakeButton(this, res::IDC_TERRITORY_PRINT, "Print");
  connect(print, &QPushButton::clicked, this, &TTerritoryData::CmPrint);
  QPushButton* setup = MakeButton(this, res::IDC_TERRITORY_PRINT_SETUP, "Print Setup");
  // Print Setup does nothing when the caller gave no PrintSetup action.
  connect(setup, &QPushButton::clicked, this, [this] {
    if (actions_.PrintSetup) actions_.PrintSetup();
  });
  for (QPushButton* button : {cancel, print, setup}) buttons->addWidget(button);
  buttons->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
}

TerritoryData TTerritoryData::Shown() const {
  // Starting from the stored record keeps every byte these fields do not cover.
  TerritoryData data = store_.GetTerritoryData();
  Put(data.Name, name_->text());
  Put(data.Version, version_->text());
  Put(data.Country, country_->text());
  Put(data.Railroad, railroad_->text());
  Put(data.Division, division_->text());
  Put(data.From, from_->text());
  Put(data.To, to_->text());
  Put(data.Year, year_->text());
  Put(data.TrackFileName, trackFile_->text());
  Put(data.Author, author_->text());
  Put(data.Email, email_->text());
  Put(data.Address, address_->toPlainText());
  Put(data.CopyrightNotice, notice_->toPlainText());
  // Unchanged, the stored field stays: it may be the mark of a path longer than it keeps.
  if (commentsFile_->text().toStdString() != WholeCommentsName(store_, FieldText(data.CommentsFile)))
    Put(data.CommentsFile, commentsFile_->text());
  // Read from the radio itself; the two flags are always written as opposites.
  const bool publicDomain = FindControl<QRadioButton>(this, res::IDC_TERRITORY_PUBLIC_DOMAIN)->isChecked();
  data.PublicDomain = publicDomain ? 1 : 0;
  data.CopyrightProtected = publicDomain ? 0 : 1;
  return data;
}

void TTerritoryData::CmOpen() {
  const QString name = commentsFile_->text();
  // An empty name skips this test and is refused below. The test ignores case, so "Notes.TXT"
  // passes while a name with no extension fails.
  if (!name.isEmpty() && QFileInfo(name).suffix().toLower() != "txt") {
    store_.ShowMessage(kNotTxt, MessageIcon::Error);
    return;
  }
  // A comments file that is not there yet is made, empty, so that the editor has something to open.
  const QString path = QString::fromStdString(CommentsFilePath(store_, name.toStdString()));
  // What is there must be a regular file: a FIFO would hold the program at its open.
  QFile file(path);
  // An existing file is only checked for reading; a missing one is created by opening it for
  // writing.
  const bool there = QFileInfo::exists(path);
  // The empty-name test comes first, so an empty name is refused before any file is opened or
  // created.
  if (name.isEmpty() || (there ? !whole_file::Readable(path.toStdString()) : !file.open(QIODevice::WriteOnly))) {
    store_.ShowMessage(kCannotOpen, MessageIcon::Error);
    return;
  }
  file.close();
  // The Open action's result is not examined, and nothing happens if the caller gave no Open
  // action.
  if (actions_.Open) actions_.Open(path.toStdString());
}

void TTerritoryData::CmPrint() {
  // What is printed is the territory's record as shown: a character the record cannot hold is refused.
  const TerritoryData data{};
  const struct {
    const QString Text;
    const char* Field;
    size_t Limit;
    QWidget* Control;
  } texts[] = {
      {name_->text(), "Territory Name", sizeof data.Name - 1, name_},
      {version_->text(), "Version", sizeof data.Version - 1, version_},
      {country_->text(), "Country", sizeof data.Country - 1, country_},
      {railroad_->text(), "Railroad", sizeof data.Railroad - 1, railroad_},
      {division_->text(), "Division/Subdivision", sizeof data.Division - 1, division_},
      {from_->text(), "From", sizeof data.From - 1, from_},
      {to_->text(), "To", sizeof data.To - 1, to_},
      {year_->text(), "Year", sizeof data.Year - 1, year_},
      {author_->text(), "Author", sizeof data.Author - 1, author_},
      {email_->text(), "E-mail", sizeof data.Email - 1, email_},
      {address_->toPlainText(), "Address", sizeof data.Address - 1, address_},
      {notice_->toPlainText(), "Copyright Notice", sizeof data.CopyrightNotice - 1, notice_},
  };
  // Texts are checked in table order; the first refused one is reported and focused, and nothing
  // is printed.
  for (const auto& text : texts) {
    // An empty refusal means the text fits its field.
    const QString refusal = RecordTextRefusal(text.Text, text.Field, static_cast<int>(text.Limit));
    if (refusal.isEmpty()) continue;
    store_.ShowMessage(MessageBytes(refusal), MessageIcon::Error);
    text.Control->setFocus();
    return;
  }
  // Shown also carries the track file and comments file fields, which are not checked here.
  if (actions_.Print) actions_.Print(Shown());
}

void TTerritoryData::accept() {
  // Enter answers like OK: nothing is stored.
  RefuseReadOnlyChange(store_);
  QDialog::accept();
}

void TTerritoryData::keyPressEvent(QKeyEvent* event) {
  // Return and keypad Enter both accept; other keys, Escape included, go to QDialog's own
  // handling, where Escape rejects.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}
