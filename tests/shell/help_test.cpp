// The help as it ships: every keyword a Help button of the program passes opens the page about its window in the
// one help window; Help > Help opens the contents; without the help files every one says help is not there.
// The keywords are read from the program's own sources, at each place a keyword goes to the help, so a window
// that gains a Help button is checked without this test being told.
#include "platform/help.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHelpContentModel>
#include <QHelpContentWidget>
#include <QHelpIndexWidget>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QWindow>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dialogs/dialog_kit.h"
#include "platform/help_window.h"
#include "resources/resource_ids.h"
#include "resources/strings.h"
#include "shell/corvane3_app.h"
#include "shell/corvane3_dec.h"
#include "shell/globals.h"
#include "store/corvane3_data.h"
#include "store/settings_files.h"
#include "tests/shell/gui_app.h"
#include "tests/support/fake_services.h"
#include "tests/support/short_temp_dir.h"

namespace {

// A keyword and what the code says of the window that passes it (its caption, when the code names one).
struct Asked {
  std::string Window;
  std::string Where;  // file of the first place that passes it
};

QString ReadSource(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The top-level arguments of the call or braced list whose opening bracket is at `open`.
QStringList Arguments(const QString& text, qsizetype open) {
  QStringList arguments;
  QString current;
  int depth = 0;
  for (qsizetype i = open; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == '"') {  // a literal whole, escapes and all
      const qsizetype start = i;
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
      current += text.mid(start, i - start + 1);
      continue;
    }
    if (c == '(' || c == '{' || c == '[') {
      if (depth++ == 0) continue;
    } else if (c == ')' || c == '}' || c == ']') {
      if (--depth == 0) {
        arguments << current.trimmed();
        return arguments;
      }
    } else if (c == ',' && depth == 1) {
      arguments << current.trimmed();
      current.clear();
      continue;
    }
    current += c;
  }
  return {};
}

// The text of an argument that is one string literal (or two literals side by side), else empty.
std::string Literal(const QString& argument) {
  static const QRegularExpression whole(R"re(^("(?:[^"\\]|\\.)*"\s*)+$)re");
  if (!whole.match(argument).hasMatch()) return {};
  std::string text;
  static const QRegularExpression piece(R"re("((?:[^"\\]|\\.)*)")re");
  for (auto it = piece.globalMatch(argument); it.hasNext();)
    text += it.next().captured(1).replace("\\\"", "\"").toStdString();
  return text;
}

// Every keyword the program's sources pass to the help, with the window it is about.
std::map<std::string, Asked> ProgramKeywords(std::vector<std::string>& unread) {
  struct Sink {
    const char* Name;
    int Keyword;  // the argument that holds the keyword
    int Window;   // the argument that names the window, -1: the file's caption
  };
  const Sink sinks[] = {{"ShowHelp(", 1, -1},           {"MakeHelpButton(", 3, -1},
                        {"LayOutFramedDialog(", 4, -1}, {"AddOkCancelHelp(", 3, -1},
                        {"FrameSpec{", 5, 1},           {"TBlockPage(", 4, 0},
                        {"TTrainPage(", 6, 4},          {"TRandomParameterDialog(", 4, 2}};
  // Names that carry a keyword from one of the places above to the help, and a declaration's parameters.
  static const QRegularExpression passedOn(
      R"(^((const )?(std::string|char\s*\*|const char\s*\*)\s*&?\s*)?(keyword|helpKeyword_?|spec_\.HelpKeyword)$)");
  std::map<std::string, std::string> constants;  // res:: keywords
  static const QRegularExpression constant(R"re(inline constexpr const char\* (k\w*HelpKeyword) = "([^"]*)";)re");
  for (const QString& file : QDir(CORVANE_SOURCE_DIR "/resources").entryList({"*.h"})) {
    for (auto it = constant.globalMatch(ReadSource(CORVANE_SOURCE_DIR "/resources/" + file)); it.hasNext();) {
      const auto match = it.next();
      constants["res::" + match.captured(1).toStdString()] = match.captured(2).toStdString();
    }
  }
  std::map<std::string, Asked> keywords;
  static const QRegularExpression caption(R"re(setWindowTitle\("([^"]+)"\))re");
  for (const char* folder : {"dialogs", "lists", "shell"}) {
    const QDir dir(QString(CORVANE_SOURCE_DIR) + "/" + folder);
    for (const QString& file : dir.entryList({"*.cpp", "*.h"})) {
      const QString text = ReadSource(dir.filePath(file));
      const auto captions = caption.globalMatch(text);
      std::set<std::string> titles;
      for (auto it = captions; it.hasNext();) titles.insert(it.next().captured(1).toStdString());
      const std::string fileCaption = titles.size() == 1 ? *titles.begin() : std::string();
      for (const Sink& sink : sinks) {
        for (qsizetype at = text.indexOf(sink.Name); at >= 0; at = text.indexOf(sink.Name, at + 1)) {
          if (at > 0 && (text[at - 1].isLetterOrNumber() || text[at - 1] == '_')) continue;
          const QStringList arguments = Arguments(text, at + qstrlen(sink.Name) - 1);
          const std::string where = std::string(folder) + "/" + file.toStdString();
          if (arguments.size() <= sink.Keyword) {
            if (QString(sink.Name) == "LayOutFramedDialog(" && arguments.size() == 2) continue;  // no Help button
            if (arguments.size() == 2 && arguments[1].contains("keyword")) continue;             // declaration
            unread.push_back(where + ": " + sink.Name + arguments.join(", ").toStdString());
            continue;
          }
          const QString argument = arguments[sink.Keyword];
          std::string keyword = Literal(argument);
          if (keyword.empty() && constants.count(argument.toStdString())) keyword = constants[argument.toStdString()];
          if (keyword.empty()) {
            // A list without help passes "", a pass-through its parameter; anything else cannot be checked.
            if (argument == "\"\"" || passedOn.match(argument).hasMatch()) continue;
            unread.push_back(where + ": " + sink.Name + " with " + argument.toStdString());
            continue;
          }
          std::string window = sink.Window >= 0 ? Literal(arguments[sink.Window]) : fileCaption;
          Asked& asked = keywords[keyword];
          if (asked.Where.empty()) asked.Where = where;
          if (asked.Window.empty()) asked.Window = window;
        }
      }
    }
  }
  return keywords;
}

// Letters and digits only, lower case: a caption's "&" or spacing does not count.
QString Folded(const QString& text) {
  QString folded;
  for (const QChar c : text.toLower())
    if (c.isLetterOrNumber()) folded += c;
  return folded;
}

class HelpTest : public ::testing::Test {
 protected:
  HelpTest() {
    app_ = StartShownProgram(folder_, &messages);
    // The program's folder here holds no help; the build's help is beside the built programs.
    EXPECT_EQ(store().HelpAvailable, 0);
    SetHelpFolder(CORVANE_PROGRAMS_DIR);
    store().HelpAvailable = 1;
  }
  ~HelpTest() override {
    delete THelpWindow::Current();
    app_.reset();
  }

  Corvane3Data& store() { return *TheStore; }
  int NotAvailableMessages() const {
    int count = 0;
    for (const auto& call : messages.Calls) count += call.Text == res::kHelpNotAvailable ? 1 : 0;
    return count;
  }

  ShortTempDir folder_;
  FakeMessageService messages;
  std::unique_ptr<TCorvane3App> app_;
};

TEST_F(HelpTest, EveryKeywordTheProgramPassesOpensThePageAboutItsWindow) {
  std::vector<std::string> unread;
  const std::map<std::string, Asked> keywords = ProgramKeywords(unread);
  EXPECT_TRUE(unread.empty()) << "help calls whose keyword cannot be read: " << ::testing::PrintToString(unread);
  // The lists' and dialogs' keywords, the find dialogs' among them.
  ASSERT_GE(keywords.size(), 30u);
  ASSERT_TRUE(keywords.count("find dialog"));
  ASSERT_TRUE(keywords.count("active train list"));

  THelpWindow* window = nullptr;
  for (const auto& [keyword, asked] : keywords) {
    SCOPED_TRACE(keyword + " (" + asked.Where + ")");
    ShowHelp(store(), keyword);
    QCoreApplication::processEvents();
    EXPECT_EQ(NotAvailableMessages(), 0);
    THelpWindow* shown = THelpWindow::Current();
    ASSERT_NE(shown, nullptr);
    if (window) {
      EXPECT_EQ(shown, window) << "one help window, reused";
    }
    window = shown;
    EXPECT_TRUE(shown->isVisible());
    const QUrl page = shown->Page();
    EXPECT_EQ(page.scheme(), "qthelp");
    const QString html = QString::fromUtf8(shown->PageData(page));
    ASSERT_FALSE(html.isEmpty()) << page.toString().toStdString();
    // The page lists the keyword among the ones it answers, and speaks of the window.
    static const QRegularExpression meta(R"re(<meta\s+name="keywords"\s+content="([^"]*)")re");
    QStringList listed;
    for (const QString& word : meta.match(html).captured(1).split(';'))
      listed << QTextDocumentFragment::fromHtml(word).toPlainText().trimmed();
    EXPECT_TRUE(listed.contains(QString::fromStdString(keyword))) << page.toString().toStdString();
    EXPECT_FALSE(shown->PageTitle().isEmpty());
    if (!asked.Window.empty()) {
      EXPECT_TRUE(Folded(shown->PageText()).contains(Folded(QString::fromStdString(asked.Window))))
          << "the page " << page.toString().toStdString() << " does not name \"" << asked.Window << "\"";
    }
  }
}

// The contents and the index fill in the background.
void WaitForTheContents(THelpWindow* window) {
  auto* contents = window->findChild<QHelpContentWidget*>();
  auto* index = window->findChild<QHelpIndexWidget*>();
  ASSERT_TRUE(contents && index);
  QDeadlineTimer deadline(30000);
  while ((contents->model()->rowCount() == 0 || index->model()->rowCount() == 0) && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_GT(contents->model()->rowCount(), 0);
}

TEST_F(HelpTest, HelpOpensTheContentsInTheOneWindow) {
  ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_HELP));
  THelpWindow* window = THelpWindow::Current();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->Page().path().endsWith("/index.html")) << window->Page().toString().toStdString();
  EXPECT_FALSE(window->PageText().isEmpty());
  // A Help button then turns the same window to its page; Help brings it back to the contents.
  ShowHelp(store(), "active train list");
  EXPECT_EQ(THelpWindow::Current(), window);
  EXPECT_FALSE(window->Page().path().endsWith("/index.html"));
  window->showMinimized();
  ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_HELP));
  EXPECT_EQ(THelpWindow::Current(), window);
  EXPECT_FALSE(window->isMinimized());
  EXPECT_TRUE(window->Page().path().endsWith("/index.html"));
  EXPECT_EQ(NotAvailableMessages(), 0);

  // Its contents and index fill in the background: waited for, then the contents open at the contents page.
  ASSERT_NO_FATAL_FAILURE(WaitForTheContents(window));
  auto* contents = window->findChild<QHelpContentWidget*>();
  auto* index = window->findChild<QHelpIndexWidget*>();
  ASSERT_EQ(contents->model()->rowCount(), 1);  // the contents page, the others under it
  EXPECT_GT(contents->model()->rowCount(contents->model()->index(0, 0)), 10);
  EXPECT_GT(index->model()->rowCount(), 35);
}

// Where the page shows the link to `target`, in the page view's own coordinates; (-1, -1) when it shows none.
QPoint LinkOnThePage(QTextBrowser* view, const QString& target) {
  for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      if (it.fragment().charFormat().anchorHref() != target) continue;
      QTextCursor at(view->document());
      at.setPosition(it.fragment().position() + 1);
      return view->viewport()->mapTo(view, view->cursorRect(at).center());
    }
  }
  return {-1, -1};
}

// A click on a link of a page opens the page it names in the same window, and one click on a topic of the
// contents opens its page, as the window system delivers them.
TEST_F(HelpTest, LinksAndTopicsOpenTheirPagesInTheHelpWindow) {
  ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_HELP));
  THelpWindow* window = THelpWindow::Current();
  ASSERT_NE(window, nullptr);
  ASSERT_NO_FATAL_FAILURE(WaitForTheContents(window));
  auto* view = window->findChild<QTextBrowser*>();
  ASSERT_NE(view, nullptr);
  const QPoint link = LinkOnThePage(view, "first-session.html");
  ASSERT_GE(link.x(), 0) << "the contents page links to the first session";
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->viewport()->mapFrom(view, link));
  EXPECT_TRUE(window->Page().path().endsWith("/first-session.html")) << window->Page().toString().toStdString();
  EXPECT_EQ(window->Page().scheme(), "qthelp");
  EXPECT_TRUE(window->PageText().contains("A First Session"));

  auto* contents = window->findChild<QHelpContentWidget*>();
  const QModelIndex topic = contents->model()->index(1, 0, contents->model()->index(0, 0));
  QHelpContentItem* item = qobject_cast<QHelpContentModel*>(contents->model())->contentItemAt(topic);
  ASSERT_NE(item, nullptr);
  ASSERT_NE(item->url(), window->Page());
  contents->scrollTo(topic);
  QTest::mouseClick(contents->viewport(), Qt::LeftButton, {}, contents->visualRect(topic).center());
  EXPECT_EQ(window->Page(), item->url());
}

// The page the contents have selected, empty when none.
QString SelectedTopic(QHelpContentWidget* contents) {
  auto* model = qobject_cast<QHelpContentModel*>(contents->model());
  QHelpContentItem* item = model ? model->contentItemAt(contents->currentIndex()) : nullptr;
  return item ? item->url().fileName() : QString();
}

// Whether the contents show the selected topic: every topic above it open, the line within the view.
bool TopicInView(QHelpContentWidget* contents) {
  const QModelIndex topic = contents->currentIndex();
  if (!topic.isValid()) return false;
  for (QModelIndex above = topic.parent(); above.isValid(); above = above.parent())
    if (!contents->isExpanded(above)) return false;
  return contents->viewport()->rect().intersects(contents->visualRect(topic));
}

// The contents follow the page shown, however it was opened: a keyword asked before the contents were read, a link,
// Back and Forward, a Help button's keyword for a page deep in the tree, and a word of the index.
TEST_F(HelpTest, TheContentsSelectThePageShownHoweverItWasOpened) {
  ShowHelp(store(), "playback mode");
  THelpWindow* window = THelpWindow::Current();
  ASSERT_NE(window, nullptr);
  ASSERT_NO_FATAL_FAILURE(WaitForTheContents(window));
  QCoreApplication::processEvents();
  auto* contents = window->findChild<QHelpContentWidget*>();
  auto* view = window->findChild<QTextBrowser*>();
  ASSERT_TRUE(contents && view);
  EXPECT_EQ(SelectedTopic(contents), "playback-time.html") << "asked before the contents were read";
  EXPECT_TRUE(TopicInView(contents));

  ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_HELP));
  EXPECT_EQ(SelectedTopic(contents), "index.html");
  const QPoint link = LinkOnThePage(view, "first-session.html");
  ASSERT_GE(link.x(), 0);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->viewport()->mapFrom(view, link));
  ASSERT_TRUE(window->Page().path().endsWith("/first-session.html"));
  EXPECT_EQ(SelectedTopic(contents), "first-session.html") << "a link";
  // A page three levels down, its branch closed until now.
  contents->collapseAll();
  ShowHelp(store(), "playback mode");
  EXPECT_EQ(SelectedTopic(contents), "playback-time.html") << "a Help button's keyword";
  EXPECT_TRUE(TopicInView(contents));
  QTest::mouseClick(window->findChild<QToolButton*>("HelpBack"), Qt::LeftButton);
  EXPECT_EQ(SelectedTopic(contents), "first-session.html") << "Back";
  QTest::mouseClick(window->findChild<QToolButton*>("HelpForward"), Qt::LeftButton);
  EXPECT_EQ(SelectedTopic(contents), "playback-time.html") << "Forward";
  EXPECT_TRUE(TopicInView(contents));

  auto* filter = window->findChild<QLineEdit*>();
  ASSERT_NE(filter, nullptr);
  window->findChild<QTabWidget*>()->setCurrentIndex(1);
  filter->setText("find dialog");
  QTest::keyClick(filter, Qt::Key_Return);
  ASSERT_TRUE(window->Page().path().endsWith("/find-dialog.html"));
  EXPECT_EQ(SelectedTopic(contents), "find-dialog.html") << "a word of the index";
  EXPECT_EQ(NotAvailableMessages(), 0);
}

// The first help, with no place left, opens clear of the main window's menu and bars, whole on an 800x600 screen;
// the place the program chose is not kept, so the next help goes by where the main window then stands.
TEST_F(HelpTest, AFreshHelpOpensClearOfTheMainWindowsBars) {
  const auto expectClear = [](const QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(frame)) << "on the " << screen.width() << "x" << screen.height() << " screen";
    const int barsEnd = TheMainFrame->centralWidget()->mapToGlobal(QPoint(0, 0)).y();
    EXPECT_TRUE(frame.top() >= barsEnd || !frame.intersects(TheMainFrame->frameGeometry()))
        << "the help's top at " << frame.top() << ", the main window's bars down to " << barsEnd;
  };
  ASSERT_TRUE(TheMainFrame->isMaximized());
  ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_HELP));
  QPointer<THelpWindow> window = THelpWindow::Current();
  ASSERT_NE(window, nullptr);
  expectClear(window);
  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const WindowSize kept = store().GetWindowSize(18), fresh = DefaultWindowSize(18);
  EXPECT_EQ(std::memcmp(&kept, &fresh, sizeof kept), 0) << "the program's place is not kept as the user's";

  // The main window lower on the screen, its bars with it: the help by its Help button follows.
  TheMainFrame->showNormal();
  const QRect screen = TheMainFrame->screen()->availableGeometry();
  TheMainFrame->setGeometry(screen.left() + 40, screen.top() + 150, screen.width() - 80, screen.height() - 160);
  QCoreApplication::processEvents();
  ShowHelp(store(), "find dialog");
  window = THelpWindow::Current();
  ASSERT_NE(window, nullptr);
  expectClear(window);
  EXPECT_EQ(NotAvailableMessages(), 0);
}

// Help asked from a modal dialog can be used while the dialog waits: the window system passes the help its
// clicks, the dialog works on once the help is closed, and a later Help from the main window is free of it.
TEST_F(HelpTest, HelpFromAModalDialogTakesTheMouseAndTheDialogWorksOn) {
  QDialog dialog(TheMainFrame);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
  ShowHelp(store(), "find dialog");
  THelpWindow* window = THelpWindow::Current();
  ASSERT_NE(window, nullptr);
  ASSERT_NO_FATAL_FAILURE(WaitForTheContents(window));
  auto* contents = window->findChild<QHelpContentWidget*>();
  const QModelIndex topic = contents->model()->index(1, 0, contents->model()->index(0, 0));
  const QUrl wanted = qobject_cast<QHelpContentModel*>(contents->model())->contentItemAt(topic)->url();
  ASSERT_NE(wanted, window->Page());
  contents->scrollTo(topic);
  // Through the window, as the window system hands a click over, not straight to the widget.
  const QPoint at = contents->viewport()->mapTo(window, contents->visualRect(topic).center());
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
  EXPECT_EQ(window->Page(), wanted) << "the click reached the help";

  window->close();
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);

  ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_HELP));
  ASSERT_NE(THelpWindow::Current(), nullptr);
  EXPECT_EQ(THelpWindow::Current()->windowHandle()->transientParent(), nullptr);
  EXPECT_EQ(NotAvailableMessages(), 0);
}

// Closing the program closes its help window with it: the help never keeps the program running.
TEST_F(HelpTest, ClosingTheProgramClosesTheHelp) {
  ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_HELP));
  QPointer<THelpWindow> window = THelpWindow::Current();
  ASSERT_TRUE(window && window->isVisible());
  messages.ScriptAnswers({MessageResult::No});
  EXPECT_FALSE(TheMainFrame->close());
  EXPECT_TRUE(window && window->isVisible()) << "kept while the program runs on";
  messages.ScriptAnswers({MessageResult::Yes});
  ASSERT_TRUE(TheMainFrame->close());
  EXPECT_TRUE(!window || !window->isVisible());
}

// The help files missing (never installed, or taken away while the program runs): every keyword and Help say
// help is not available, as before there was any help.
TEST_F(HelpTest, WithoutTheHelpFilesEveryKeywordSaysHelpIsNotAvailable) {
  std::vector<std::string> unread;
  const std::map<std::string, Asked> keywords = ProgramKeywords(unread);
  ASSERT_GE(keywords.size(), 30u);
  ShortTempDir empty;
  // Only the compressed pages left: the collection alone is not enough either.
  ASSERT_TRUE(QFile::copy(CORVANE_PROGRAMS_DIR "/corvane3.qch", empty.filePath("corvane3.qch")));
  SetHelpFolder(empty.path().toStdString());
  EXPECT_FALSE(HelpFilesPresent());
  for (int available : {1, 0}) {
    store().HelpAvailable = static_cast<uint8_t>(available);
    messages.Calls.clear();
    for (const auto& [keyword, asked] : keywords) ShowHelp(store(), keyword);
    ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_HELP));
    EXPECT_EQ(NotAvailableMessages(), static_cast<int>(keywords.size()) + 1) << available;
    ASSERT_FALSE(messages.Calls.empty());
    EXPECT_EQ(messages.Calls[0].Caption, "Corvane Version 3.5 Error");
    EXPECT_EQ(messages.Calls[0].Icon, MessageIcon::Error);
    EXPECT_EQ(THelpWindow::Current(), nullptr);
  }
  // The compressed pages without their collection, the other way round.
  QFile::remove(empty.filePath("corvane3.qch"));
  ASSERT_TRUE(QFile::copy(CORVANE_PROGRAMS_DIR "/corvane3.qhc", empty.filePath("corvane3.qhc")));
  EXPECT_FALSE(HelpFilesPresent());
  store().HelpAvailable = 1;
  messages.Calls.clear();
  ShowHelp(store(), "active train list");
  EXPECT_EQ(NotAvailableMessages(), 1);
}

// Back and Forward walk the pages shown, by the buttons and by the keys; the index tab takes the keys at its
// filter and Enter or a double click opens the word's page; Escape closes the window.
TEST_F(HelpTest, BackForwardAndTheIndexWorkByMouseAndKeys) {
  ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_HELP));
  THelpWindow* window = THelpWindow::Current();
  ASSERT_NE(window, nullptr);
  ASSERT_NO_FATAL_FAILURE(WaitForTheContents(window));
  window->activateWindow();
  QCoreApplication::processEvents();
  auto* view = window->findChild<QTextBrowser*>();
  auto* back = window->findChild<QToolButton*>("HelpBack");
  auto* forward = window->findChild<QToolButton*>("HelpForward");
  auto* home = window->findChild<QToolButton*>("HelpContents");
  ASSERT_TRUE(view && back && forward && home);
  EXPECT_FALSE(back->isEnabled());
  const QPoint link = LinkOnThePage(view, "first-session.html");
  ASSERT_GE(link.x(), 0);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->viewport()->mapFrom(view, link));
  ASSERT_TRUE(window->Page().path().endsWith("/first-session.html"));
  EXPECT_TRUE(back->isEnabled());
  EXPECT_FALSE(forward->isEnabled());
  QTest::mouseClick(back, Qt::LeftButton);
  EXPECT_TRUE(window->Page().path().endsWith("/index.html"));
  ASSERT_TRUE(forward->isEnabled());
  QTest::mouseClick(forward, Qt::LeftButton);
  EXPECT_TRUE(window->Page().path().endsWith("/first-session.html"));
  // The keys a browser answers, wherever the focus is in the window.
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Left, Qt::AltModifier);
  EXPECT_TRUE(window->Page().path().endsWith("/index.html"));
  QTest::keyClick(view, Qt::Key_Right, Qt::AltModifier);
  EXPECT_TRUE(window->Page().path().endsWith("/first-session.html"));
  QTest::mouseClick(home, Qt::LeftButton);
  EXPECT_TRUE(window->Page().path().endsWith("/index.html"));

  // The index: its tab puts the cursor in the filter; typed words and Enter open their page.
  auto* tabs = window->findChild<QTabWidget*>();
  auto* filter = window->findChild<QLineEdit*>();
  auto* index = window->findChild<QHelpIndexWidget*>();
  ASSERT_TRUE(tabs && filter && index);
  QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(1).center());
  ASSERT_EQ(tabs->currentIndex(), 1);
  EXPECT_EQ(QApplication::focusWidget(), filter);
  QTest::keyClicks(QApplication::focusWidget(), "help window");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_TRUE(window->Page().path().endsWith("/help-window.html")) << window->Page().toString().toStdString();
  // A double click on a word of the list.
  filter->setText("find dialog");
  QCoreApplication::processEvents();
  const QModelIndex word = index->currentIndex();
  ASSERT_TRUE(word.isValid());
  EXPECT_EQ(word.data().toString(), "find dialog");
  const QPoint at = index->visualRect(word).center();
  QTest::mouseClick(index->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(index->viewport(), Qt::LeftButton, {}, at);
  EXPECT_TRUE(window->Page().path().endsWith("/find-dialog.html")) << window->Page().toString().toStdString();
  EXPECT_EQ(NotAvailableMessages(), 0);

  // Escape closes the help, from the index's filter as from the page.
  for (const bool fromFilter : {true, false}) {
    SCOPED_TRACE(fromFilter ? "in the filter" : "on the page");
    ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_HELP));
    QPointer<THelpWindow> shown = THelpWindow::Current();
    ASSERT_NE(shown, nullptr);
    shown->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
    QWidget* at =
        fromFilter ? static_cast<QWidget*>(shown->findChild<QLineEdit*>()) : shown->findChild<QTextBrowser*>();
    if (fromFilter) shown->findChild<QTabWidget*>()->setCurrentIndex(1);
    at->setFocus();
    QTest::keyClick(at, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull() || !shown->isVisible());
  }
}

// The width of the contents and index beside the page.
int Divider(const THelpWindow* window) { return window->findChild<QSplitter*>()->sizes().value(0); }

// The width the contents and the page share.
int Room(const THelpWindow* window) {
  const QSplitter* splitter = window->findChild<QSplitter*>();
  return splitter->width() - splitter->handleWidth();
}

// Drags the divider between the tabs and the page `by` pixels, as the mouse does; the width it then stands at.
int DragDivider(THelpWindow* window, int by) {
  QSplitterHandle* handle = window->findChild<QSplitter*>()->handle(1);
  const QPoint from = handle->rect().center();
  const auto send = [handle](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QMouseEvent event(type, at, handle->mapToGlobal(at), Qt::LeftButton, held, {});
    QCoreApplication::sendEvent(handle, &event);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton);
  send(QEvent::MouseMove, from + QPoint(by, 0), Qt::LeftButton);
  send(QEvent::MouseButtonRelease, from + QPoint(by, 0), Qt::NoButton);
  return Divider(window);
}

// Closed and opened again the help comes back where and as large as it was left, its divider where it was
// dragged, always whole on the screen.
TEST_F(HelpTest, TheHelpWindowComesBackAsLeftAndStaysWholeOnTheScreen) {
  ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_HELP));
  THelpWindow* window = THelpWindow::Current();
  ASSERT_NE(window, nullptr);
  const QRect screen = window->screen()->availableGeometry();
  EXPECT_TRUE(screen.contains(window->frameGeometry())) << "on an 800x600 screen too";
  const QRect left(screen.left() + 30, screen.top() + 20, 500, 400);
  window->setGeometry(left);
  const int fresh = Divider(window);
  const int dragged = DragDivider(window, -90);
  EXPECT_LT(dragged, fresh - 60) << "dragged from " << fresh;
  window->close();
  QCoreApplication::processEvents();
  ShowHelp(store(), "find dialog");
  ASSERT_NE(THelpWindow::Current(), nullptr);
  EXPECT_EQ(THelpWindow::Current()->geometry(), left);
  EXPECT_EQ(Divider(THelpWindow::Current()), dragged);

  // Left larger than the screen, or half off it (as a window manager may place it over a dialog): whole again.
  THelpWindow::Current()->setGeometry(screen.right() - 100, screen.bottom() - 50, screen.width() + 300, 300);
  THelpWindow::Current()->close();
  QCoreApplication::processEvents();
  QDialog dialog(TheMainFrame);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  ShowHelp(store(), "find dialog");
  ASSERT_NE(THelpWindow::Current(), nullptr);
  EXPECT_TRUE(screen.contains(THelpWindow::Current()->frameGeometry()))
      << THelpWindow::Current()->frameGeometry().x() << "," << THelpWindow::Current()->frameGeometry().width();
  THelpWindow::Current()->close();
  dialog.close();

  struct Case {
    QRect Wanted, Kept;
  };
  const QRect area(0, 30, 800, 570);
  for (const Case& c : {Case{{10, 40, 500, 400}, {10, 40, 500, 400}}, Case{{600, 400, 500, 400}, {300, 200, 500, 400}},
                        Case{{-50, 0, 900, 700}, {0, 30, 800, 570}}, Case{{100, 100, 500, 900}, {100, 30, 500, 570}}}) {
    EXPECT_EQ(THelpWindow::KeptWhole(c.Wanted, area), c.Kept);
  }
}

// Asked again, the help comes back as the user left it: maximised stays maximised, a minimised one shows again.
TEST_F(HelpTest, HelpAskedAgainKeepsTheWindowMaximisedAndBringsAMinimisedOneBack) {
  ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_HELP));
  THelpWindow* window = THelpWindow::Current();
  ASSERT_NE(window, nullptr);
  window->showMaximized();
  QCoreApplication::processEvents();
  ASSERT_TRUE(window->isMaximized());
  ShowHelp(store(), "find dialog");
  EXPECT_EQ(THelpWindow::Current(), window);
  EXPECT_TRUE(window->isMaximized());
  EXPECT_TRUE(window->isVisible());

  window->showNormal();
  window->showMinimized();
  QCoreApplication::processEvents();
  ShowHelp(store(), "find dialog");
  EXPECT_FALSE(window->isMinimized());
  EXPECT_FALSE(window->isMaximized());
  EXPECT_TRUE(window->isVisible());
}

// The help's place, size and divider are kept with the lists' places: left open as the program ends, the help
// opens there in the next run; a program with no settings opens it at its own size. The divider is kept as a share
// of the window's width: left in a maximised window, it comes back in proportion in the window's own size, the page
// readable, never squeezed to what the maximised window's divider in pixels would leave of it.
TEST_F(HelpTest, TheHelpWindowsPlaceAndDividerComeBackInALaterRun) {
  ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_HELP));
  THelpWindow* window = THelpWindow::Current();
  ASSERT_NE(window, nullptr);
  const QRect screen = window->screen()->availableGeometry();
  EXPECT_TRUE(screen.contains(window->frameGeometry())) << "a fresh program's help, made to fit the screen";
  const QRect left(screen.left() + 50, screen.top() + 40, 600, 420);
  window->setGeometry(left);
  const int dragged = DragDivider(window, 40);
  ASSERT_GT(dragged, 0);
  const double share = double(dragged) / Room(window);
  messages.ScriptAnswers({MessageResult::Yes});
  ASSERT_TRUE(TheMainFrame->close());
  ASSERT_TRUE(!THelpWindow::Current() || !THelpWindow::Current()->isVisible()) << "closed with the program";
  app_.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  const auto restart = [this] {
    app_ = StartShownProgram(folder_, &messages);
    SetHelpFolder(CORVANE_PROGRAMS_DIR);
    store().HelpAvailable = 1;
    ShowHelp(store(), "find dialog");
  };
  restart();
  window = THelpWindow::Current();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->geometry(), left);
  EXPECT_EQ(Divider(window), dragged);
  // A list window's place in the same file is its own still.
  ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_ACTIVE_TRAINS));
  ASSERT_NE(TheDataWindows.ActiveTrains, nullptr);
  EXPECT_NE(TheDataWindows.ActiveTrains->geometry(), left);
  EXPECT_NEAR(store().GetColumnSize(21, 0), share * 1000, 1) << "kept as a share, within a list column's bounds";

  // Maximised, the divider dragged far to the right; the program ended so; the next run opens the help at the
  // size it had before it was maximised.
  window->showMaximized();
  QCoreApplication::processEvents();
  ASSERT_GT(window->width(), left.width());
  const int far = DragDivider(window, Room(window) * 3 / 4 - Divider(window));
  const double farShare = double(far) / Room(window);
  ASSERT_GT(farShare, 0.7);
  messages.ScriptAnswers({MessageResult::Yes});
  ASSERT_TRUE(TheMainFrame->close());
  app_.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  restart();
  window = THelpWindow::Current();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->geometry(), left);
  const int page = Room(window) - Divider(window);
  EXPECT_GE(page, std::min(360, Room(window) / 2)) << "the page readable";
  EXPECT_LE(Divider(window), int(farShare * Room(window)) + 1) << "no wider than its share";
  EXPECT_GE(Divider(window), Room(window) / 3) << "still far to the right";

  // Left at half of a wide window, it comes back at half of the narrower window the file then names.
  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ShowHelp(store(), "find dialog");
  window = THelpWindow::Current();
  ASSERT_NE(window, nullptr);
  const QRect wider(screen.left(), screen.top(), screen.width() - 20, left.height());
  window->setGeometry(wider);
  QCoreApplication::processEvents();
  const int set = DragDivider(window, Room(window) / 2 - Divider(window));
  const double setShare = double(set) / Room(window);
  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  store().UpdateWindowSize(18, WindowSize{left.x(), left.y(), left.x() + left.width(), left.y() + left.height()});
  ShowHelp(store(), "find dialog");
  window = THelpWindow::Current();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(window->geometry(), left);
  EXPECT_NEAR(Divider(window), setShare * Room(window), 2);
}

// Help files damaged past their contents page: the help opens, and a page that cannot be read says help is not
// available on the page itself, never a blank page with no word; the pages that can be read show as ever.
TEST_F(HelpTest, APageTheDamagedPagesFileCannotGiveSaysSoOnThePage) {
  ShortTempDir folder;
  ASSERT_TRUE(QFile::copy(CORVANE_PROGRAMS_DIR "/corvane3.qhc", folder.filePath("corvane3.qhc")));
  QFile pages(CORVANE_PROGRAMS_DIR "/corvane3.qch");
  ASSERT_TRUE(pages.open(QIODevice::ReadOnly));
  QByteArray bytes = pages.readAll();
  // Its middle half lost, in whole pages of the database; the contents page and the index lie outside it.
  const qsizetype page = 4096, from = bytes.size() / 4 / page * page, to = bytes.size() * 3 / 4 / page * page;
  bytes.replace(from, to - from, QByteArray(to - from, '\0'));
  QFile damaged(folder.filePath("corvane3.qch"));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write(bytes);
  damaged.close();
  SetHelpFolder(folder.path().toStdString());

  std::vector<std::string> unread;
  const std::map<std::string, Asked> keywords = ProgramKeywords(unread);
  int readable = 0, notReadable = 0;
  for (const auto& [keyword, asked] : keywords) {
    SCOPED_TRACE(keyword);
    ShowHelp(store(), keyword);
    THelpWindow* window = THelpWindow::Current();
    ASSERT_NE(window, nullptr);
    if (window->PageData(window->Page()).isEmpty()) {
      ++notReadable;
      EXPECT_EQ(window->PageTitle(), "Page Not Available");
      EXPECT_TRUE(window->PageText().contains(QString(res::kHelpNotAvailable).simplified()))
          << window->PageText().toStdString();
      EXPECT_TRUE(window->PageText().contains(window->Page().fileName()));
    } else {
      ++readable;
      EXPECT_NE(window->PageTitle(), "Page Not Available");
    }
  }
  EXPECT_GT(notReadable, 0) << "the damage reached no page";
  EXPECT_GT(readable, 0);
  EXPECT_EQ(NotAvailableMessages(), 0);
}

// A damaged or empty file of compressed pages beside a whole collection: help is not available, as for a
// damaged collection, never a window of blank pages.
TEST_F(HelpTest, ADamagedOrEmptyPagesFileSaysHelpIsNotAvailable) {
  for (const QByteArray& pages : {QByteArray(), QByteArray("not a help file at all\n", 23)}) {
    ShortTempDir folder;
    ASSERT_TRUE(QFile::copy(CORVANE_PROGRAMS_DIR "/corvane3.qhc", folder.filePath("corvane3.qhc")));
    QFile damaged(folder.filePath("corvane3.qch"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(pages);
    damaged.close();
    SetHelpFolder(folder.path().toStdString());
    messages.Calls.clear();
    ShowHelp(store(), "find dialog");
    ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_HELP));
    EXPECT_EQ(NotAvailableMessages(), 2) << pages.size();
    EXPECT_EQ(THelpWindow::Current(), nullptr);
  }
  // Repaired: the help opens again.
  SetHelpFolder(CORVANE_PROGRAMS_DIR);
  messages.Calls.clear();
  ShowHelp(store(), "find dialog");
  ASSERT_NE(THelpWindow::Current(), nullptr);
  EXPECT_EQ(NotAvailableMessages(), 0);
}

// At start the flag follows the files beside the program.
TEST(HelpFilesTest, TheProgramFindsTheHelpBesideIt) {
  EnsureQApplication();
  ShortTempDir folder;
  for (const char* file : {"corvane3.qhc", "corvane3.qch"})
    ASSERT_TRUE(QFile::copy(QString(CORVANE_PROGRAMS_DIR "/") + file, folder.filePath(file)));
  FakeMessageService messages;
  {
    auto app = StartShownProgram(folder, &messages);
    EXPECT_EQ(TheStore->HelpAvailable, 1);
    ShowHelp(*TheStore, "find dialog");
    ASSERT_NE(THelpWindow::Current(), nullptr);
    EXPECT_TRUE(THelpWindow::Current()->PageText().contains("Find"));
    delete THelpWindow::Current();
  }
  EXPECT_TRUE(messages.Calls.empty());
}

}  // namespace
