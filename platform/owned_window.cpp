#include "platform/owned_window.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QScreen>
#include <cstdlib>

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
// New windows stand this far apart, so that each one's title bar shows and can be grabbed.
constexpr int kFrame = 32;
constexpr int kMostSteps = 24;

// Whether another owned window of the program, shown or set aside, has its top left corner near `corner`:
// one placed there would hide its title bar.
bool CornerTaken(const QWidget* window, QPoint corner) {
  for (const QWidget* other : QApplication::topLevelWidgets()) {
    if (other == window || !IsOwnedWindow(other) || other->isMinimized()) continue;
    if (!other->isVisible() && !other->windowHandle()) continue;  // never shown
    const QPoint at = other->frameGeometry().topLeft();
    if (std::abs(at.x() - corner.x()) < kFrame && std::abs(at.y() - corner.y()) < kFrame) return true;
  }
  return false;
}

// The place `steps` down and right of the first, clear of the middle: at the area's top left corner, else
// below the middle when it fits there, else right of it, else above it, else below it.
QRect PlaceAtStep(QSize size, const QRect& keepClear, const QRect& middleArea, const QRect& room, int steps) {
  const int offset = steps * kFrame;
  QRect placed(keepClear.topLeft() + QPoint(offset, offset), size);
  if (!placed.intersects(middleArea)) return placed;
  QRect below = placed;
  below.moveTop(middleArea.bottom() + 1 + offset);
  QRect right = placed;
  right.moveLeft(middleArea.right() + 1 + offset);
  right.moveTop(keepClear.top() + offset);
  QRect above = placed;
  above.moveBottom(middleArea.top() - 1);
  above.moveLeft(keepClear.left() + offset);
  for (const QRect& place : {below, right, above})
    if (room.contains(place) && !place.intersects(middleArea)) return place;
  return below;
}

}  // namespace

void PlaceClearOfMiddle(QWidget* window, const QRect& keepClear) {
  if (!window || keepClear.isEmpty()) return;
  const QPoint middle = keepClear.center();
  const QRect middleArea(middle - QPoint(kMiddleGap, kMiddleGap), middle + QPoint(kMiddleGap, kMiddleGap));
  const QSize size = window->size() + QSize(0, kFrame);
  const QScreen* screen = QApplication::screenAt(middle);
  const QRect room = screen ? screen->availableGeometry() : QRect(keepClear.topLeft(), QSize(1 << 14, 1 << 14));
  // Each new window a step down and right of the last one there, while the screen has room for it.
  QRect placed = PlaceAtStep(size, keepClear, middleArea, room, 0);
  for (int steps = 0; steps < kMostSteps; ++steps) {
    const QRect place = PlaceAtStep(size, keepClear, middleArea, room, steps);
    if (steps > 0 && !room.contains(place.topLeft() + QPoint(kFrame, kFrame))) break;
    if (!CornerTaken(window, place.topLeft())) {
      placed = place;
      break;
    }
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
