// The help window: the contents and the index of the help files beside a page view. One per program,
// reused and raised by each request.
#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QTextBrowser>
#include <QUrl>
#include <QWidget>
#include <functional>

class QHelpContentWidget;
class QHelpEngine;
class QLineEdit;
class QSplitter;
class QTabWidget;
class QToolButton;

class THelpWindow : public QWidget {
  Q_OBJECT

 public:
  // Where the user left the help window: its place and size, and the share of its width, in thousandths, that
  // the contents and index take beside the page (0: none chosen). A share, so that the divider keeps its proportion
  // in a window that comes back narrower or wider (maximised, or not).
  struct Place {
    QRect Geometry;
    int DividerShare = 0;
  };
  // Who keeps the place from one help window to the next (the program keeps it with its other windows' places);
  // without a keeper it is kept while the program runs. Read as a window is made, told as it is left.
  static void KeepPlaceWith(std::function<Place()> read, std::function<void(const Place&)> write);

  // Null when the collection cannot be read.
  static THelpWindow* Open(const QString& collectionFile);
  // The window while it exists.
  static THelpWindow* Current();
  ~THelpWindow() override;

  // The page of the keyword; with none, the index filtered at it. An empty keyword: the contents page.
  void ShowKeyword(const QString& keyword);
  void ShowContents();
  // Kept above `dialog` (a modal dialog the help was asked from), which waits while the help is open, and free
  // of the modality the dialog holds the other windows in; null: a window of its own. Changed on a hidden
  // window, as the window manager reads it when the window is shown.
  void KeepWith(QWidget* dialog);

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
  // A window with no place left goes where a new window of the main window goes: below its menu and bars (the
  // window would hide them), or beside it, made to fit the screen. Left to the window manager (or to Qt without
  // one) it would open at the screen's corner, over the bars.
  void PlaceFresh();
  // The contents select the topic of the page shown, however it came to be shown.
  void FollowPageInContents(const QUrl& page);

  QHelpEngine* engine_;
  QString collection_;
  QTabWidget* tabs_;
  QHelpContentWidget* contents_;
  QSplitter* splitter_;
  int dividerShare_ = 0;      // where the divider goes as the window is shown first
  bool placeFresh_ = false;   // no place was left: it is placed clear of the main window's bars
  bool placedWhole_ = false;  // so placed, or made again where it stood, and not shown yet: whole on the screen
  QLineEdit* indexFilter_;
  QTextBrowser* view_;
  QToolButton* back_;
  QToolButton* forward_;
};
