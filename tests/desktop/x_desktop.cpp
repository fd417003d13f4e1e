/*
 * Runs a private X desktop for tests. The constructor finds Xvfb, openbox and the xprop, xwininfo
 * and xdotool tools, and forks Xvfb with -displayfd so that the server reports a free display
 * number over a pipe. It then exports DISPLAY, forks openbox, and polls xprop until the root
 * window carries _NET_SUPPORTING_WM_CHECK. Any failure ends construction early and leaves its
 * reason in problem_, so Started() should be checked before the other calls are trusted. The
 * queries and actions all go through Tool(), and the helpers here parse its text output into
 * window ids or names.
 */
#include "tests/desktop/x_desktop.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

// The program's full path, from PATH and the usual folders; "" when it is not installed.
std::string FindProgram(const std::string& name) {
  // The fixed folders are appended after PATH, so they are searched last and still work when PATH
  // is unset. Empty entries, which come from a leading or doubled colon, are skipped below.
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  path += ":/usr/bin:/usr/local/bin:/bin";
  std::stringstream folders(path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (folder.empty()) continue;
    const std::filesystem::path candidate = std::filesystem::path(folder) / name;
    // Only executable files count, and the first folder in order wins: with PATH=/opt/x:/usr/bin
    // and both folders holding Xvfb, /opt/x/Xvfb is returned.
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

// Starts a program with its output thrown away, to end with this process; `keepOpen` is left open in it.
int Spawn(const std::vector<std::string>& arguments, int keepOpen = -1) {
  // Any nonzero result goes straight back to the caller. Everything after this line runs only in
  // the child.
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // The child gets SIGTERM when its parent dies, and it gets a process group of its own.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  setpgid(0, 0);
  // Descriptors 3 to 255 are closed, so the child inherits none of the test's files or pipes
  // except keepOpen.
  for (int fd = 3; fd < 256; ++fd)
    if (fd != keepOpen) close(fd);
  if (FILE* null = std::fopen("/dev/null", "w")) {
    dup2(fileno(null), 1);
    dup2(fileno(null), 2);
  }
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // execv takes argv[0] as a path, so arguments must begin with a full path such as FindProgram
  // returns. Exit status 127 reports that the program could not run.
  execv(argv[0], argv.data());
  _exit(127);
}

void Stop(int pid) {
  // Pids of 0 or below are the -1 defaults of helpers never started, and kill with them would
  // signal whole groups of processes.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  // Waiting reaps the child, so no zombie is left behind.
  waitpid(pid, nullptr, 0);
}

std::vector<unsigned long> WindowIds(const QString& text) {
  std::vector<unsigned long> ids;
  // Only text after the first '#' is scanned, so hex in the property name or type is ignored. For
  // example, "X(WINDOW): window id # 0x1a, 0x2b" yields {26, 43}. No '#' gives an empty list, and
  // this includes the empty text of a failed Tool call.
  const qsizetype hash = text.indexOf('#');
  if (hash < 0) return ids;
  static const QRegularExpression hex("0x[0-9a-fA-F]+");
  for (const QRegularExpressionMatch& m : hex.globalMatch(text.mid(hash)))
    ids.push_back(m.captured().toULong(nullptr, 16));
  return ids;
}

// Formats an id as the X tools take it: 4194305 becomes "0x400001".
QString Hex(unsigned long window) { return "0x" + QString::number(window, 16); }

}  // namespace

XDesktop::XDesktop() {
  const std::string display = FindProgram("Xvfb"), manager = FindProgram("openbox");
  xprop_ = FindProgram("xprop");
  xdotool_ = FindProgram("xdotool");
  xwininfo_ = FindProgram("xwininfo");
  for (const auto& [name, path] : {std::pair{"Xvfb", display},
                                   {"openbox", manager},
                                   {"xprop", xprop_},
                                   {"xwininfo", xwininfo_},
                                   {"xdotool", xdotool_}}) {
    // Every missing program goes into one list, such as "Xvfb, xdotool", so a single message names
    // all of them.
    if (path.empty()) problem_ += std::string(problem_.empty() ? "" : ", ") + name;
  }
  if (!problem_.empty()) {
    problem_ = "not installed: " + problem_ + " (scripts/install-deps.sh installs them)";
    return;
  }
  // The display picks a free number and writes it down the pipe.
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) {
    problem_ = "no pipe for the display number";
    return;
  }
  // A screen of the size the test is run for (CORVANE_DESKTOP_SCREEN, as 800x600), else a large one.
  const char* asked = std::getenv("CORVANE_DESKTOP_SCREEN");
  // Depth 24 is appended to the size, so a value of 800x600 yields "800x600x24".
  const std::string screen = std::string(asked && *asked ? asked : "2400x1400") + "x24";
  // The write end's number goes on the command line and stays open in the child for -displayfd.
  displayPid_ = Spawn(
      {display, "-displayfd", std::to_string(pipeEnds[1]), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"},
      pipeEnds[1]);
  // The parent's copy of the write end is closed so that, if Xvfb exits, the read below sees end
  // of file and the loop breaks instead of waiting out the deadline.
  close(pipeEnds[1]);
  std::string number;
  pollfd wait{pipeEnds[0], POLLIN, 0};
  // This one 30-second deadline covers both the display number and, further down, the window
  // manager's start.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    // poll wakes at least once a second, so the deadline is checked even while nothing arrives.
    if (poll(&wait, 1, 1000) <= 0) continue;
    char c;
    if (read(pipeEnds[0], &c, 1) != 1) break;
    number += c;
  }
  close(pipeEnds[0]);
  if (number.find('\n') == std::string::npos) {
    problem_ = "the virtual display did not start";
    return;
  }
  // Drops the newline, so "5\n" becomes DISPLAY=:5. Openbox and every later Tool call inherit this
  // value.
  number.pop_back();
  setenv("DISPLAY", (":" + number).c_str(), 1);
  managerPid_ = Spawn({manager, "--sm-disable"});
  // The window manager is up once it has marked the root window as managed.
  const auto managed = [&] {
    // Output without "window id", including the empty text of a failed run, means the manager has
    // not started yet.
    return Tool(QString::fromStdString(xprop_), {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
  };
  while (!managed()) {
    if (std::chrono::steady_clock::now() > deadline) {
      problem_ = "the window manager did not start";
      return;
    }
    QThread::msleep(20);
  }
}

XDesktop::~XDesktop() {
  // The manager is stopped first, while its display still exists.
  Stop(managerPid_);
  Stop(displayPid_);
}

QString XDesktop::Tool(const QString& program, const QStringList& arguments) const {
  QString command = program;
  // Each argument is wrapped in single quotes for the shell that popen starts, and stderr is
  // discarded so that only standard output is read.
  for (const QString& argument : arguments) command += " '" + argument + "'";
  command += " 2>/dev/null";
  FILE* out = popen(command.toLocal8Bit().constData(), "r");
  if (!out) return {};
  QByteArray text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, static_cast<qsizetype>(n));
  // A nonzero exit status throws away whatever the tool printed. Every failure therefore reaches
  // callers as "", which their parsers treat as no data.
  return pclose(out) == 0 ? QString::fromLocal8Bit(text) : QString();
}

std::vector<unsigned long> XDesktop::Stacking() const {
  return WindowIds(Tool(QString::fromStdString(xprop_), {"-root", "_NET_CLIENT_LIST_STACKING"}));
}

unsigned long XDesktop::TransientFor(unsigned long window) const {
  const std::vector<unsigned long> ids =
      WindowIds(Tool(QString::fromStdString(xprop_), {"-id", Hex(window), "WM_TRANSIENT_FOR"}));
  // The first id after '#' is the owner window. An absent property gives 0.
  return ids.empty() ? 0 : ids.front();
}

std::string XDesktop::State(unsigned long window) const {
  const QString text = Tool(QString::fromStdString(xprop_), {"-id", Hex(window), "WM_STATE"});
  // Captures the word after "window state: ", such as "Iconic". When WM_STATE is absent there is
  // no match, and "" is returned.
  static const QRegularExpression state("window state: (\\w+)");
  const QRegularExpressionMatch m = state.match(text);
  return m.hasMatch() ? m.captured(1).toStdString() : std::string();
}

bool XDesktop::Viewable(unsigned long window) const {
  // An empty output from a failed run counts as not viewable.
  return Tool(QString::fromStdString(xwininfo_), {"-id", Hex(window)}).contains("Map State: IsViewable");
}

QStringList XDesktop::AllowedActions(unsigned long window) const {
  const QString text = Tool(QString::fromStdString(xprop_), {"-id", Hex(window), "_NET_WM_ALLOWED_ACTIONS"});
  const qsizetype equals = text.indexOf('=');
  if (equals < 0) return {};
  // Everything after the first '=' is a comma-separated list. Pieces are trimmed and empty ones
  // dropped, so " = A, B\n" gives {"A", "B"}. No '=' means the property is unset.
  QStringList actions = text.mid(equals + 1).split(',', Qt::SkipEmptyParts);
  for (QString& action : actions) action = action.trimmed();
  return actions;
}

void XDesktop::Click(unsigned long window, int x, int y) const {
  // The pointer moves to x,y relative to the window, then button 1 is clicked there. The outcome
  // is not checked, here or in the two calls below.
  Tool(QString::fromStdString(xdotool_),
       {"mousemove", "--window", Hex(window), QString::number(x), QString::number(y), "click", "1"});
}

void XDesktop::Minimise(unsigned long window) const {
  Tool(QString::fromStdString(xdotool_), {"windowminimize", Hex(window)});
}

void XDesktop::Activate(unsigned long window) const {
  Tool(QString::fromStdString(xdotool_), {"windowactivate", Hex(window)});
}

// Events are processed before each check so that Qt can react to changes on the X server. done()
// is always evaluated at least once, even with a zero deadline.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    QCoreApplication::processEvents();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    QThread::msleep(10);  // the poll's pace, not a wait for the event
  }
}
