// The help window: the contents and the index of the help files beside a page view. One per program,
// reused and raised by each request.
#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

class QHelpEngine;
class QLineEdit;
class QTabWidget;
class QToolButton;

class THelpWindow : public QWidget {
  Q_OBJECT

 public:
  // Null when the collection cannot be read.
  static THelpWindow* Open(const QString& collectionFile);
  // The window while it exists.
  static THelpWindow* Current();
  ~THelpWindow() override;

  // The page of the keyword; with none, the index filtered at it. An empty keyword: the contents page.
  void ShowKeyword(const QString& keyword);
  void ShowContents();

  QUrl Page() const;
  QString PageTitle() const;
  QString PageText() const;
  // The page at a help address, empty when the help files hold none.
  QByteArray PageData(const QUrl& page) const;

  // Where a window of `wanted` geometry goes on a screen whose free area is `screen`: as large as it fits,
  // moved in until it is whole.
  static QRect KeptWhole(const QRect& wanted, const QRect& screen);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  THelpWindow(QHelpEngine* engine, const QString& collectionFile);
  void ShowPage(const QUrl& page);

  QHelpEngine* engine_;
  QString collection_;
  QTabWidget* tabs_;
  QLineEdit* indexFilter_;
  QTextBrowser* view_;
  QToolButton* back_;
  QToolButton* forward_;
};
