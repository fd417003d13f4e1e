/*
 * Builds a modal tab dialog whose pages are added in order and whose page changes the sheet can
 * veto. The sheet records the page it has activated in shownPage_, apart from the tab widget's
 * index. Tab changes pass through TabChosen, which may put the old tab back. Setup of the start
 * page and tab order waits for the first show. An application-wide event filter turns pages by
 * keyboard. ApplyAll runs Check on every page before any Apply.
 */
#include "platform/property_sheet.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/controls.h"
#include "platform/dialog_focus.h"

namespace {

// The sheet's own buttons, with the ids the framework's sheet gives them.
constexpr int kOkId = 1;
constexpr int kCancelId = 2;
constexpr int kApplyId = 0x3021;
constexpr int kHelpId = 0x0009;

// +1 for a key that goes to the next page, -1 for one that goes back, 0 for any other.
int PageStep(const QKeyEvent& key) {
  // The keypad flag is dropped so the keypad's PageUp and PageDown count too.
  const Qt::KeyboardModifiers held = key.modifiers() & ~Qt::KeypadModifier;
  // Ctrl must be held and Alt or Meta must not be. Shift matters only for Tab.
  if (!(held & Qt::ControlModifier) || (held & (Qt::AltModifier | Qt::MetaModifier))) return 0;
  switch (key.key()) {
    case Qt::Key_Tab:
      return held & Qt::ShiftModifier ? -1 : 1;
    // Ctrl+Shift+Tab commonly arrives as Backtab rather than Tab with Shift.
    case Qt::Key_Backtab:
      return -1;
    case Qt::Key_PageDown:
      // Ctrl+Shift+PageDown gives 0: only plain Ctrl counts here.
      return held == Qt::ControlModifier ? 1 : 0;
    case Qt::Key_PageUp:
      return held == Qt::ControlModifier ? -1 : 0;
    default:
      return 0;
  }
}

}  // namespace

PropertyPage::PropertyPage(const QString& title, int templateId) : title_(title) { SetControlId(this, templateId); }

PropertySheet::PropertySheet(QWidget* parent, const QString& caption, int startPage)
    : QDialog(parent), tabs_(new QTabWidget(this)), startPage_(startPage) {
  setWindowTitle(caption);
  setModal(true);
  QPushButton* ok = MakeButton(this, kOkId, "OK");
  ok->setDefault(true);
  QPushButton* cancel = MakeButton(this, kCancelId, "Cancel");
  apply_ = MakeButton(this, kApplyId, "&Apply");
  // Stays greyed until some page emits Changed.
  apply_->setEnabled(false);
  QPushButton* help = MakeButton(this, kHelpId, "Help");
  connect(ok, &QPushButton::clicked, this, &PropertySheet::accept);
  connect(cancel, &QPushButton::clicked, this, &PropertySheet::reject);
  connect(apply_, &QPushButton::clicked, this, &PropertySheet::ApplyAll);
  connect(help, &QPushButton::clicked, this, [this] {
    if (PropertyPage* page = CurrentPage()) page->Help();
  });
  connect(tabs_, &QTabWidget::currentChanged, this, &PropertySheet::TabChosen);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons_ = {ok, cancel, apply_, help};
  for (QPushButton* button : buttons_) buttons->addWidget(button);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addLayout(buttons);
  // The page keys are the sheet's wherever the focus is: a field would take them for itself first.
  qApp->installEventFilter(this);
}

void PropertySheet::AddPage(PropertyPage* page) {
  pages_.push_back(page);
  connect(page, &PropertyPage::Changed, apply_, [this] { apply_->setEnabled(true); });
  const QSignalBlocker quiet(tabs_);  // pages come to the front only once the sheet shows
  tabs_->addTab(page, page->Title());
}

// Goes by shownPage_, so it is null before the first show, since -1 fails Page's range check.
PropertyPage* PropertySheet::CurrentPage() const { return Page(shownPage_); }

PropertyPage* PropertySheet::Page(int index) const {
  return index >= 0 && index < PageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

void PropertySheet::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Runs once: afterwards shownPage_ is at least 0, so a later show keeps the page the user left.
  if (shownPage_ >= 0 || pages_.empty()) return;
  // Tab goes through the page's fields first, then the buttons, then the tabs.
  QWidget* last = previousInFocusChain();
  for (QPushButton* button : buttons_) {
    if (button != last) setTabOrder(last, button);
    last = button;
  }
  // An index out of range falls back to the first page, so a start of 5 with 3 pages shows page 0.
  const int start = startPage_ >= 0 && startPage_ < PageCount() ? startPage_ : 0;
  {
    // Blocked so TabChosen does not run; the start page is activated directly below.
    const QSignalBlocker quiet(tabs_);
    tabs_->setCurrentIndex(start);
  }
  shownPage_ = start;
  PropertyPage* page = pages_[static_cast<size_t>(start)];
  page->SetActive();
  if (QWidget* field = FirstField(page)) FocusField(field);
}

bool PropertySheet::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // Only keys bound for this visible sheet or its descendants are taken; other windows keep
  // theirs.
  if (!widget || !isVisible() || (widget != this && !isAncestorOf(widget))) return false;
  const int step = PageStep(*static_cast<QKeyEvent*>(event));
  if (step == 0) return false;
  // Claimed before any shortcut, then taken as it is pressed.
  event->accept();
  // Accepting the ShortcutOverride makes it arrive as a KeyPress, and the page turns only on that
  // press.
  if (event->type() == QEvent::KeyPress) TurnPage(step);
  return true;
}

void PropertySheet::TurnPage(int step) {
  if (PageCount() == 0) return;
  const int from = shownPage_ >= 0 ? shownPage_ : 0;
  // Wraps both ways: with 3 pages, 0 + (-1) gives ((-1 % 3) + 3) % 3 = 2.
  const int to = ((from + step) % PageCount() + PageCount()) % PageCount();
  if (!SelectPage(to)) return;
  if (QWidget* field = FirstField(CurrentPage())) {
    FocusField(field);
  } else {
    // A page with no field gets the tab bar focused, so the keyboard still works there.
    tabs_->tabBar()->setFocus(Qt::TabFocusReason);
  }
}

bool PropertySheet::SelectPage(int index) {
  if (!Page(index)) return false;
  tabs_->setCurrentIndex(index);
  // setCurrentIndex runs TabChosen at once, which sets shownPage_ or restores the old tab.
  // Equality therefore tells whether the leaving page let go.
  return shownPage_ == index;
}

void PropertySheet::TabChosen(int index) {
  if (index == shownPage_) return;
  PropertyPage* leaving = CurrentPage();
  // A refusal puts the old tab back without re-entering this slot, and shownPage_ stays unchanged.
  if (leaving && !leaving->KillActive()) {
    const QSignalBlocker quiet(tabs_);
    tabs_->setCurrentIndex(shownPage_);
    return;
  }
  shownPage_ = index;
  if (PropertyPage* page = CurrentPage()) page->SetActive();
}

bool PropertySheet::ApplyAll() {
  // The shown page is checked as if being left before any page's Check.
  if (PropertyPage* current = CurrentPage(); current && !current->KillActive()) return false;
  // Every page is checked before any stores: a refusal on a later page leaves the earlier ones unstored.
  for (int i = 0; i < PageCount(); ++i) {
    if (pages_[static_cast<size_t>(i)]->Check()) continue;
    // Moves to the refusing page without running the shown page's KillActive.
    ShowRefusingPage(i);
    return false;
  }
  for (int i = 0; i < PageCount(); ++i) {
    if (pages_[static_cast<size_t>(i)]->Apply()) continue;
    ShowRefusingPage(i);
    return false;
  }
  // Greyed again only after every page has stored.
  apply_->setEnabled(false);
  return true;
}

void PropertySheet::ShowRefusingPage(int index) {
  if (index == shownPage_) return;
  const QSignalBlocker quiet(tabs_);
  tabs_->setCurrentIndex(index);
  shownPage_ = index;
}

void PropertySheet::HideApplyButton() { apply_->hide(); }

void PropertySheet::accept() {
  // On refusal the dialog stays open on the refusing page.
  if (ApplyAll()) QDialog::accept();
}
