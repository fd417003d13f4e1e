#include "platform/shell_open.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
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

ShellOpenResult ShellOpen(const std::string& pathOrUrl, ShellViewer viewer) {
  const QString text = QString::fromStdString(pathOrUrl);
  const QUrl given(text);
  QUrl url;
  if (given.isValid() && given.scheme().size() > 1) {
    url = given;
  } else {
    const QFileInfo file(text);
    if (!file.exists()) return ShellOpenResult::FileNotFound;
    if (viewer == ShellViewer::OfItsType && DesktopViewerFor(file.absoluteFilePath().toStdString()).empty()) {
      return ShellOpenResult::NoApplication;
    }
    url = QUrl::fromLocalFile(file.absoluteFilePath());
  }
  if (QDesktopServices::openUrl(url)) return ShellOpenResult::Opened;
  // A platform without the desktop's services (no display server of its own): its opener straight away.
  if (QProcess::startDetached("xdg-open", {url.isLocalFile() ? url.toLocalFile() : url.toString()})) {
    return ShellOpenResult::Opened;
  }
  return viewer == ShellViewer::OfItsType ? ShellOpenResult::Failed : ShellOpenResult::NoApplication;
}
