// A desktop of its own for a test: a virtual X display with a window manager on it, and what the X server
// says of its windows (read with the X tools, as a user would check them). Started before the
// QApplication, which then draws on it; stopped, display and all, when the test program ends.
#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

class XDesktop {
 public:
  // Finds the programs, starts the display on a free number and the window manager on it, and points
  // DISPLAY at it. Started() says whether all went well; Problem() says what went wrong.
  XDesktop();
  ~XDesktop();
  XDesktop(const XDesktop&) = delete;
  XDesktop& operator=(const XDesktop&) = delete;

  bool Started() const { return problem_.empty(); }
  const std::string& Problem() const { return problem_; }

  // The client windows, bottom to top, as the window manager stacks them.
  std::vector<unsigned long> Stacking() const;
  // The window a window manager keeps this one with (its WM_TRANSIENT_FOR), 0 for none.
  unsigned long TransientFor(unsigned long window) const;
  // "Normal", "Iconic", "Withdrawn", or "" while the window manager has not taken the window.
  std::string State(unsigned long window) const;
  // Whether the window and its frame are mapped (a restored window is Normal before its frame shows).
  bool Viewable(unsigned long window) const;
  // The actions the window manager allows on the window (_NET_WM_ACTION_MOVE ...).
  QStringList AllowedActions(unsigned long window) const;

  // A left click at a point of a window (relative to its top left corner), through the X server.
  void Click(unsigned long window, int x, int y) const;
  // Asks the window manager to minimise a window, and to activate (and restore) one.
  void Minimise(unsigned long window) const;
  void Activate(unsigned long window) const;

  // Runs a tool of the desktop and returns its output; "" when it fails.
  QString Tool(const QString& program, const QStringList& arguments) const;

 private:
  std::string problem_;
  std::string xprop_, xdotool_, xwininfo_;
  int displayPid_ = -1;
  int managerPid_ = -1;
};

// Polls `done`, processing the application's events in between, until it holds or the deadline passes.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds deadline = std::chrono::seconds(20));
