#include "platform/owned_window.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QScreen>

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

void PlaceClearOfMiddle(QWidget* window, const QRect& keepClear) {
  if (!window || keepClear.isEmpty()) return;
  constexpr int kGap = 24;  // between the middle and the window, room for the pointer and the found device
  const QPoint middle = keepClear.center();
  const QRect middleArea(middle - QPoint(kGap, kGap), middle + QPoint(kGap, kGap));
  // The frame the window manager adds is not known before the window shows: a title bar's worth is allowed.
  constexpr int kFrame = 32;
  QRect placed(keepClear.topLeft(), window->size() + QSize(0, kFrame));
  const QScreen* screen = QApplication::screenAt(middle);
  const QRect room = screen ? screen->availableGeometry() : QRect(keepClear.topLeft(), QSize(1 << 14, 1 << 14));
  if (placed.intersects(middleArea)) {
    // Below the middle when it fits there, else right of it, else above it.
    QRect below = placed;
    below.moveTop(middleArea.bottom() + 1);
    QRect right = placed;
    right.moveLeft(middleArea.right() + 1);
    QRect above = placed;
    above.moveBottom(middleArea.top() - 1);
    if (room.contains(below)) {
      placed = below;
    } else if (room.contains(right)) {
      placed = right;
    } else if (room.contains(above)) {
      placed = above;
    } else {
      placed = below;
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
