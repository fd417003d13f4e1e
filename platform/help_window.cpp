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
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QPointer<THelpWindow> theHelpWindow;
// Where the user last left the help window in this run: the next one opens there, as large.
QRect leftAt;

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
    if (name.scheme() == "qthelp") return engine_->fileData(name);
    return QTextBrowser::loadResource(type, name);
  }

 private:
  QHelpEngine* engine_;
};

}  // namespace

THelpWindow* THelpWindow::Current() { return theHelpWindow.data(); }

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
  QHelpContentWidget* contents = engine_->contentWidget();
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
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(4, 2, 4, 0);
  bar->addWidget(back_);
  bar->addWidget(forward_);
  bar->addWidget(home);
  bar->addStretch();

  auto* splitter = new QSplitter;
  splitter->addWidget(tabs_);
  splitter->addWidget(view_);
  splitter->setStretchFactor(1, 3);
  splitter->setSizes({240, 560});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addLayout(bar);
  layout->addWidget(splitter);
  // Small enough for an 800x600 screen with its panels; placed whole on the screen as it is shown.
  resize(760, 540);
  if (leftAt.isValid()) setGeometry(leftAt);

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
  connect(engine_->contentModel(), &QHelpContentModel::contentsCreated, contents,
          [contents] { contents->expandToDepth(0); });
  engine_->contentModel()->createContents(QString());
  engine_->indexModel()->createIndex(QString());
}

// The engine's views go before the engine whose models they show.
THelpWindow::~THelpWindow() {
  delete tabs_;
  delete view_;
  // The contents and the index are read from the help files in threads of their own, which would read the
  // engine's files after it is gone: a window closed as soon as it opened waits for them (a moment).
  while (engine_->contentModel()->isCreatingContents() || engine_->indexModel()->isCreatingIndex()) QThread::msleep(2);
}

void THelpWindow::ShowPage(const QUrl& page) { view_->setSource(page); }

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

void THelpWindow::showEvent(QShowEvent* event) {
  // Opened over a dialog the window manager may place the help about the dialog, partly off the screen; and a
  // place left half off the screen is brought back whole.
  if (const QScreen* screen = this->screen()) {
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
  QWidget::showEvent(event);
}

void THelpWindow::hideEvent(QHideEvent* event) {
  if (!isMinimized()) leftAt = geometry();
  QWidget::hideEvent(event);
}

QUrl THelpWindow::Page() const { return view_->source(); }
QString THelpWindow::PageTitle() const { return view_->documentTitle(); }
QString THelpWindow::PageText() const { return view_->toPlainText(); }
QByteArray THelpWindow::PageData(const QUrl& page) const { return engine_->fileData(page); }
