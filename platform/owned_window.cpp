#include "platform/owned_window.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMargins>
#include <QScreen>
#include <QVariant>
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
  // Once hidden, the window system no longer tells the frame from the window: the place is kept as it stood.
  if (window->isVisible()) {
    window->setProperty("asidePlace", window->geometry());
    window->setProperty("asideAt", window->pos());
    window->setProperty("asideFrame", window->frameGeometry().size());
  }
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
// A side of a frame, at the most, where the window manager's frame is not known.
constexpr int kBorder = 8;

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

// Every place a step apart in `room` that holds a window of `size`, row by row from its top left corner.
void AddPlacesIn(std::vector<QRect>& places, QSize size, const QRect& room, int step) {
  for (int down = room.top(); down + size.height() - 1 <= room.bottom(); down += step)
    for (int across = room.left(); across + size.width() - 1 <= room.right(); across += step)
      places.emplace_back(QPoint(across, down), size);
}

// How many of the others' title bars `place` lies over.
int TitlesCovered(const std::vector<const QWidget*>& others, const QRect& place) {
  return static_cast<int>(std::count_if(others.begin(), others.end(),
                                        [&](const QWidget* other) { return place.intersects(TitleBar(other)); }));
}

// Where the program placed a window, frame and size, and the size it had before it was made to fit the screen,
// with the size it was made (which the window keeps until the user sizes it).
constexpr const char* kProgramPlace = "programPlace";
constexpr const char* kOwnSize = "ownSize";
constexpr const char* kFittedSize = "fittedSize";

// The frame the window manager draws around a window, as it framed the program's windows shown: the window
// manager has not framed a window yet to open. A border's width at each side where none is shown.
QMargins FrameMargins() {
  for (const QWidget* shown : QApplication::topLevelWidgets()) {
    if (!shown->isVisible() || shown->isMaximized() || shown->isMinimized()) continue;
    const QRect frame = shown->frameGeometry(), inner = shown->geometry();
    if (frame == inner) continue;
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom());
  }
  return QMargins(kBorder, kFrame, kBorder, kBorder);
}

}  // namespace

QRect ShownGeometry(const QWidget* window) {
  const QRect aside = window->property("asidePlace").toRect();
  return !window->isVisible() && aside.isValid() ? aside : window->geometry();
}

bool PlacedByTheProgram(const QWidget* window) {
  const QRect place = window->property(kProgramPlace).toRect();
  if (!place.isValid() || window->size() != place.size()) return false;
  // Where the frame stands (a window's pos()), or stood as the window was set aside.
  const bool aside = !window->isVisible() && window->property("asidePlace").toRect().isValid();
  const QPoint at = aside ? window->property("asideAt").toPoint() : window->pos();
  if (at == place.topLeft()) return true;
  // A window manager keeps a frame on the screen: a frame the place left over the screen's edge (by its side
  // borders, which the program does not know as it places a window) is moved back by just that much, before
  // the user can reach it. Any other move, by a pixel too, is the user's.
  const QSize frame = aside ? window->property("asideFrame").toSize() : window->frameGeometry().size();
  const QScreen* screen = QApplication::screenAt(place.center());
  if (!screen) screen = window->screen();
  if (!screen || !frame.isValid()) return false;
  const QRect room = screen->availableGeometry();
  const QPoint onScreen(std::max(room.left(), std::min(place.left(), room.right() + 1 - frame.width())),
                        std::max(room.top(), std::min(place.top(), room.bottom() + 1 - frame.height())));
  return at == onScreen;
}

QSize OwnSize(const QWidget* window) {
  const QSize own = window->property(kOwnSize).toSize();
  return own.isValid() && window->size() == window->property(kFittedSize).toSize() ? own : window->size();
}

void ForgetProgramPlace(QWidget* window) {
  window->setProperty(kProgramPlace, QVariant());
  window->setProperty(kOwnSize, QVariant());
  window->setProperty(kFittedSize, QVariant());
}

void RestoreOwnedWindow(QWidget* window, const QRect& place) {
  ForgetProgramPlace(window);
  QRect shown = place;
  const QScreen* screen = QApplication::screenAt(place.topLeft());
  if (!screen) screen = QApplication::screenAt(place.center());
  const QRect room = screen ? screen->availableGeometry() : QRect();
  // Only a place near the screen's right or bottom edge asks what the frame takes there.
  if (screen && (place.right() + kBorder > room.right() || place.bottom() + kBorder > room.bottom())) {
    const QMargins frame = FrameMargins();
    const QSize fits(std::min(place.width(), room.right() - frame.right() + 1 - place.left()),
                     std::min(place.height(), room.bottom() - frame.bottom() + 1 - place.top()));
    shown.setSize(fits.expandedTo(window->minimumSize().expandedTo(window->minimumSizeHint())));
  }
  window->setGeometry(shown);
  if (shown.size() == place.size()) return;
  window->setProperty(kOwnSize, place.size());
  window->setProperty(kFittedSize, shown.size());
}

void PlaceClearOfMiddle(QWidget* window, const QRect& keepClear, const QRect& ownerFrame) {
  if (!window || keepClear.isEmpty()) return;
  const QPoint middle = keepClear.center();
  const QRect middleArea(middle - QPoint(kMiddleGap, kMiddleGap), middle + QPoint(kMiddleGap, kMiddleGap));
  const QScreen* screen = QApplication::screenAt(middle);
  if (!screen) screen = QApplication::screenAt(ownerFrame.topLeft());
  const QRect screenRoom = screen ? screen->availableGeometry() : QRect(keepClear.topLeft(), QSize(1 << 14, 1 << 14));
  // The rooms a new window may stand in, the first preferred: the screen below the owner's menu and bars (a
  // window over them would hide them, as owned windows stay above their owner), then the screen above the
  // owner, right of it, left of it and below it, where it is not maximised.
  QRect below = screenRoom;
  below.setTop(std::max(screenRoom.top(), keepClear.top()));
  // Above the owner's status bar, where that leaves room; over it only when no other room holds the window.
  const QRect belowToTheEdge = below;
  if (keepClear.bottom() < below.bottom() && keepClear.bottom() > below.top()) below.setBottom(keepClear.bottom());
  std::vector<QRect> rooms{below};
  if (!ownerFrame.isEmpty()) {
    const QRect sides[] = {
        QRect(screenRoom.topLeft(), QPoint(screenRoom.right(), ownerFrame.top() - 1)),
        QRect(QPoint(ownerFrame.right() + 1, screenRoom.top()), screenRoom.bottomRight()),
        QRect(screenRoom.topLeft(), QPoint(ownerFrame.left() - 1, screenRoom.bottom())),
        QRect(QPoint(screenRoom.left(), ownerFrame.bottom() + 1), screenRoom.bottomRight()),
    };
    for (const QRect& side : sides)
      if (side.isValid() && screenRoom.intersects(side)) rooms.push_back(side & screenRoom);
  }
  if (belowToTheEdge != below) rooms.push_back(belowToTheEdge);
  rooms.erase(std::remove_if(rooms.begin(), rooms.end(), [](const QRect& room) { return !room.isValid(); }),
              rooms.end());
  if (rooms.empty()) return;
  // The least size the window's layout holds it to as it shows, which a size given here must not go below.
  const QSize leastSize = window->minimumSize().expandedTo(window->minimumSizeHint());
  // A window no room holds, its title bar included, is made to fit the room that shows the most of it; its
  // own size is kept for the place saved as it closes.
  const QSize own = window->size();
  const auto holds = [&](const QRect& room) {
    return room.width() >= own.width() && room.height() >= own.height() + kFrame;
  };
  if (std::none_of(rooms.begin(), rooms.end(), holds)) {
    const auto shown = [&](const QRect& room) {
      return std::min(own.width(), room.width()) * std::min(own.height(), room.height() - kFrame);
    };
    const QRect room = *std::max_element(rooms.begin(), rooms.end(),
                                         [&](const QRect& a, const QRect& b) { return shown(a) < shown(b); });
    const QSize fits(std::min(own.width(), room.width() - 2 * kFrame),
                     std::min(own.height(), room.height() - 2 * kFrame));
    window->resize(fits.expandedTo(leastSize).expandedTo(QSize(1, 1)));
  }
  const QSize size = window->size() + QSize(0, kFrame);
  // A step is a title bar and a little, so that each window's title shows above the next one down: the
  // title bar the window manager gave the others, else a title bar's worth.
  const std::vector<const QWidget*> others = Others(window);
  int title = 0;
  for (const QWidget* other : others) title = std::max(title, other->geometry().top() - other->frameGeometry().top());
  const int step = title > 0 && title < kFrame ? title + 4 : kFrame;
  std::vector<QRect> places = Places(size, keepClear, middleArea, below, step);
  for (const QRect& room : rooms) AddPlacesIn(places, size, room, step);
  // Above the middle or right of it, or off the layout, clear of the others' title bars (a window below the
  // middle would stand in the way of the next ones' steps down); else clear of their title bars; else off
  // their corners over as few of their titles as may be.
  const auto besideMiddle = [&](const QRect& place) {
    return place.bottom() < middleArea.top() || place.left() > middleArea.right() || !place.intersects(keepClear);
  };
  QRect placed(QPoint(std::max(screenRoom.left(), keepClear.left()), below.top()), size);
  bool found = false;
  for (const bool middleToo : {true, false}) {
    for (const QRect& place : places) {
      if ((middleToo && !besideMiddle(place)) || !ClearOfOthers(others, place, true, step)) continue;
      placed = place;
      found = true;
      break;
    }
    if (found) break;
  }
  if (!found) {
    // Made lower, down to a third of its height, to stand clear of the others' titles before it lies over any.
    const int least = std::max(leastSize.height(), window->height() / 3) + kFrame;
    for (const QRect& room : rooms) {
      // A room narrower than the window would leave it off the screen, for the window manager to push back on,
      // over whatever lies there.
      if (room.width() < size.width()) continue;
      const int rightmost = room.right() + 1 - size.width();
      for (int down = room.top(); !found && down + least - 1 <= room.bottom(); down += step) {
        for (int across = room.left(); across <= rightmost; across += step) {
          const QRect place(QPoint(across, down),
                            QSize(size.width(), std::min(size.height(), room.bottom() + 1 - down)));
          if (!ClearOfOthers(others, place, true, step)) continue;
          placed = place;
          found = true;
          break;
        }
      }
      if (found) break;
    }
    if (found) window->resize(window->width(), std::max(leastSize.height(), placed.height() - kFrame));
  }
  if (!found) {
    int fewest = -1;
    for (const bool corners : {true, false}) {
      for (const QRect& place : places) {
        if (corners && !ClearOfOthers(others, place, false, step)) continue;
        const int covered = TitlesCovered(others, place);
        if (fewest >= 0 && covered >= fewest) continue;
        fewest = covered;
        placed = place;
      }
      if (fewest >= 0) break;
    }
  }
  window->move(placed.topLeft());
  window->setProperty(kProgramPlace, QRect(placed.topLeft(), window->size()));
  window->setProperty(kOwnSize, window->size() == own ? QVariant() : QVariant(own));
  window->setProperty(kFittedSize, window->size());
}

void PlaceNewOwnedWindow(QWidget* window) {
  QWidget* owner = window && window->parentWidget() ? window->parentWidget()->window() : nullptr;
  if (!owner) return;
  const auto* frame = qobject_cast<const QMainWindow*>(owner);
  const QWidget* area = frame && frame->centralWidget() ? frame->centralWidget() : owner;
  PlaceClearOfMiddle(window, QRect(area->mapToGlobal(QPoint(0, 0)), area->size()), owner->frameGeometry());
}

void KeepRestoredPlaceClear(QWidget* window, bool titlesToo) {
  QWidget* owner = window && window->parentWidget() ? window->parentWidget()->window() : nullptr;
  if (!owner || !owner->isVisible() || owner->isMinimized()) return;
  const auto* frame = qobject_cast<const QMainWindow*>(owner);
  const QWidget* area = frame && frame->centralWidget() ? frame->centralWidget() : owner;
  const QRect ownerFrame = owner->frameGeometry();
  const QRect bars(ownerFrame.topLeft(), QPoint(ownerFrame.right(), area->mapToGlobal(QPoint(0, 0)).y() - 1));
  const QRect place = window->geometry().adjusted(0, -kFrame, 0, 0);
  bool over = bars.isValid() && place.intersects(bars);
  for (const QWidget* other : Others(window))
    if (titlesToo && other->isVisible() && place.intersects(TitleBar(other))) over = true;
  if (!over) return;
  window->resize(OwnSize(window));  // placed afresh at its own size, made to fit there
  PlaceNewOwnedWindow(window);
}

QPoint KeptBelowTheBars(const QWidget* area, QPoint at, QSize size) {
  if (!area) return at;
  const int top = area->mapToGlobal(QPoint(0, 0)).y();
  at.setY(std::max(at.y(), top));
  if (const QScreen* screen = area->screen()) {
    const QRect room = screen->availableGeometry();
    at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - size.width())));
    if (at.y() + size.height() + kFrame - 1 > room.bottom())
      at.setY(std::max(top, room.bottom() + 1 - size.height() - kFrame));
  }
  return at;
}
