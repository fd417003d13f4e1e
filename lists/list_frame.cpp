#include "lists/list_frame.h"

#include <QCheckBox>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "dialogs/dialog_kit.h"
#include "platform/controls.h"
#include "platform/owned_window.h"
#include "store/corvane3_data.h"
#include "store/current_operation.h"
#include "store/option_limits.h"
#include "store/settings_files.h"

namespace list {

void TableModel::Reset(std::vector<Row> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

void TableModel::SetColumns(std::vector<Column> columns) {
  beginResetModel();
  columns_ = std::move(columns);
  rows_.clear();
  endResetModel();
}

int32_t TableModel::Record(int row) const {
  return row >= 0 && row < rowCount() ? rows_[static_cast<size_t>(row)].Record : -1;
}

int TableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  const Row& row = rows_[static_cast<size_t>(index.row())];
  const auto column = static_cast<size_t>(index.column());
  const QString text = column < row.Texts.size() ? row.Texts[column] : QString();
  switch (role) {
    case Qt::DisplayRole:
      return text;
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(columns_[column].Align | Qt::AlignVCenter);
    default:
      return {};
  }
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  if (role == Qt::DisplayRole) return columns_[static_cast<size_t>(section)].Header;
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(columns_[static_cast<size_t>(section)].Align);
  return {};
}

}  // namespace list

namespace {

// Room beside a cell's text: its margins and the focus frame.
constexpr int kCellPadding = 12;

// A list of rows: Home and End go to the first and the last row, in the column the keyboard is in, as they
// do in a list of a user's files; a table's own move to the first or last column only scrolls it sideways.
class RowsView : public QTableView {
 public:
  using QTableView::QTableView;

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
    if ((action != MoveHome && action != MoveEnd) || model()->rowCount() == 0)
      return QTableView::moveCursor(action, modifiers);
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    return model()->index(action == MoveHome ? 0 : model()->rowCount() - 1, column);
  }
};

}  // namespace

namespace list {

// Texts' widths in one font, for a list of a thousand rows measured as it opens and on every refill, where
// laying out each cell (the view's size hints) costs more than the rest of the work. A text of Latin-1
// characters is taken as wide as its characters' advances, each character's looked up once (kerning moves a
// pair by a pixel at most, which the cell's padding covers); any other text is laid out.
class TextWidths {
 public:
  explicit TextWidths(const QFont& font) : font_(font), metrics_(font) { advances_.fill(-1); }
  const QFont& Font() const { return font_; }

  qreal Width(const QString& text) {
    qreal width = 0;
    for (const QChar c : text) {
      if (c.unicode() > 0xFF) return metrics_.horizontalAdvance(text);
      width += Advance(c.unicode());
    }
    return width;
  }
  // No character of the font is wider: a text of n characters is at most n times this wide.
  qreal WidestCharacter() {
    if (widestCharacter_ < 0) {
      widestCharacter_ = metrics_.maxWidth();
      for (int c = 0; c <= 0xFF; ++c) widestCharacter_ = std::max(widestCharacter_, Advance(static_cast<char16_t>(c)));
    }
    return widestCharacter_;
  }

 private:
  qreal Advance(char16_t c) {
    qreal& advance = advances_[c];
    if (advance < 0) advance = metrics_.horizontalAdvance(QChar(c));
    return advance;
  }

  QFont font_;
  QFontMetricsF metrics_;
  std::array<qreal, 256> advances_;
  qreal widestCharacter_ = -1;
};

}  // namespace list

namespace {

// The width of the widest text of each column, in one pass over the rows' texts. A column whose entry in
// `fits` is negative is not measured (0 comes back), and a text of no more characters than its entry is
// passed over as one known to fit.
std::vector<int> WidestTexts(list::TextWidths& widths, const std::vector<list::Row>& rows,
                             const std::vector<qsizetype>& fits) {
  std::vector<qreal> widest(fits.size(), 0);
  for (const list::Row& row : rows) {
    for (size_t column = 0; column < widest.size() && column < row.Texts.size(); ++column) {
      const QString& text = row.Texts[column];
      if (fits[column] < 0 || text.size() <= fits[column]) continue;
      widest[column] = std::max(widest[column], widths.Width(text));
    }
  }
  std::vector<int> pixels;
  for (const qreal width : widest) pixels.push_back(static_cast<int>(std::ceil(width)));
  return pixels;
}

// A saved place that lies on no screen (a screen since removed) comes back on the primary screen; a window
// larger than the screen it opens on is held to that screen, which can show and draw it whole.
QRect OnAScreen(QRect rect) {
  const QScreen* shown = nullptr;
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen->availableGeometry().intersects(rect)) {
      shown = screen;
      break;
    }
  }
  const QScreen* screen = shown ? shown : QGuiApplication::primaryScreen();
  if (!screen) return rect;
  const QRect area = screen->availableGeometry();
  rect.setSize(rect.size().boundedTo(area.size()));
  if (!shown) rect.moveTopLeft(area.topLeft());
  return rect;
}

}  // namespace

bool RestoreWindowPlace(const Corvane3Data& store, int index, QWidget* window, int step) {
  const WindowSize saved = store.GetWindowSize(index);
  if (saved.Left < 0 || saved.Right <= saved.Left || saved.Bottom <= saved.Top) return false;
  const QRect rect(saved.Left + step, saved.Top + step, saved.Right - saved.Left, saved.Bottom - saved.Top);
  // The default rectangle is no place of the window's own: every list shares one, over the layout's middle.
  // Its size is taken; the window is placed as new.
  const WindowSize fresh = DefaultWindowSize(index);
  if (std::memcmp(&saved, &fresh, sizeof saved) == 0) {
    window->resize(OnAScreen(rect).size());
    return false;
  }
  RestoreOwnedWindow(window, OnAScreen(rect));
  // A place the user chose stands wherever it lies; one an earlier build may have saved for the program does
  // not stand over the main window's bars (see kUserPlaceList).
  if (store.GetColumnSize(kUserPlaceList, index) != UserPlaceMark(saved))
    KeepRestoredPlaceClear(window, step == 0);  // a cascade stands over its fellow's title by design
  return true;
}

void SaveWindowPlace(Corvane3Data& store, int index, const QWidget* window) {
  // A maximized or minimized window keeps the place saved before, and so does one still where the program
  // placed it: that is no place the user chose, and saved it would be taken for one. A size the program
  // made smaller to fit the screen is not saved for the window's own either.
  if (window->isMaximized() || window->isMinimized() || PlacedByTheProgram(window)) return;
  const QRect rect(ShownGeometry(window).topLeft(), OwnSize(window));
  const WindowSize place{rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height()};
  store.UpdateWindowSize(index, place);
  store.UpdateColumnSize(kUserPlaceList, index, UserPlaceMark(place));
}

TListFrame::TListFrame(Corvane3Data& store, list::FrameSpec spec, QWidget* parent)
    : QWidget(parent, kOwnedWindowFlags), store_(store), spec_(std::move(spec)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(spec_.Title);
  setObjectName(QString::fromStdString(spec_.ClassName));

  model_ = new list::TableModel(spec_.Columns, this);
  view_ = new RowsView(this);
  SetControlId(view_, list::kListControlId);
  view_->setModel(model_);
  view_->setSelectionMode(QAbstractItemView::SingleSelection);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setShowGrid(false);
  view_->setWordWrap(false);
  view_->verticalHeader()->hide();
  view_->horizontalHeader()->setHighlightSections(false);
  connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TListFrame::SelectionChanged);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 5, 0, 0);
  layout->setSpacing(5);
  layout->addWidget(view_, 1);
}

TListFrame::~TListFrame() {
  SaveRectangle();
  if (setUp_ && cascadeCounter_ && *cascadeCounter_ > 0) --*cascadeCounter_;
  if (QWidget* owner = parentWidget()) owner->activateWindow();
}

QHBoxLayout* TListFrame::ButtonRow(int row) {
  auto* layout = static_cast<QVBoxLayout*>(this->layout());
  while (static_cast<int>(buttonRows_.size()) <= row) {
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(5, 0, 5, 0);
    buttons->addStretch();
    layout->insertLayout(static_cast<int>(buttonRows_.size()), buttons);
    buttonRows_.push_back(buttons);
  }
  return buttonRows_[static_cast<size_t>(row)];
}

QPushButton* TListFrame::AddButton(int id, const QString& text, int row, int width) {
  QPushButton* button = MakeButton(this, id, text);
  button->setFixedWidth(width);
  QHBoxLayout* buttons = ButtonRow(row);
  buttons->insertWidget(buttons->count() - 1, button);  // ahead of the closing stretch
  return button;
}

QCheckBox* TListFrame::AddCheckBox(int id, const QString& text) {
  auto* box = new QCheckBox(text, this);
  SetControlId(box, id);
  QHBoxLayout* buttons = ButtonRow(1);
  buttons->insertWidget(buttons->count() - 1, box);
  return box;
}

void TListFrame::AddSaveColumnWidthsButton(int row) {
  connect(AddButton(list::kSaveColumnWidthsId, "Save Column Widths", row, 150), &QPushButton::clicked, this,
          &TListFrame::CmSaveColumnWidths);
}

void TListFrame::AddHelpButton(int row) {
  connect(AddButton(list::kHelpId, "Help", row), &QPushButton::clicked, this, &TListFrame::CmHelp);
}

void TListFrame::setVisible(bool visible) {
  if (visible && !setUp_) SetupWindow();
  QWidget::setVisible(visible);
}

void TListFrame::SetupWindow() {
  setUp_ = true;
  const bool placed = RestoreWindowPlace(store_, spec_.WindowIndex, this, cascadeCounter_ ? *cascadeCounter_ * 10 : 0);
  GrowToFreshRows();
  if (!placed) PlaceNewOwnedWindow(this);
  if (cascadeCounter_) ++*cascadeCounter_;
  // The list takes the layout's scheme: light text on black in the classic display, else dark on white.
  const bool classic = store_.GetOptionData().ClassicDisplay != 0;
  QPalette colours = view_->palette();
  colours.setColor(QPalette::Base, classic ? Qt::black : Qt::white);
  colours.setColor(QPalette::Text, classic ? Qt::white : Qt::black);
  view_->setPalette(colours);
  // The first fill comes first: a column's default width fits the cells it shows then.
  ListBuild();
  ApplyColumnWidths();
  // The first row is the one selected as the list opens, so that Enter or a button acts on it at once.
  if (!view_->selectionModel()->hasSelection() && model_->rowCount() > 0)
    view_->selectionModel()->setCurrentIndex(model_->index(0, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int TListFrame::LeastWidth(int column) const {
  const uint32_t given = DefaultColumnSize(spec_.ColumnProgram, column);
  QHeaderView* header = view_->horizontalHeader();
  int least =
      std::max(given != 0 ? static_cast<int>(given) : header->defaultSectionSize(), header->sectionSizeHint(column));
  const QString widest =
      column < static_cast<int>(spec_.Columns.size()) ? spec_.Columns[static_cast<size_t>(column)].WidestCell : "";
  if (!widest.isEmpty()) least = std::max(least, view_->fontMetrics().horizontalAdvance(widest) + kCellPadding);
  return least;
}

void TListFrame::SetColumnWidth(int column, int width) {
  view_->setColumnWidth(column, width);
  givenWidths_[static_cast<size_t>(column)] = view_->columnWidth(column);
}

list::TextWidths& TListFrame::Widths() {
  if (!widths_ || !(widths_->Font() == view_->font())) widths_ = std::make_unique<list::TextWidths>(view_->font());
  return *widths_;
}

// Which widths are the user's. The program gives a column at least its default width and widens it to show
// its heading and cells; the user may drag it either way. A width the user dragged narrower is kept as it is,
// and so is one dragged wider that still cuts a cell: no refill widens it. Every other width, the program's
// or one the user widened, is a floor: the column opens at least that wide and widens whenever a cell outgrows
// it. Save Column Widths keeps each width and marks the columns the user narrowed (see kNarrowedMarkSlot). A
// file saved with no mark, by an earlier build, cannot say who chose a width: one narrower than the program
// gives the column with no rows (its default, its heading, the cell it names) was never the program's and is
// kept, unless it is the default itself; any other opens as a floor.
static_assert(kNarrowedMarkSlot == kColumnsPerList - 1 && kMarkedColumns <= 16);

void TListFrame::ApplyColumnWidths() {
  QHeaderView* header = view_->horizontalHeader();
  const int columns = model_->columnCount();
  givenWidths_.assign(static_cast<size_t>(columns), 0);
  kept_.assign(static_cast<size_t>(columns), 0);
  const std::vector<qsizetype> fits(static_cast<size_t>(columns), 0);
  const std::vector<int> widest = WidestTexts(Widths(), model_->Rows(), fits);
  const uint32_t mark = columns <= kNarrowedMarkSlot ? store_.GetColumnSize(spec_.ColumnProgram, kNarrowedMarkSlot) : 0;
  const bool marked = IsNarrowedMark(mark);
  for (int column = 0; column < columns; ++column) {
    uint32_t saved = store_.GetColumnSize(spec_.ColumnProgram, column);
    if (saved > static_cast<uint32_t>(kMostColumnWidth)) saved = 0;  // the mark, in a list as wide as the table
    bool kept = false;
    if (marked)
      kept = saved != 0 && column < kMarkedColumns && (mark & (1u << column)) != 0;
    else
      kept = saved != 0 && saved != DefaultColumnSize(spec_.ColumnProgram, column) &&
             saved < static_cast<uint32_t>(LeastWidth(column));
    kept_[static_cast<size_t>(column)] = kept;
    // A floor widens to show the heading, the cells a column names and the cells the list shows now whole in
    // this font.
    const int cells = widest[static_cast<size_t>(column)];
    const int fit = std::max(LeastWidth(column), cells > 0 ? cells + kCellPadding : 0);
    const int width = saved == 0 ? header->defaultSectionSize() : static_cast<int>(saved);
    SetColumnWidth(column, kept ? width : std::max(width, fit));
  }
}

void TListFrame::NoteDraggedWidths() {
  const int columns = model_->columnCount();
  if (givenWidths_.size() != static_cast<size_t>(columns) || kept_.size() != static_cast<size_t>(columns)) return;
  // A column of another width than the frame gave it was dragged since. Narrower, it is the user's; wider, it
  // is the user's while it still cuts the heading or a row it showed while the user dragged it.
  std::vector<qsizetype> fits(static_cast<size_t>(columns), -1);
  bool any = false;
  for (int column = 0; column < columns; ++column) {
    if (view_->columnWidth(column) == givenWidths_[static_cast<size_t>(column)]) continue;
    fits[static_cast<size_t>(column)] = 0;
    any = true;
  }
  if (!any) return;
  const std::vector<int> widest = WidestTexts(Widths(), model_->Rows(), fits);
  QHeaderView* header = view_->horizontalHeader();
  for (int column = 0; column < columns; ++column) {
    if (fits[static_cast<size_t>(column)] < 0) continue;
    const int width = view_->columnWidth(column);
    const int cells = widest[static_cast<size_t>(column)];
    const bool cuts = width < header->sectionSizeHint(column) || (cells > 0 && width < cells + kCellPadding);
    const bool narrowed = width < givenWidths_[static_cast<size_t>(column)];
    kept_[static_cast<size_t>(column)] = narrowed || cuts || width < LeastWidth(column);
    givenWidths_[static_cast<size_t>(column)] = width;
  }
}

void TListFrame::WidenToCells() {
  const int columns = model_->columnCount();
  if (givenWidths_.size() != static_cast<size_t>(columns) || kept_.size() != static_cast<size_t>(columns)) return;
  // A width the user narrowed stands. In the other columns a text too short to be wider than its column, even
  // in the widest character, is passed over.
  list::TextWidths& widths = Widths();
  std::vector<qsizetype> fits(static_cast<size_t>(columns), -1);
  bool any = false;
  for (int column = 0; column < columns; ++column) {
    if (kept_[static_cast<size_t>(column)]) continue;
    const int width = view_->columnWidth(column);
    fits[static_cast<size_t>(column)] =
        static_cast<qsizetype>(std::max(0, width - kCellPadding) / std::max<qreal>(1, widths.WidestCharacter()));
    any = true;
  }
  if (!any) return;
  const std::vector<int> widest = WidestTexts(widths, model_->Rows(), fits);
  for (int column = 0; column < columns; ++column) {
    const int cells = widest[static_cast<size_t>(column)];
    if (cells > 0 && cells + kCellPadding > view_->columnWidth(column)) SetColumnWidth(column, cells + kCellPadding);
  }
}

void TListFrame::GrowToFreshRows() {
  const WindowSize saved = store_.GetWindowSize(spec_.WindowIndex);
  const WindowSize fresh = DefaultWindowSize(spec_.WindowIndex);
  if (spec_.FreshRows <= 0 || std::memcmp(&saved, &fresh, sizeof saved) != 0) return;
  layout()->activate();
  // Room for the rows under the heading, and for the scroll bar a wide list shows below them.
  const int wanted = view_->horizontalHeader()->sizeHint().height() +
                     spec_.FreshRows * view_->verticalHeader()->defaultSectionSize() + 2 * view_->frameWidth() +
                     view_->horizontalScrollBar()->sizeHint().height();
  if (wanted <= view_->height()) return;
  QRect rect = geometry();
  rect.setHeight(rect.height() + wanted - view_->height());
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    rect.setHeight(std::min(rect.height(), area.height()));
    if (rect.bottom() > area.bottom()) rect.moveBottom(area.bottom());
  }
  setGeometry(rect);
}

void TListFrame::SetColumns(std::vector<list::Column> columns) {
  spec_.Columns = columns;
  model_->SetColumns(std::move(columns));
  columnsChanged_ = true;  // their saved widths are applied when the rows are next built
}

void TListFrame::ChangeColumns(std::vector<list::Column> columns, int columnProgram) {
  spec_.ColumnProgram = columnProgram;
  SetColumns(std::move(columns));
  if (setUp_) ListBuild();
}

void TListFrame::SaveRectangle() {
  if (setUp_) SaveWindowPlace(store_, spec_.WindowIndex, this);
}

void TListFrame::ListBuild() {
  CurrentOperationGuard operation(store_, spec_.ClassName + "::" + spec_.RefillName);
  // The selection stays with its record (the train, the permit), wherever the refill puts its row. A run that
  // took the place of the one shown before has other records under the same numbers: nothing stays chosen
  // then, and a pop-up menu of a row of the run before closes rather than act on the record now there.
  const bool replaced = shownRun_ != store_.RunResets;
  shownRun_ = store_.RunResets;
  if (replaced) {
    for (QMenu* menu : findChildren<QMenu*>()) menu->close();
  }
  const int keepRow = spec_.KeepsSelection && !replaced && trackedRow_ < model_->rowCount() ? trackedRow_ : -1;
  const int32_t keep = keepRow >= 0 ? model_->Record(keepRow) : -1;
  if (!columnsChanged_) NoteDraggedWidths();
  model_->Reset(Fill());
  if (columnsChanged_) {
    columnsChanged_ = false;
    ApplyColumnWidths();
  } else {
    // A cell longer than any before widens its column, so that nothing the list shows is cut.
    WidenToCells();
  }
  trackedRow_ = -1;
  // The same row while it still shows the same record (one of a record's several rows, a row of no record such
  // as a total), else the record's first row.
  int row = keepRow >= 0 && keepRow < model_->rowCount() && model_->Record(keepRow) == keep ? keepRow : -1;
  for (int other = 0; row < 0 && keep >= 0 && other < model_->rowCount(); ++other) {
    if (model_->Record(other) == keep) row = other;
  }
  if (row >= 0) {
    const QModelIndex index = model_->index(row, 0);
    view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view_->scrollTo(index);
  }
  update();
}

void TListFrame::SelectRecord(int32_t record) {
  ListBuild();
  for (int row = 0; row < model_->rowCount(); ++row) {
    if (model_->Record(row) != record) continue;
    const QModelIndex index = model_->index(row, 0);
    view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view_->scrollTo(index);
    break;
  }
  view_->setFocus();
}

void TListFrame::SelectionChanged() {
  const QModelIndexList rows = view_->selectionModel()->selectedRows();
  if (rows.isEmpty()) {
    trackedRow_ = -1;
    return;
  }
  const QModelIndex current = view_->selectionModel()->currentIndex();
  trackedRow_ =
      current.isValid() && view_->selectionModel()->isRowSelected(current.row()) ? current.row() : rows.back().row();
}

int32_t TListFrame::SelectedRecord(const std::string& noneSelected, const std::string& moreThanOne) {
  const QModelIndexList rows = view_->selectionModel()->selectedRows();
  const char* refusal = nullptr;
  if (trackedRow_ < 0 || rows.isEmpty()) {
    refusal = noneSelected.c_str();
  } else if (rows.size() >= 2) {
    refusal = moreThanOne.c_str();
  }
  if (refusal) {
    store_.ShowMessage(refusal, MessageIcon::Error);
    view_->setFocus();
    return -1;
  }
  return model_->Record(trackedRow_);
}

std::vector<int32_t> TListFrame::RecordsShown() const {
  std::vector<int32_t> records;
  for (int row = 0; row < model_->rowCount(); ++row) {
    records.push_back(model_->Record(row));
  }
  return records;
}

void TListFrame::CloseWhenIdle() {
  if (commandsRunning_ == 0) {
    delete this;
    return;
  }
  closeAsked_ = true;
  hide();
}

TListFrame::CommandRunning::CommandRunning(TListFrame& frame) : frame_(frame) { ++frame_.commandsRunning_; }

// Deleted later: the command's own caller (a button's click, the view's double-click) still uses the list.
TListFrame::CommandRunning::~CommandRunning() {
  if (--frame_.commandsRunning_ == 0 && frame_.closeAsked_) frame_.deleteLater();
}

void TListFrame::CmSaveColumnWidths() {
  const CommandRunning running(*this);
  NoteDraggedWidths();
  const int columns = model_->columnCount();
  uint32_t mark = kNarrowedMark;
  for (int column = 0; column < kColumnsPerList; ++column) {
    uint32_t width = 0;
    if (column < columns) {
      // The settings load takes no width over kMostColumnWidth: a wider one is kept at that.
      width = static_cast<uint32_t>(std::min(view_->columnWidth(column), kMostColumnWidth));
      if (column < kMarkedColumns && static_cast<size_t>(column) < kept_.size() && kept_[static_cast<size_t>(column)])
        mark |= 1u << column;
    } else if (column == kNarrowedMarkSlot) {
      width = mark;
    }
    store_.UpdateColumnSize(spec_.ColumnProgram, column, width);
  }
  store_.ShowMessage("Column widths saved.", MessageIcon::Information);
}

void TListFrame::CmHelp() { ShowHelp(store_, spec_.HelpKeyword); }

void TListFrame::keyPressEvent(QKeyEvent* event) {
  // The list passes on the keys it does not take: Enter on a row does what a double-click there does, and
  // Escape closes the window, as it closes a dialog.
  const int key = event->key();
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && focusWidget() == view_) {
    // The row the keyboard is on is the one acted on, selected first if it was only framed (the frame a
    // list shows on the first row as it takes the keyboard after a refill).
    const QModelIndex current = view_->currentIndex();
    if (current.isValid() && !view_->selectionModel()->isRowSelected(current.row(), {}))
      view_->selectionModel()->setCurrentIndex(current,
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (current.isValid()) emit view_->doubleClicked(current);
    event->accept();
    return;
  }
  if (key == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

QWidget* OpenListWindow(QPointer<QWidget>& slot, const std::function<QWidget*()>& make) {
  if (!slot) {
    QWidget* frame = make();
    if (!frame) return nullptr;
    if (QWidget* owner = frame->parentWidget()) frame->setWindowIcon(owner->windowIcon());
    // A place of the window's own is taken as it first shows; without one it opens clear of the layout's middle.
    PlaceNewOwnedWindow(frame);
    slot = frame;
  }
  slot->showNormal();
  slot->raise();
  slot->activateWindow();
  return slot.data();
}
