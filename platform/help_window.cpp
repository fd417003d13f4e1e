#include "platform/help_window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHelpContentModel>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QLineEdit>
#include <QMainWindow>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "platform/owned_window.h"
#include "resources/strings.h"

namespace {

QPointer<THelpWindow> theHelpWindow;
// Where the user last left the help window: the next one opens there, as large, with its divider where it was.
// The program's keeper holds it between runs; without one it is kept for this run.
THelpWindow::Place leftAt;
std::function<THelpWindow::Place()> readPlace;
std::function<void(const THelpWindow::Place&)> writePlace;

// The divider's place is kept in thousandths of the width the contents and the page share.
constexpr int kWholeShare = 1000;
// The contents beside the page at first: 240 pixels of the window's 760.
constexpr int kFreshDividerShare = 316;
// However the divider was left, the page comes back at least this wide (or half the window, if that is less).
constexpr int kReadablePage = 360;

// A window manager keeps a window above another only when it is of a dialog's kind, and a modal dialog above all of
// its owner's other transients but a modal one: kept with a modal dialog, the help is modal to that dialog. It asks
// for no minimise button: a window manager minimises a transient's owners with it, dialog and main window.
constexpr Qt::WindowFlags kKeptWithDialogFlags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;

// The window manager's frame round a window, as far as it is known.
QMargins FrameOf(const QWidget* window) {
  const QRect inner = window->geometry(), outer = window->frameGeometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

// Pages, pictures and the style sheet come out of the compressed help, not off the disk.
class HelpView : public QTextBrowser {
 public:
  HelpView(QHelpEngine* engine, QWidget* parent) : QTextBrowser(parent), engine_(engine) {}

  QVariant loadResource(int type, const QUrl& name) override {
    if (name.scheme() != "qthelp") return QTextBrowser::loadResource(type, name);
    const QByteArray data = engine_->fileData(name);
    // A page that damaged help files cannot give says so, rather than showing blank.
    if (data.isEmpty() && type != QTextDocument::ImageResource && type != QTextDocument::StyleSheetResource)
      return NotReadable(name);
    return data;
  }

  static QString NotReadable(const QUrl& page) {
    return QString("<html><head><title>Page Not Available</title></head><body><h1>Page Not Available</h1><p>") +
           QString(res::kHelpNotAvailable).toHtmlEscaped() + "</p><p>The page <code>" +
           page.fileName().toHtmlEscaped() + "</code> cannot be read from <code>" + res::kHelpPages +
           "</code>, which is damaged. Installing the program again mends it.</p></body></html>";
  }

 private:
  QHelpEngine* engine_;
};

}  // namespace

THelpWindow* THelpWindow::Current() { return theHelpWindow.data(); }

void THelpWindow::KeepPlaceWith(std::function<Place()> read, std::function<void(const Place&)> write) {
  readPlace = std::move(read);
  writePlace = std::move(write);
}

THelpWindow* THelpWindow::Open(const QString& collectionFile) {
  const QString collection = QFileInfo(collectionFile).absoluteFilePath();
  if (theHelpWindow && theHelpWindow->collection_ == collection) return theHelpWindow.data();
  delete theHelpWindow.data();
  if (!QFileInfo::exists(collection)) return nullptr;
  auto* engine = new QHelpEngine(collection);
  engine->setReadOnly(true);
  if (!engine->setupData() || engine->registeredDocumentations().isEmpty()) {
    delete engine;
    return nullptr;
  }
  // Each compressed help named by the collection must be there too, and hold its contents page: a damaged or
  // empty one would open a window of blank pages.
  for (const QString& name : engine->registeredDocumentations()) {
    if (!QFileInfo::exists(engine->documentationFileName(name)) ||
        engine->fileData(QUrl("qthelp://" + name + "/doc/index.html")).isEmpty()) {
      delete engine;
      return nullptr;
    }
  }
  theHelpWindow = new THelpWindow(engine, collection);
  theHelpWindow->PlaceFresh();
  return theHelpWindow.data();
}

THelpWindow::THelpWindow(QHelpEngine* engine, const QString& collectionFile)
    : QWidget(nullptr, Qt::Window), engine_(engine), collection_(collectionFile) {
  engine_->setParent(this);
  setObjectName("THelpWindow");
  setAttribute(Qt::WA_DeleteOnClose);
  // The help does not keep the program running once its main window is closed.
  setAttribute(Qt::WA_QuitOnClose, false);
  setWindowTitle("Corvane 3 Help");

  tabs_ = new QTabWidget;
  QHelpContentWidget* contents = contents_ = engine_->contentWidget();
  tabs_->addTab(contents, "Contents");
  auto* indexPage = new QWidget;
  auto* indexLayout = new QVBoxLayout(indexPage);
  indexFilter_ = new QLineEdit;
  indexFilter_->setPlaceholderText("Type a word to look for");
  QHelpIndexWidget* index = engine_->indexWidget();
  indexLayout->addWidget(indexFilter_);
  indexLayout->addWidget(index);
  tabs_->addTab(indexPage, "Index");

  view_ = new HelpView(engine_, this);
  // A link to another page opens here; the browser would hand the help's own addresses to the desktop.
  view_->setOpenLinks(false);
  connect(view_, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
    if (link.scheme() == "qthelp")
      ShowPage(link);
    else
      QDesktopServices::openUrl(link);
  });

  // Back and Forward through the pages shown, as in a browser: the buttons, Alt+Left and Alt+Right, and the
  // keyboard's own Back and Forward keys.
  const auto button = [this](const QString& text, const QString& tip) {
    auto* b = new QToolButton(this);
    b->setText(text);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
  };
  back_ = button("Back", "Back to the page shown before (Alt+Left)");
  back_->setObjectName("HelpBack");
  forward_ = button("Forward", "Forward again (Alt+Right)");
  forward_->setObjectName("HelpForward");
  QToolButton* home = button("Contents", "The contents page");
  home->setObjectName("HelpContents");
  back_->setEnabled(false);
  forward_->setEnabled(false);
  connect(back_, &QToolButton::clicked, view_, &QTextBrowser::backward);
  connect(forward_, &QToolButton::clicked, view_, &QTextBrowser::forward);
  connect(home, &QToolButton::clicked, this, &THelpWindow::ShowContents);
  connect(view_, &QTextBrowser::backwardAvailable, back_, &QToolButton::setEnabled);
  connect(view_, &QTextBrowser::forwardAvailable, forward_, &QToolButton::setEnabled);
  for (const QKeySequence& keys : {QKeySequence(QKeySequence::Back), QKeySequence(Qt::Key_Back)}) {
    auto* shortcut = new QShortcut(keys, this);
    connect(shortcut, &QShortcut::activated, view_, &QTextBrowser::backward);
  }
  for (const QKeySequence& keys : {QKeySequence(QKeySequence::Forward), QKeySequence(Qt::Key_Forward)}) {
    auto* shortcut = new QShortcut(keys, this);
    connect(shortcut, &QShortcut::activated, view_, &QTextBrowser::forward);
  }
  // Escape closes the help, as it closes a dialog, wherever the focus is in the window.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(4, 2, 4, 0);
  bar->addWidget(back_);
  bar->addWidget(forward_);
  bar->addWidget(home);
  bar->addStretch();

  splitter_ = new QSplitter;
  splitter_->addWidget(tabs_);
  splitter_->addWidget(view_);
  splitter_->setStretchFactor(1, 3);
  // The divider stops at the tabs' least width: a pane dragged out of sight would leave no way back to it.
  splitter_->setChildrenCollapsible(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addLayout(bar);
  layout->addWidget(splitter_);
  // Small enough for an 800x600 screen with its panels; placed whole on the screen as it is shown.
  const Place place = readPlace ? readPlace() : leftAt;
  resize(760, 540);
  if (place.Geometry.isValid()) setGeometry(place.Geometry);
  placeFresh_ = !place.Geometry.isValid();
  dividerShare_ = place.DividerShare > 0 && place.DividerShare < kWholeShare ? place.DividerShare : kFreshDividerShare;

  // The index tab takes the keys at its filter: type, then Enter opens the topic.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int tab) {
    if (tab == 1) indexFilter_->setFocus(Qt::TabFocusReason);
  });

  connect(contents, &QHelpContentWidget::linkActivated, this, &THelpWindow::ShowPage);
  // One click on a topic shows it, as a link does.
  connect(contents, &QHelpContentWidget::clicked, this, [this](const QModelIndex& at) {
    if (QHelpContentItem* item = engine_->contentModel()->contentItemAt(at)) ShowPage(item->url());
  });
  connect(index, &QHelpIndexWidget::documentActivated, this,
          [this](const QHelpLink& document, const QString&) { ShowPage(document.url); });
  connect(index, &QHelpIndexWidget::documentsActivated, this,
          [this](const QList<QHelpLink>& documents, const QString&) {
            if (!documents.isEmpty()) ShowPage(documents.front().url);
          });
  connect(indexFilter_, &QLineEdit::textChanged, index, [index](const QString& text) { index->filterIndices(text); });
  connect(indexFilter_, &QLineEdit::returnPressed, index, &QHelpIndexWidget::activateCurrentItem);
  connect(engine_->contentModel(), &QHelpContentModel::contentsCreated, this, [this] {
    contents_->expandToDepth(0);
    FollowPageInContents(view_->source());
  });
  // A page opened by a link, by Back or Forward, by a keyword or by the index shows where it stands in the contents.
  connect(view_, &QTextBrowser::sourceChanged, this, &THelpWindow::FollowPageInContents);
  engine_->contentModel()->createContents(QString());
  engine_->indexModel()->createIndex(QString());
}

// The engine's views go before the engine whose models they show.
THelpWindow::~THelpWindow() {
  delete tabs_;
  contents_ = nullptr;
  delete view_;
  // The contents and the index are read from the help files in threads of their own, which would read the
  // engine's files after it is gone: a window closed as soon as it opened waits for them (a moment).
  while (engine_->contentModel()->isCreatingContents() || engine_->indexModel()->isCreatingIndex()) QThread::msleep(2);
}

void THelpWindow::ShowPage(const QUrl& page) { view_->setSource(page); }

void THelpWindow::FollowPageInContents(const QUrl& page) {
  // The browser tells of the new page before its source() gives it. Before the contents are read (in the
  // background) there is nothing to select: they follow the page once read.
  if (!contents_) return;
  const QModelIndex topic = contents_->indexOf(page);
  if (!topic.isValid()) return;
  for (QModelIndex above = topic.parent(); above.isValid(); above = above.parent()) contents_->expand(above);
  contents_->setCurrentIndex(topic);
  contents_->scrollTo(topic);
}

void THelpWindow::KeepWith(QWidget* dialog) {
  QWindow* owner = dialog ? dialog->windowHandle() : nullptr;
  const Qt::WindowFlags flags = owner ? kKeptWithDialogFlags : Qt::WindowFlags(Qt::Window);
  winId();
  const Qt::WindowModality modality = owner ? Qt::WindowModal : Qt::NonModal;
  if (windowFlags() == flags && windowHandle()->transientParent() == owner && windowModality() == modality) return;
  // A window shown has its frame: made again with the new flags, the window goes where that frame stood (given
  // to the old native window, the frame's place would be taken as the window's own, a title bar higher). A window
  // placed afresh and not shown yet has the frame's place the program chose; one given the place the user left
  // has its own place, which given as the frame's would put it a title bar lower at every opening.
  const bool framed = isVisible() && frameGeometry() != geometry();
  const bool framePlace = framed || placedWhole_;
  const QPoint at = pos();
  const QRect place = geometry();
  if (isVisible()) hide();
  if (windowFlags() != flags) {
    // Only the native window goes: the window object, which the widget's backing store holds, stays (the
    // widget's own destroy() deletes it, and an expose still on its way then reached a freed window).
    if (framed) windowHandle()->destroy();
    setWindowFlags(flags);
    if (framePlace) {
      resize(place.size());
      move(at);
    } else {
      setGeometry(place);
    }
    winId();
    // Where it stood is on the screen already, its frame allowed for.
    if (framed) placedWhole_ = true;
  }
  windowHandle()->setTransientParent(owner);
  setWindowModality(modality);
}

void THelpWindow::ShowContents() {
  // The contents page is the root of the table of contents, kept at a fixed name.
  const QString name = engine_->registeredDocumentations().front();
  ShowPage(QUrl("qthelp://" + name + "/doc/index.html"));
  tabs_->setCurrentIndex(0);
}

void THelpWindow::ShowKeyword(const QString& keyword) {
  if (keyword.isEmpty()) {
    ShowContents();
    return;
  }
  const QList<QHelpLink> documents = engine_->documentsForKeyword(keyword);
  if (!documents.isEmpty()) {
    ShowPage(documents.front().url);
    return;
  }
  // A keyword the pages do not name: the contents, and the index at the nearest words.
  ShowContents();
  tabs_->setCurrentIndex(1);
  indexFilter_->setText(keyword);
}

QRect THelpWindow::KeptWhole(const QRect& wanted, const QRect& screen) {
  QRect kept(wanted.topLeft(), wanted.size().boundedTo(screen.size()));
  if (kept.right() > screen.right()) kept.moveRight(screen.right());
  if (kept.bottom() > screen.bottom()) kept.moveBottom(screen.bottom());
  if (kept.left() < screen.left()) kept.moveLeft(screen.left());
  if (kept.top() < screen.top()) kept.moveTop(screen.top());
  return kept;
}

namespace {

// The program's main window as it shows, or null.
const QMainWindow* ShownMainWindow() {
  for (const QWidget* widget : QApplication::topLevelWidgets()) {
    const auto* main = qobject_cast<const QMainWindow*>(widget);
    if (main && main->isVisible() && !main->isMinimized()) return main;
  }
  return nullptr;
}

}  // namespace

void THelpWindow::PlaceFresh() {
  // The window is not made yet: the place it is moved to is its frame's, as the window manager takes it.
  if (!placeFresh_) return;
  placeFresh_ = false;
  const QMainWindow* main = ShownMainWindow();
  if (!main) return;
  const QWidget* area = main->centralWidget() ? main->centralWidget() : main;
  PlaceClearOfMiddle(this, QRect(area->mapToGlobal(QPoint(0, 0)), area->size()), main->frameGeometry());
  placedWhole_ = true;
}

void THelpWindow::showEvent(QShowEvent* event) {
  const bool placedWhole = placedWhole_;
  placedWhole_ = false;
  // Opened over a dialog the window manager may place the help about the dialog, partly off the screen; and a
  // place left half off the screen is brought back whole. A fresh place, or the place the window stood as it was
  // made again, is whole already, its frame allowed for.
  if (const QScreen* screen = this->screen(); screen && !placedWhole) {
    QMargins border = FrameOf(this);
    // A window never shown has no frame yet: the frame of the program's other windows stands in for its own.
    for (QWidget* other : QApplication::topLevelWidgets()) {
      if (!border.isNull()) break;
      if (other != this && other->isVisible()) border = FrameOf(other);
    }
    const QRect outer = geometry().marginsAdded(border);
    const QRect whole = KeptWhole(outer, screen->availableGeometry());
    if (whole != outer) setGeometry(whole.marginsRemoved(border));
  }
  // The divider goes where it was left once the window has its size: before that the splitter would share out
  // the difference by the panes' stretch.
  if (dividerShare_ > 0) {
    layout()->activate();
    const int room = splitter_->width() - splitter_->handleWidth();
    const int page = std::min(kReadablePage, room / 2);
    const int left = std::clamp((room * dividerShare_ + kWholeShare / 2) / kWholeShare, 1, std::max(1, room - page));
    splitter_->setSizes({left, room - left});
    dividerShare_ = 0;
  }
  QWidget::showEvent(event);
}

void THelpWindow::hideEvent(QHideEvent* event) {
  // A maximised or minimised window keeps the place it was given before; the divider is taken as it stands.
  Place left = readPlace ? readPlace() : leftAt;
  // A place the program chose is no place the user left: the next help is placed afresh, by where the main window
  // then stands.
  if (!isMinimized() && !isMaximized() && !PlacedByTheProgram(this)) left.Geometry = geometry();
  const int room = splitter_->width() - splitter_->handleWidth();
  if (room > 0)
    left.DividerShare =
        std::clamp((2 * splitter_->sizes().value(0) * kWholeShare + room) / (2 * room), 1, kWholeShare - 1);
  leftAt = left;
  if (writePlace) writePlace(left);
  QWidget::hideEvent(event);
}

QUrl THelpWindow::Page() const { return view_->source(); }
QString THelpWindow::PageTitle() const { return view_->documentTitle(); }
QString THelpWindow::PageText() const { return view_->toPlainText(); }
QByteArray THelpWindow::PageData(const QUrl& page) const { return engine_->fileData(page); }
