#include "platform/shell_open.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QTimer>
#include <QUrl>

std::string DesktopViewerFor(const std::string& path) {
  const QString type = QMimeDatabase().mimeTypeForFile(QString::fromStdString(path)).name();
  QProcess query;
  query.start("xdg-mime", {"query", "default", type});
  // Without the desktop's tools nothing can be opened by type; the query itself answers at once.
  if (!query.waitForStarted() || !query.waitForFinished(8000) || query.exitStatus() != QProcess::NormalExit ||
      query.exitCode() != 0) {
    return {};
  }
  return QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed().toStdString();
}

namespace {

// The desktop's opener hands the document to the viewer it names and ends with an error code when that viewer
// cannot be started or fails at once. Outside a desktop session it runs the viewer in the foreground and ends only
// when the viewer is closed, with the viewer's own code: so it is watched for its first moments only (the watch, a
// timer of its own), and an end after them is no failure to open. Its output goes nowhere, so that a viewer
// writing to it lives on when the program has ended.
ShellOpenResult OpenWithViewer(const QString& path, const std::function<void(int)>& failedLater) {
  // Held by the application while watched, so that a test can find the watch and end it.
  auto* opener = new QProcess(QCoreApplication::instance());
  opener->setObjectName(kDesktopOpenerName);
  opener->setStandardInputFile(QProcess::nullDevice());
  opener->setStandardOutputFile(QProcess::nullDevice());
  opener->setStandardErrorFile(QProcess::nullDevice());
  auto* watch = new QTimer(opener);
  watch->setSingleShot(true);
  const QMetaObject::Connection told = QObject::connect(opener, &QProcess::finished, opener,
                                                        [opener, failedLater](int code, QProcess::ExitStatus status) {
                                                          opener->deleteLater();
                                                          if (status == QProcess::NormalExit && code == 0) return;
                                                          if (failedLater)
                                                            failedLater(status == QProcess::NormalExit ? code : 0);
                                                        });
  // Past the watch the opener is left to itself: its end is not told, and the program's end neither waits for it
  // nor stops it.
  QObject::connect(watch, &QTimer::timeout, opener, [opener, told] {
    QObject::disconnect(told);
    QObject::connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
    opener->setParent(nullptr);
  });
  opener->start("xdg-open", {path});
  if (!opener->waitForStarted()) {
    delete opener;
    return ShellOpenResult::Failed;
  }
  watch->start(kOpenerWatchMs);
  return ShellOpenResult::Opened;
}

}  // namespace

ShellOpenResult ShellOpen(const std::string& pathOrUrl, ShellViewer viewer,
                          const std::function<void(int)>& failedLater) {
  const QString text = QString::fromStdString(pathOrUrl);
  const QUrl given(text);
  QUrl url;
  if (given.isValid() && given.scheme().size() > 1) {
    url = given;
  } else {
    const QFileInfo file(text);
    if (!file.exists()) return ShellOpenResult::FileNotFound;
    if (viewer == ShellViewer::OfItsType) {
      if (DesktopViewerFor(file.absoluteFilePath().toStdString()).empty()) return ShellOpenResult::NoApplication;
      return OpenWithViewer(file.absoluteFilePath(), failedLater);
    }
    url = QUrl::fromLocalFile(file.absoluteFilePath());
  }
  if (QDesktopServices::openUrl(url)) return ShellOpenResult::Opened;
  // A platform without the desktop's services (no display server of its own): its opener straight away.
  if (QProcess::startDetached("xdg-open", {url.isLocalFile() ? url.toLocalFile() : url.toString()})) {
    return ShellOpenResult::Opened;
  }
  return ShellOpenResult::NoApplication;
}
