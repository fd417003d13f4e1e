#include "platform/help_window.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHelpContentModel>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QPointer<THelpWindow> theHelpWindow;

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
  // Each compressed help named by the collection must be there too.
  for (const QString& name : engine->registeredDocumentations()) {
    if (!QFileInfo::exists(engine->documentationFileName(name))) {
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

  auto* splitter = new QSplitter;
  splitter->addWidget(tabs_);
  splitter->addWidget(view_);
  splitter->setStretchFactor(1, 3);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter);
  resize(900, 640);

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

QUrl THelpWindow::Page() const { return view_->source(); }
QString THelpWindow::PageTitle() const { return view_->documentTitle(); }
QString THelpWindow::PageText() const { return view_->toPlainText(); }
QByteArray THelpWindow::PageData(const QUrl& page) const { return engine_->fileData(page); }
