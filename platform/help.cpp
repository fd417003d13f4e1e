#include "platform/help.h"

#include <QApplication>
#include <QFileInfo>

#include "platform/help_window.h"
#include "resources/strings.h"

namespace {

std::string helpFolder;

QString InHelpFolder(const std::string& file) {
  const QString name = QString::fromStdString(file);
  if (QFileInfo(name).isAbsolute()) return name;
  return QString::fromStdString(HelpFolder()) + name;
}

}  // namespace

void SetHelpFolder(const std::string& folder) {
  helpFolder = folder;
  if (!helpFolder.empty() && helpFolder.back() != '/') helpFolder += '/';
}

std::string HelpFolder() {
  if (!helpFolder.empty()) return helpFolder;
  return QCoreApplication::applicationDirPath().toStdString() + "/";
}

bool HelpFilesPresent() {
  return QFileInfo::exists(InHelpFolder(res::kHelpFile)) && QFileInfo::exists(InHelpFolder(res::kHelpPages));
}

bool OpenHelp(const std::string& helpFile, const std::string& keyword) {
  THelpWindow* window = THelpWindow::Open(InHelpFolder(helpFile));
  if (!window) return false;
  window->ShowKeyword(QString::fromStdString(keyword));
  // Asked from a modal dialog, the help is kept with that dialog: above it, the dialog waiting until the help is
  // closed, and taking the mouse and keys that the dialog holds back from every other window. Asked from
  // elsewhere it is a window of its own again.
  QWidget* modal = QApplication::activeModalWidget();
  window->KeepWith(modal && modal != window ? modal : nullptr);
  // Brought back from the task bar as the user left it: maximised stays maximised.
  window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->activateWindow();
  return true;
}

void CloseHelp() {
  if (THelpWindow* window = THelpWindow::Current()) window->close();
}

bool OpenProgramHelp(bool helpAvailable, const std::string& keyword) {
  return helpAvailable && OpenHelp(res::kHelpFile, keyword);
}
