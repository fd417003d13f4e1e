/*
 * Shows the store's alert lines in a scrolling window of its own, and turns clicks, double clicks
 * and keys into a selected line or a Go to Alert. Every paint reads the lines, their count and the
 * selected index straight from the store's run state, so a change there shows at the next repaint.
 * Scroll positions are counted in 38-pixel units and turned back into pixels for painting and for
 * finding the line under a click. The store's AlertWindowOpen flag is set while a frame lives, and
 * CmDisplayAlertWindow uses TheAlertWindow only while that flag is set.
 */
#include "shell/alert_window.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>

#include "platform/command_registry.h"
#include "platform/fonts.h"
#include "platform/owned_window.h"
#include "platform/program_texts.h"
#include "resources/find_ids.h"
#include "resources/resource_ids.h"
#include "shell/alert_commands.h"
#include "shell/corvane3_window.h"
#include "shell/globals.h"
#include "store/corvane3_data.h"
#include "store/fixed_text.h"
#include "store/stop_status.h"

namespace {

// One scroll unit is exactly two lines of 19 pixels, so a unit count times 38 gives the pixel
// offset used by painting, LineAt and InvalidateLine.
constexpr int kScrollUnit = 38;  // pixels per scroll step, both ways
constexpr int kLineHeight = 19;
// The width of every painted strip and of the scrolled document; the window opens at half of it
// (620 pixels) and 12 lines (228 pixels) high.
constexpr int kListWidth = 1240;
constexpr int kTextLeft = 8;
const QColor kLtBlue(0, 0, 255);

// Null when TheAlertWindow holds nothing or holds a widget that is not a TCorvane3Frame.
TCorvane3Frame* AlertWindow() { return dynamic_cast<TCorvane3Frame*>(TheAlertWindow.data()); }

}  // namespace

// With WA_DeleteOnClose, closing the window deletes it, and the destructor then clears the store's
// flag. Both scroll bars start with an empty range, so nothing scrolls until EvSize sets the
// ranges.
TCorvane3Frame::TCorvane3Frame(Corvane3Data& store, TCorvane3Window& layout, const QString& title)
    : QAbstractScrollArea(&layout), store_(store), layout_(layout) {
  setObjectName("TCorvane3Frame");
  setWindowFlags(kOwnedWindowFlags);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(title);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
    bar->setRange(0, 0);
    bar->setSingleStep(1);
  }
  QPalette white = viewport()->palette();
  white.setColor(QPalette::Base, Qt::white);
  white.setColor(QPalette::Window, Qt::white);
  viewport()->setPalette(white);
  viewport()->setAutoFillBackground(true);
  setFocusPolicy(Qt::StrongFocus);
  resize(kListWidth / 2, 12 * kLineHeight);
  store_.AlertWindowOpen = 1;
}

// Unless the program is closing down, clears the open flag and has the layout repainted whole.
TCorvane3Frame::~TCorvane3Frame() {
  // At the exit the store is going too: nothing is left to tell.
  if (ClosingDown) return;
  store_.AlertWindowOpen = 0;
  store_.Shell().InvalidateLayout(true);
}

// The document size is turned into a last scroll step. For example, a 620-pixel-wide viewport
// gives (1240 - 620) / 38 + 1 = 17. Twenty lines in a 228-pixel viewport give (21 * 19 - 228) / 38
// + 1 = 5. A document much shorter than the viewport gives a negative value, which is held at 0.
void TCorvane3Frame::SetAlertScrollRange(int width, int height) {
  const int rangeX = (width - viewport()->width()) / kScrollUnit + 1;
  const int rangeY = (height - viewport()->height()) / kScrollUnit + 1;
  horizontalScrollBar()->setRange(0, std::max(rangeX, 0));
  verticalScrollBar()->setRange(0, std::max(rangeY, 0));
}

int TCorvane3Frame::LineAt(QPoint point) const {
  return (verticalScrollBar()->value() * kScrollUnit + point.y()) / kLineHeight;
}

void TCorvane3Frame::ScrollTo(int x, int y) {
  horizontalScrollBar()->setValue(x);  // the bars keep the positions within their ranges
  verticalScrollBar()->setValue(y);
}

// Lines are drawn from the top until the first empty one or kAlertLines. Each strip is shifted by
// the scroll offsets, and the selected line is drawn white on blue instead of blue on white.
void TCorvane3Frame::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  QFont font = FaceFont("Courier New");
  font.setPixelSize(16);
  font.setBold(true);
  painter.setFont(font);
  const RunState& run = store_.Run;
  const int dx = horizontalScrollBar()->value() * kScrollUnit;
  const int dy = verticalScrollBar()->value() * kScrollUnit;
  for (int i = 0; i < kAlertLines && run.AlertLines[i][0] != '\0'; ++i) {
    const QRect strip(kTextLeft - dx, kLineHeight * i - dy, kListWidth, kLineHeight);
    const bool shown = i == run.SelectedAlertLine;
    painter.fillRect(strip, shown ? kLtBlue : QColor(Qt::white));
    painter.setPen(shown ? QColor(Qt::white) : kLtBlue);
    painter.drawText(strip, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     RecordText(FieldText(run.AlertLines[i].data(), run.AlertLines[i].size())));
  }
}

// Sets the scroll ranges for every used line plus one spare line. A selected line below 1 (the
// first line, or none) scrolls back to the top.
void TCorvane3Frame::EvSize() {
  const RunState& run = store_.Run;
  SetAlertScrollRange(kListWidth, (run.AlertLinesUsed + 1) * kLineHeight);
  if (run.SelectedAlertLine < 1) {
    ScrollTo(0, 0);
    return;
  }
  // The shown line in the middle of the window, as far as the list allows.
  const int y = std::max(run.SelectedAlertLine * kLineHeight - viewport()->height() / 2, 0);
  ScrollTo(0, y / kScrollUnit);
  viewport()->update();
}

// Also repaints when the scroll position does not change, because the line texts may have changed.
void TCorvane3Frame::ShowLines() {
  EvSize();
  viewport()->update();
}

void TCorvane3Frame::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  EvSize();
}

// Repaints only the strip of that line, at its place after the vertical scroll.
void TCorvane3Frame::InvalidateLine(int line) {
  viewport()->update(0, line * kLineHeight - verticalScrollBar()->value() * kScrollUnit, kListWidth, kLineHeight);
}

// Lines past the used count, or past the array, are ignored. PreviousLine keeps the old selection
// so that both strips are repainted. AlertLineChosen records that the user picked a line.
void TCorvane3Frame::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  RunState& run = store_.Run;
  const int line = LineAt(event->position().toPoint());
  if (line < 0 || line > run.AlertLinesUsed - 1 || line >= kAlertLines) return;
  PreviousLine = run.SelectedAlertLine;
  run.SelectedAlertLine = line;
  run.AlertLineChosen = 1;
  InvalidateLine(line);
  if (PreviousLine != -1) InvalidateLine(PreviousLine);
  store_.Shell().ShowStatusText(StatusPane::Alert, ShownAlertLine(store_));
}

void TCorvane3Frame::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  // The first click of the two has selected the line already.
  const int line = LineAt(event->position().toPoint());
  if (line < 0 || line > store_.Run.AlertLinesUsed - 1) return;
  // The window is set aside before the layout goes to the alert's place.
  SetAsideOwnedWindow(this);
  CmGotoAlert(store_, layout_);
}

void TCorvane3Frame::keyPressEvent(QKeyEvent* event) {
  // Enter on the selected line does what a double-click on it does; Escape closes the window.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    const int line = store_.Run.SelectedAlertLine;
    // Enter does nothing when no valid line is selected, for example at -1.
    if (line < 0 || line > store_.Run.AlertLinesUsed - 1 || line >= kAlertLines) return;
    SetAsideOwnedWindow(this);
    CmGotoAlert(store_, layout_);
    return;
  }
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    event->accept();
    close();
    return;
  }
  const int x = horizontalScrollBar()->value(), y = verticalScrollBar()->value();
  // One step per 128 pixels of the viewport: a 228-pixel-high window pages by 1 unit, and one
  // narrower than 128 pixels does not page at all.
  const int pageX = viewport()->width() / 4 / 32, pageY = viewport()->height() / 4 / 32;
  switch (event->key()) {
    case Qt::Key_PageUp:
      ScrollTo(x, y - pageY);
      break;
    case Qt::Key_PageDown:
      ScrollTo(x, y + pageY);
      break;
    case Qt::Key_End:
      // Adding each maximum goes past the range, and the bars hold the value at the last step, so
      // End reaches the bottom right.
      ScrollTo(x + horizontalScrollBar()->maximum(), y + verticalScrollBar()->maximum());
      break;
    case Qt::Key_Home:
      ScrollTo(0, 0);
      break;
    case Qt::Key_Left:
      ScrollTo(x - pageX, y);
      break;
    case Qt::Key_Up:
      // Two units are 76 pixels, which is four lines per arrow press.
      ScrollTo(x, y - 2);
      break;
    case Qt::Key_Right:
      ScrollTo(x + pageX, y);
      break;
    case Qt::Key_Down:
      ScrollTo(x, y + 2);
      break;
    default:
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  event->accept();
}

// Every paint is computed from the bar values, so a full repaint replaces Qt's pixel scroll.
void TCorvane3Frame::scrollContentsBy(int, int) { viewport()->update(); }

void CmDisplayAlertWindow(Corvane3Data& store, TCorvane3Window& layout) {
  // The flag guards the pointer: while it is clear, a new window is always made.
  TCorvane3Frame* window = store.AlertWindowOpen != 0 ? AlertWindow() : nullptr;
  if (!window) {
    window = new TCorvane3Frame(store, layout, res::kAlertWindowTitle);
    TheAlertWindow = window;
    PlaceNewOwnedWindow(window);
    window->showNormal();
    return;
  }
  // showNormal restores a window that was set aside, and raise and activateWindow bring it to the
  // front.
  window->showNormal();
  window->raise();
  window->activateWindow();
  window->viewport()->update();
}

void CmGotoAlert(Corvane3Data& store, TCorvane3Window& layout) {
  // Does nothing unless CeGotoAlert allows it, the same test that enables the command.
  if (!CeGotoAlert(store)) return;
  const AlertTarget target = FindAlertTarget(store, ShownAlertLine(store));
  if (target.What == AlertTarget::Kind::Cell) {
    if (store.AlertWindowOpen != 0 && TheAlertWindow) SetAsideOwnedWindow(TheAlertWindow.data());
    layout.ShowFoundCell(target.At.Column, target.At.Row);
  } else if (target.What == AlertTarget::Kind::TrainGone) {
    // A train id that is too long is cut short by snprintf within the 120 bytes.
    char text[120];
    std::snprintf(text, sizeof text, res::kAlertTrainGone, target.TrainId.c_str());
    // The run is held while the message is up.
    StopStatusGuard hold(store);
    store.ShowMessage(text, MessageIcon::Error);
  }
}

// The handlers keep references to store and layout, so both must outlive the registry's handlers.
void BindAlertWindowCommands(CommandRegistry& commands, Corvane3Data& store, TCorvane3Window& layout) {
  commands.SetHandler(res::CM_ALERT_WINDOW, [&store, &layout] { CmDisplayAlertWindow(store, layout); });
  commands.SetHandler(res::CM_GOTO_ALERT, [&store, &layout] { CmGotoAlert(store, layout); });
  commands.SetEnabler(res::CM_GOTO_ALERT, [&store] { return CeGotoAlert(store); });
}
