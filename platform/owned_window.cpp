#include "platform/owned_window.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

bool IsOwnedWindow(const QWidget* widget) {
  return widget && widget->isWindow() && (widget->windowFlags() & kOwnedWindowFlags) == kOwnedWindowFlags &&
         !qobject_cast<const QDialog*>(widget);
}

void SetAsideOwnedWindow(QWidget* window) {
  if (!window) return;
  // A position set by the program is one the window manager keeps when the window maps again; one the user
  // dragged to is not, unless it is set so.
  if (window->isVisible() && !window->isMinimized() && !window->isMaximized()) window->move(window->pos());
  window->hide();
}

bool SetAsideOwnedWindowsOver(const QRect& area) {
  bool any = false;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (!IsOwnedWindow(widget) || !widget->isVisible() || widget->isMinimized()) continue;
    if (!widget->frameGeometry().intersects(area)) continue;
    SetAsideOwnedWindow(widget);
    any = true;
  }
  return any;
}

namespace {

// Between the middle and a window, room for the pointer and the found device.
constexpr int kMiddleGap = 24;
// The frame the window manager adds is not known before the window shows: a title bar's worth is allowed.
// New windows stand this far apart, each a title bar lower than the last, so that every title can be read.
constexpr int kFrame = 32;
constexpr int kMostSteps = 40;
// A column of new windows stands this far right of the one before, when the screen is too low for more.
constexpr int kColumnStep = 160;

// The title bar of another owned window of the program, shown or set aside: a new window must not lie over it.
QRect TitleBar(const QWidget* other) {
  const QRect frame = other->frameGeometry();
  const int title = other->geometry().top() - frame.top();
  return QRect(frame.topLeft(), QSize(frame.width(), title > 0 ? title : kFrame));
}

// The other owned windows a new one must keep clear of: shown, or set aside and to be shown again.
std::vector<const QWidget*> Others(const QWidget* window) {
  std::vector<const QWidget*> others;
  for (const QWidget* other : QApplication::topLevelWidgets()) {
    if (other == window || !IsOwnedWindow(other) || other->isMinimized()) continue;
    if (!other->isVisible() && !other->windowHandle()) continue;  // never shown
    others.push_back(other);
  }
  return others;
}

// Whether `place` sits on no other window's corner and, with `titles`, leaves every other's title bar readable.
bool ClearOfOthers(const std::vector<const QWidget*>& others, const QRect& place, bool titles, int step) {
  for (const QWidget* other : others) {
    if (titles && place.intersects(TitleBar(other))) return false;
    const QPoint at = other->frameGeometry().topLeft();
    if (std::abs(at.x() - place.x()) < step && std::abs(at.y() - place.y()) < step) return false;
  }
  return true;
}

// The places a new window may take, in the order tried: down from the area's top left corner a step at a
// time, and right by as much while the screen is wide enough, then the same a column further right; at each
// step also right of the middle, where a window too large for the corner keeps the middle clear.
std::vector<QRect> Places(QSize size, const QRect& keepClear, const QRect& middleArea, const QRect& room, int step) {
  std::vector<QRect> places;
  const int rightmost = room.right() + 1 - size.width();
  for (int column = 0; column == 0 || keepClear.left() + column * kColumnStep <= rightmost; ++column) {
    for (int steps = 0; steps < kMostSteps; ++steps) {
      const int down = room.top() + steps * step;
      if (down + size.height() - 1 > room.bottom()) break;
      const int across = keepClear.left() + column * kColumnStep + steps * step;
      places.emplace_back(QPoint(std::max(room.left(), std::min(across, rightmost)), down), size);
      const QRect right(QPoint(middleArea.right() + 1 + steps * step, down), size);
      if (room.contains(right)) places.push_back(right);
    }
  }
  return places;
}

}  // namespace

void PlaceClearOfMiddle(QWidget* window, const QRect& keepClear) {
  if (!window || keepClear.isEmpty()) return;
  const QPoint middle = keepClear.center();
  const QRect middleArea(middle - QPoint(kMiddleGap, kMiddleGap), middle + QPoint(kMiddleGap, kMiddleGap));
  const QScreen* screen = QApplication::screenAt(middle);
  // The room is the screen below the owner's menu and bars: a window over them would hide them, as owned
  // windows stay above their owner.
  QRect room = screen ? screen->availableGeometry() : QRect(keepClear.topLeft(), QSize(1 << 14, 1 << 14));
  room.setTop(std::max(room.top(), keepClear.top()));
  // A window larger than that room is made to fit it, its title bar and frame included.
  const QSize fits(std::min(window->width(), room.width() - 2 * kFrame),
                   std::min(window->height(), room.height() - 2 * kFrame));
  if (fits != window->size()) window->resize(fits.expandedTo(window->minimumSize()));
  const QSize size = window->size() + QSize(0, kFrame);
  // A step is a title bar and a little, so that each window's title shows above the next one down: the
  // title bar the window manager gave the others, else a title bar's worth.
  const std::vector<const QWidget*> others = Others(window);
  int title = 0;
  for (const QWidget* other : others) title = std::max(title, other->geometry().top() - other->frameGeometry().top());
  const int step = title > 0 && title < kFrame ? title + 4 : kFrame;
  const std::vector<QRect> places = Places(size, keepClear, middleArea, room, step);
  // Above the middle or right of it, clear of the others' title bars, where the screen has room for it
  // (a window below the middle would stand in the way of the next ones' steps down); else clear of their
  // title bars; else at least off their corners.
  const auto besideMiddle = [&](const QRect& place) {
    return place.bottom() < middleArea.top() || place.left() > middleArea.right();
  };
  QRect placed(QPoint(keepClear.left(), room.top()), size);
  bool found = false;
  for (const auto& [middleToo, titles] : {std::pair{true, true}, {false, true}, {false, false}}) {
    for (const QRect& place : places) {
      if ((middleToo && !besideMiddle(place)) || !ClearOfOthers(others, place, titles, step)) continue;
      placed = place;
      found = true;
      break;
    }
    if (found) break;
  }
  window->move(placed.topLeft());
}

void PlaceNewOwnedWindow(QWidget* window) {
  QWidget* owner = window && window->parentWidget() ? window->parentWidget()->window() : nullptr;
  if (!owner) return;
  const auto* frame = qobject_cast<const QMainWindow*>(owner);
  const QWidget* area = frame && frame->centralWidget() ? frame->centralWidget() : owner;
  PlaceClearOfMiddle(window, QRect(area->mapToGlobal(QPoint(0, 0)), area->size()));
}
