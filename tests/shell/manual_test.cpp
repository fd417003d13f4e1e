// The manual the build prints from the help pages, and Help > Open Manual handing it to the desktop: opened by
// the program the desktop names for PDF files, or the message for a missing file or a missing viewer.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <memory>
#include <string>

#include "platform/shell_open.h"
#include "resources/main_menu.h"
#include "resources/resource_ids.h"
#include "resources/strings.h"
#include "shell/corvane3_app.h"
#include "shell/corvane3_dec.h"
#include "shell/globals.h"
#include "tests/shell/gui_app.h"
#include "tests/support/fake_services.h"
#include "tests/support/short_temp_dir.h"

namespace {

// Spaces folded and the menu's "&" marks and accelerator hints left out, as a reader sees the text.
QString Plain(QString text) {
  text.remove('&');
  text.remove(QRegularExpression(" alt-[a-z]$"));
  return text.simplified();
}

TEST(ManualTest, TheBuiltManualIsAPdfThatNamesEveryMainMenuItem) {
  ASSERT_TRUE(QFile::exists(CORVANE_MANUAL));
  QProcess text;
  text.start("pdftotext", {"-layout", CORVANE_MANUAL, "-"});
  ASSERT_TRUE(text.waitForFinished(60000));
  ASSERT_EQ(text.exitCode(), 0) << text.readAllStandardError().toStdString();
  const QString manual = QString::fromUtf8(text.readAllStandardOutput()).simplified();
  EXPECT_TRUE(manual.contains("Corvane 3 Manual"));
  EXPECT_TRUE(manual.contains("Contents"));
  QProcess info;
  info.start("pdfinfo", {CORVANE_MANUAL});
  ASSERT_TRUE(info.waitForFinished(60000));
  const QString facts = QString::fromUtf8(info.readAllStandardOutput());
  const QRegularExpressionMatch pages = QRegularExpression(R"(Pages:\s+(\d+))").match(facts);
  ASSERT_TRUE(pages.hasMatch()) << facts.toStdString();
  EXPECT_GT(pages.captured(1).toInt(), 10);
  // The last sheet carries its number of the whole.
  EXPECT_TRUE(manual.contains(QString("Page %1 of %1").arg(pages.captured(1))));
  for (const res::MenuEntry& entry : res::kMainMenu) {
    EXPECT_TRUE(manual.contains(Plain(entry.Text))) << entry.Text;
    for (const res::MenuItem& item : entry.Items) {
      if (item.Text) {
        EXPECT_TRUE(manual.contains(Plain(item.Text))) << item.Text;
      }
    }
  }
}

// Open Manual through the real desktop opener, in a desktop of the test's own: its own settings and programs.
class OpenManualTest : public ::testing::Test {
 protected:
  OpenManualTest() {
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS",
                             "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "BROWSER", "DISPLAY"}) {
      saved_.emplace_back(name, qgetenv(name));
    }
    // The desktop's opener hands files to programs only where a display is named; none is reached here.
    qputenv("DISPLAY", ":97");
    qputenv("XDG_CONFIG_HOME", desktop_.filePath("config").toLocal8Bit());
    qputenv("XDG_CONFIG_DIRS", desktop_.filePath("config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", desktop_.filePath("data").toLocal8Bit());
    qputenv("XDG_DATA_DIRS", desktop_.filePath("data").toLocal8Bit());
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "BROWSER"}) qunsetenv(name);
    QDir().mkpath(desktop_.filePath("config"));
    QDir().mkpath(desktop_.filePath("data/applications"));
    // The system's file types stay known; only its programs are left out.
    QFile::link("/usr/share/mime", desktop_.filePath("data/mime"));
    app_ = StartShownProgram(folder_, &messages);
  }
  ~OpenManualTest() override {
    app_.reset();
    for (const auto& [name, value] : saved_) {
      if (value.isNull()) {
        qunsetenv(name);
      } else {
        qputenv(name, value);
      }
    }
  }

  // A PDF viewer the desktop names for PDF files: it notes the file it was given, and ends with `body` (by default
  // it has opened the file).
  void InstallViewer(const QString& body = "exit 0") {
    const QString viewer = desktop_.filePath("viewer.sh");
    QFile script(viewer);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QString("#!/bin/sh\nprintf '%s' \"$1\" > \"%1.part\" && mv \"%1.part\" \"%1\"\n%2\n")
                     .arg(Opened(), body)
                     .toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile entry(desktop_.filePath("data/applications/test-viewer.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write(QString("[Desktop Entry]\nType=Application\nName=Test Viewer\nMimeType=application/pdf;\nExec=%1 %f\n")
                    .arg(viewer)
                    .toUtf8());
    entry.close();
    QFile defaults(desktop_.filePath("config/mimeapps.list"));
    ASSERT_TRUE(defaults.open(QIODevice::WriteOnly));
    defaults.write("[Default Applications]\napplication/pdf=test-viewer.desktop\n");
  }
  void PutManual() { ASSERT_TRUE(QFile::copy(CORVANE_MANUAL, folder_.filePath(res::kManualFile))); }
  QString Opened() const { return desktop_.filePath("opened.txt"); }
  // The desktop opener Open Manual has just started, while it is watched, and its watch.
  static QProcess* WatchedOpener() {
    return qApp->findChild<QProcess*>(kDesktopOpenerName, Qt::FindDirectChildrenOnly);
  }
  static QTimer* Watch(QProcess* opener) { return opener ? opener->findChild<QTimer*>() : nullptr; }
  // Waits for the viewer to note the file it was given.
  bool ViewerStarted() const {
    QDeadlineTimer deadline(60000);
    while (!QFile::exists(Opened()) && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      QThread::yieldCurrentThread();
    }
    return QFile::exists(Opened());
  }

  ShortTempDir desktop_;
  ShortTempDir folder_;
  FakeMessageService messages;
  std::unique_ptr<TCorvane3App> app_;
  std::vector<std::pair<const char*, QByteArray>> saved_;
};

TEST_F(OpenManualTest, TheDesktopsPdfViewerOpensTheManual) {
  PutManual();
  InstallViewer();
  ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_OPEN_MANUAL));
  EXPECT_TRUE(messages.Calls.empty()) << messages.Calls[0].Text;
  // The viewer starts on its own: waited for until it has noted the file, which it does once.
  QDeadlineTimer deadline(60000);
  while (!QFile::exists(Opened()) && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::yieldCurrentThread();
  }
  QFile opened(Opened());
  ASSERT_TRUE(opened.open(QIODevice::ReadOnly)) << "the viewer was not started";
  EXPECT_EQ(QString::fromLocal8Bit(opened.readAll()), folder_.filePath(res::kManualFile));
}

TEST_F(OpenManualTest, NoPdfViewerOrNoManualIsReported) {
  struct Case {
    bool Manual;
    bool Viewer;
    const char* Message;
  };
  const Case cases[] = {
      {true, false, res::kNoPdfProgram},
      {false, true, res::kManualNotFound},
  };
  for (const Case& c : cases) {
    QFile::remove(folder_.filePath(res::kManualFile));
    if (c.Manual) PutManual();
    if (c.Viewer) InstallViewer();
    messages.Calls.clear();
    ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_OPEN_MANUAL));
    ASSERT_EQ(messages.Calls.size(), 1u);
    EXPECT_EQ(messages.Calls[0].Text, c.Message);
    EXPECT_EQ(messages.Calls[0].Icon, MessageIcon::Error);
    EXPECT_FALSE(QFile::exists(Opened()));
  }
}

// The desktop names a PDF viewer, but it cannot open the manual: the viewer ends with an error, or its program is
// gone. That is told as the manual not opened, with the opener's code, never as no PDF program nor as nothing.
TEST_F(OpenManualTest, AViewerThatCannotOpenTheManualIsReported) {
  PutManual();
  for (const bool gone : {false, true}) {
    SCOPED_TRACE(gone ? "the viewer's program is gone" : "the viewer fails");
    InstallViewer("exit 1");
    if (gone) QFile::remove(desktop_.filePath("viewer.sh"));
    messages.Calls.clear();
    ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_OPEN_MANUAL));
    // The opener runs on its own and is not waited for: its answer comes when it ends, within its watch (held
    // here, so that a busy machine cannot make the opener's first moments outlast it).
    QTimer* watch = Watch(WatchedOpener());
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(watch->interval(), kOpenerWatchMs);
    watch->stop();
    QDeadlineTimer deadline(60000);
    while (messages.Calls.empty() && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      QThread::yieldCurrentThread();
    }
    ASSERT_EQ(messages.Calls.size(), 1u);
    EXPECT_TRUE(QRegularExpression("^Could not open manual, value = [1-9][0-9]*\\.$")
                    .match(QString::fromStdString(messages.Calls[0].Text))
                    .hasMatch())
        << messages.Calls[0].Text;
    EXPECT_EQ(messages.Calls[0].Icon, MessageIcon::Error);
    EXPECT_EQ(QFile::exists(Opened()), !gone) << "the viewer was started";
    QFile::remove(Opened());
  }
}

// Outside a desktop session the opener runs the viewer in the foreground and ends with the viewer's own code when
// it is closed: a viewer that showed the manual past the opener's watch and then ends with an error was no failure
// to open, and nothing is told (it used to pop up "Could not open manual" over whatever the user had open).
TEST_F(OpenManualTest, AViewerClosedAfterTheWatchIsNoFailure) {
  PutManual();
  const QString release = desktop_.filePath("release");
  InstallViewer(QString("while [ ! -e '%1' ]; do sleep 0.05; done\nexit 1").arg(release));
  ASSERT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_OPEN_MANUAL));
  QPointer<QProcess> opener = WatchedOpener();
  QTimer* watch = Watch(opener);
  ASSERT_NE(watch, nullptr);
  watch->stop();
  ASSERT_TRUE(ViewerStarted()) << "the viewer was not started";
  // The watch ends while the viewer shows the manual; the viewer is closed later, failing.
  watch->start(0);
  QDeadlineTimer deadline(60000);
  while (opener && opener->parent() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_TRUE(opener && !opener->parent()) << "the watch ended";
  QFile(release).open(QIODevice::WriteOnly);
  while (opener && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::yieldCurrentThread();
  }
  ASSERT_TRUE(opener.isNull()) << "the opener ended";
  QCoreApplication::processEvents();
  EXPECT_TRUE(messages.Calls.empty()) << messages.Calls[0].Text;
}

}  // namespace
