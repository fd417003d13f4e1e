/*
 * Runs the layout window: a scroll area that shows the territory grid, loads the first territory,
 * scrolls and zooms, keeps a back/forward view history, describes the device under the pointer on
 * the message line, and toggles the display options. SetupWindow resets the run state, sets
 * Loading and posts EvStartUp, which loads the track file, seeds the random source, starts the
 * frame's timers and only then clears Loading. Until then paintEvent fills the background and
 * EvMouseMove returns at once. Painting is retained: invalidations mark a kept image
 * (layoutImage_) in layout coordinates, and paintEvent copies from it at the scroll offset. Most
 * of the state is shared through store_.Run, which the engine and the frame also read.
 */
#include "shell/corvane3_window.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <algorithm>
#include <cstring>

#include "platform/owned_window.h"
#include "platform/post_message.h"
#include "platform/program_texts.h"
#include "platform/second_clicks.h"
#include "resources/resource_ids.h"
#include "shell/display_pictures.h"
#include "shell/layout_hover.h"
#include "store/alert_lines.h"
#include "store/device_numbers.h"
#include "store/file_results.h"
#include "store/fixed_text.h"
#include "store/playback_format.h"
#include "store/status_codes.h"
#include "store/track_file.h"
#include "store/wall_clock.h"

namespace {

// Opaque ARGB values; BackgroundColour picks black under Classic Display and white otherwise.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
// Written into the track-file path field when the first load does not finish, so the frame names
// an empty territory.
constexpr const char* kEmptyTerritoryName = "default.trk";

// Takes right and bottom as exclusive edges, while QRect's corners are inclusive: (0, 0, 10, 5)
// becomes a 10 by 5 rect from (0, 0) to (9, 4).
QRect ToQRect(int left, int top, int right, int bottom) {
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

}  // namespace

// Keys without a layout code give 0, and keyPressEvent then hands them back to the scroll area.
// For example, Qt::Key_A (0x41) passes through as 0x41, space (0x20) gives 0, and Qt::Key_F1
// (above 0x100) gives 0.
int LayoutKeyCode(int qtKey) {
  switch (qtKey) {
    case Qt::Key_Escape:
      return layout::kKeyEscape;
    case Qt::Key_PageUp:
      return layout::kKeyPageUp;
    case Qt::Key_PageDown:
      return layout::kKeyPageDown;
    case Qt::Key_End:
      return layout::kKeyEnd;
    case Qt::Key_Home:
      return layout::kKeyHome;
    case Qt::Key_Left:
      return layout::kKeyLeft;
    case Qt::Key_Up:
      return layout::kKeyUp;
    case Qt::Key_Right:
      return layout::kKeyRight;
    case Qt::Key_Down:
      return layout::kKeyDown;
    default:
      break;
  }
  // Letters arrive as capitals, digits and other printable keys as their own character.
  return qtKey > 0x20 && qtKey < 0x100 ? qtKey : 0;
}

TCorvane3Window::TCorvane3Window(Corvane3Data& store, DisplayPictures& pictures, QWidget* parent)
    : QAbstractScrollArea(parent), store_(store), pictures_(pictures), engine_(store) {
  setObjectName("TCorvane3Window");
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Both bars start with no range; SetScrollRanges gives them one once the layout's extent is
  // known.
  for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
    bar->setRange(0, 0);
    bar->setSingleStep(1);
    // A scroll the user makes is remembered once the bar has moved.
    connect(
        bar, &QScrollBar::actionTriggered, this, [this](int) { RememberView(); }, Qt::QueuedConnection);
  }
  // Loading makes paintEvent draw only the background and EvMouseMove ignore the pointer until
  // EvStartUp clears it.
  store_.Run.Loading = 1;
  PaintedOnce = 0;
  // Tracking sends moves with no button down to viewportEvent, which the hover description needs.
  viewport()->setMouseTracking(true);
  secondClicks_ = new SecondClickGuard(viewport(), this);
}

// The store's display service is cleared only while it still points at this window, so a display
// that replaced it keeps its service.
TCorvane3Window::~TCorvane3Window() {
  delete PopupMenu.data();
  if (&store_.Display() == this) store_.SetDisplayService(nullptr);
}

// Puts the window and the run back to their state before any territory. The actual load is posted
// as EvStartUp, so it runs from the event queue after this returns.
void TCorvane3Window::SetupWindow() {
  RunState& run = store_.Run;
  Dragging = 0;
  // Each alert line is blanked to NUL characters, so FieldText reads it as empty.
  for (auto& line : run.AlertLines) line.fill('\0');
  delete PopupMenu.data();

  run.PendingRouteEntrance = -1;
  run.PendingStackEntrance = -1;
  run.LastSpeed = -1;
  run.SelectedTrain = -1;
  DescribedDevice = -1;
  PaintsToSkip = 0;

  run.AwaitingStart = 1;
  run.ExtentPending = 1;
  ShowBlockName = ShowBlockLengths = ShowSignalDirection = ShowBlockSpeeds = 0;
  run.BrowsingAlerts = 0;

  store_.ZoomDivisor = 1;
  store_.InitTerritoryData();
  // Until ComputeLayoutExtent measures the loaded territory, the extent is the full grid.
  LayoutExtentX = layout::kColumns;
  LayoutExtentY = layout::kRows;

  LabelFont = LayoutLabelFont();

  RepaintLayout();  // the background follows Classic Display
  // Loading is set after RepaintLayout, so the repaint it asked for draws only the background.
  run.Loading = 1;

  const QList<QRgb> colours = {kWhite,     kBlack,     0xFF00FF00, 0xFFFF0000, 0xFF0000FF, 0xFF00FFFF,
                               0xFFFF00FF, 0xFFFFFF00, 0xFF808080, 0xFFC0C0C0, 0xFF800000, 0xFF008000,
                               0xFF000080, 0xFF808000, 0xFF800080, 0xFF008080};
  Palette16 = colours;
  // Palette9 is the first nine entries of the same list.
  Palette9 = colours.mid(0, 9);

  PostMessage(this, [this] { EvStartUp(); });
}

void TCorvane3Window::EvStartUp() {
  RunState& run = store_.Run;
  // Pictures are loaded for the present display mode before the track file, so the first paint
  // after loading finds them.
  pictures_.LoadDisplayResources(store_.GetOptionData().ClassicDisplay != 0);

  // The territory settings file is not written while the first territory loads.
  store_.NoTerritorySettings = 1;
  // Load takes 0 when ReportFirstLoad is set and -1 otherwise. Any result but kDone falls back to
  // the empty territory name and fresh territory data, so the run still starts.
  if (TrackFile(store_).Load(FieldText(store_.TrackFilePath), ReportFirstLoad ? 0 : -1) != file_result::kDone) {
    SetFieldText(store_.TrackFilePath, kEmptyTerritoryName);
    store_.InitTerritoryData();
  }
  store_.NoTerritorySettings = 0;

  // The accumulator adds a draw below the Next bound to the clock value in unsigned arithmetic, so
  // it wraps rather than overflows before the cast. For example, now 100 and a draw of 42 give
  // 142.
  const auto now = static_cast<uint32_t>(WallClockNow());
  engine_.Random().Seed(now);
  run.RandomAccumulator = static_cast<int32_t>(now + static_cast<uint32_t>(engine_.Random().Next(9999)));
  run.RunOverShown = 0;

  store_.InitSimulationStatus();
  ResetSimulationDisplay();
  store_.Shell().ShowTrackFileName();
  ComputeLayoutExtent();

  // The timers start only after the territory and the status are ready; each tick reaches EvTimer.
  store_.Shell().SetTimer(res::TIMER_TICK, 100);
  store_.Shell().SetTimer(res::TIMER_DISPLAY, 500);
  store_.Shell().SetTimer(res::TIMER_BEEPS, 1100);

  run.Loading = 0;
  // Loading is cleared and one paint is skipped: the first paint fills the background and asks
  // again, and that second paint draws the loaded layout.
  PaintsToSkip = 1;
  activateWindow();
  setFocus();
  // The opening scroll and zoom go to playback as its first view.
  RecordView();
}

// A set clockDriver_ takes every timer id. Without one, only the display timer acts: it advances
// the blink counter and blinks the CTC switches still pending.
void TCorvane3Window::EvTimer(int timerId) {
  if (clockDriver_) {
    clockDriver_(timerId);
    return;
  }
  // Without a driver the display still blinks.
  if (timerId == res::TIMER_DISPLAY) {
    ++store_.Run.BlinkCounter;
    store_.Interface().CTCBlinkPendingSwitches();
  }
}

QRgb TCorvane3Window::BackgroundColour() const { return store_.GetOptionData().ClassicDisplay != 0 ? kBlack : kWhite; }

// Any divisor but 2 counts as zoom 1. Scroll positions and ranges are in scroll units, read
// straight from the bars.
layout::View TCorvane3Window::CurrentView() const {
  layout::View view;
  view.Zoom = store_.ZoomDivisor == 2 ? 2 : 1;
  view.ScrollX = horizontalScrollBar()->value();
  view.ScrollY = verticalScrollBar()->value();
  view.RangeX = horizontalScrollBar()->maximum();
  view.RangeY = verticalScrollBar()->maximum();
  return view;
}

// The target is clamped to the present ranges, so a point past an edge stops at that edge.
void TCorvane3Window::ScrollTo(int x, int y) {
  const layout::Point p = CurrentView().Clamp(x, y);
  horizontalScrollBar()->setValue(p.X);
  verticalScrollBar()->setValue(p.Y);
}

// The ranges come from the content's pixel size, the window's size and the old maxima. With
// viewChange set, when a new maximum falls below a bar's value the bar clamps and the view jumps,
// so the next paint is skipped. The page step is the viewport's extent in scroll units, never
// below 1.
void TCorvane3Window::SetScrollRanges(int widthPixels, int heightPixels, bool viewChange) {
  QScrollBar* h = horizontalScrollBar();
  QScrollBar* v = verticalScrollBar();
  const layout::Point ranges =
      layout::ComputeScrollRanges(widthPixels, heightPixels, width(), height(), h->maximum(), v->maximum());
  if (viewChange && (ranges.X < h->value() || ranges.Y < v->value())) PaintsToSkip = 1;
  h->setRange(0, ranges.X);
  v->setRange(0, ranges.Y);
  h->setPageStep(std::max(1, viewport()->width() / layout::kScrollUnit));
  v->setPageStep(std::max(1, viewport()->height() / layout::kScrollUnit));
}

// The scroll area covers one cell more than the measured extent. For example, 100 columns at zoom
// 2 give (101 × kCellPixels) / 2 pixels across.
void TCorvane3Window::ComputeLayoutExtent() {
  const layout::Cell extent = layout::ComputeLayoutExtent(store_);
  LayoutExtentX = extent.Column;
  LayoutExtentY = extent.Row;
  const int zoom = CurrentView().Zoom;
  SetScrollRanges((LayoutExtentX + 1) * layout::kCellPixels / zoom, (LayoutExtentY + 1) * layout::kCellPixels / zoom,
                  false);
}

// After a resize the ranges are recomputed from the kept extent at the present zoom; no paint is
// skipped.
void TCorvane3Window::EvSize() {
  const int zoom = CurrentView().Zoom;
  SetScrollRanges(LayoutExtentX * layout::kCellPixels / zoom, LayoutExtentY * layout::kCellPixels / zoom, false);
}

// Does nothing at the zoom already set. Otherwise the frame's zoom buttons swap, and the ranges
// are refit with viewChange, which may skip a paint.
void TCorvane3Window::SetZoom(int zoom) {
  if (store_.ZoomDivisor == zoom) return;
  store_.ZoomDivisor = zoom;
  store_.Shell().SwapZoomButtons();
  SetScrollRanges((LayoutExtentX + 1) * layout::kCellPixels / zoom, (LayoutExtentY + 1) * layout::kCellPixels / zoom,
                  true);
}

// Flips between divisors 1 and 2. The new view goes into the history, and the whole layout
// repaints.
void TCorvane3Window::CmToggleZoom() {
  SetZoom(store_.ZoomDivisor == 1 ? 2 : 1);
  RememberView();
  RepaintLayout();
}

// The bool argument is not used. The rectangle is in window pixels for the present zoom and
// scroll.
void TCorvane3Window::InvalidateCellRect(int column, int row, bool, int widthPixels, int heightPixels) {
  const layout::Rect r = CurrentView().CellRect(column, row, widthPixels, heightPixels);
  // A block's label strip below its track reaches a few pixels past the cells asked for: without
  // them a label that appears or goes when the block's state changes is left half drawn.
  constexpr int kStripReach = 4;
  InvalidateClientRect(r.Left - kStripReach, r.Top - kStripReach, r.Right + kStripReach, r.Bottom + kStripReach, false);
}

// The whole kept image is marked stale, not only the part in view, so later scrolling does not
// reveal old drawing.
void TCorvane3Window::RepaintLayout() {
  if (layoutImage_) layoutImage_->InvalidateAll();
  viewport()->update();
}

// The centring uses the whole widget's size, not the viewport's, as ScrollCellIntoView does.
void TCorvane3Window::ScrollToCell(int column, int row, int) {
  const layout::Point target = CurrentView().CentreOn(column, row, width(), height());
  ScrollTo(target.X, target.Y);
  // What was found is shown under the pointer, away from where the user clicked to find it.
  secondClicks_->NotePointerMoved();
  PlaceCursorOnCell(column, row);
}

void TCorvane3Window::ShowFoundCell(int column, int row) {
  ScrollToCell(column, row);
  // What is found shows: an owned window over the cell is set aside (its command shows it again in place),
  // and the device there is framed and described though the pointer had been over that window.
  const layout::View view = CurrentView();
  // The cell's window corner is mapped to the screen, because owned windows are placed in screen
  // coordinates; the rectangle is one cell square.
  const layout::Point corner = view.CellToWindow(column, row);
  SetAsideOwnedWindowsOver(
      QRect(viewport()->mapToGlobal(QPoint(corner.X, corner.Y)), QSize(view.CellSize(), view.CellSize())));
  const layout::Point pointer = view.CursorOnCell(column, row);
  // The posted move comes back through viewportEvent into EvMouseMove, which highlights and
  // describes the device there.
  PostMouseMove({pointer.X, pointer.Y});
}

bool TCorvane3Window::IsCellVisible(int column, int row) const {
  return CurrentView().IsCellVisible(column, row, viewport()->width(), viewport()->height());
}

void TCorvane3Window::ScrollCellIntoView(int column, int row) {
  const layout::Point target = CurrentView().CentreOn(column, row, viewport()->width(), viewport()->height());
  ScrollTo(target.X, target.Y);
}

// Moves the real pointer; the next mouse move then sees the cell.
void TCorvane3Window::PlaceCursorOnCell(int column, int row) {
  const layout::Point p = CurrentView().CursorOnCell(column, row);
  QCursor::setPos(viewport()->mapToGlobal(QPoint(p.X, p.Y)));
}

void TCorvane3Window::ResetSimulationDisplay() {
  RunState& run = store_.Run;
  // The speed is set to the 20 the status pane shows.
  run.ClockSpeed = 20;
  // The panes read as at start-up: stopped, at speed 20; CTC control mode shows neither.
  const bool ctc = store_.GetOptionData().CTCControlOn == 1;
  store_.Shell().ShowStatusText(StatusPane::Speed, ctc ? "" : "20");
  store_.Shell().ShowStatusText(StatusPane::RunState, ctc ? "" : "Stop");
  run.RunEnded = 0;
  run.SimPaused = 0;
  run.SimStopped = 1;
  run.RunStarted = 0;
  // Marked devices are forgotten before the clock resets, so nothing of the last run outlives the
  // reset.
  ForgetMarkedDevices();
  store_.ResetSimClock();
  ForgetAlertLines(run);
  // An open alert window shows the emptied list.
  if (store_.AlertWindowOpen != 0) {
    store_.Shell().SetAlertScrollRange(1240, 19);
    store_.Shell().InvalidateAlertWindow();
  }
  // The run's copy of the history positions is zeroed along with the history.
  history_.Clear();
  run.ViewHistory = {0, 0};
}

void TCorvane3Window::ForgetMarkedDevices() {
  // Nothing the pointer chose in the run before stays: the engine would follow the train that takes the
  // selected slot next and move the pointer onto it, and the frame and the line would describe what is gone.
  RunState& run = store_.Run;
  run.SelectedDevice = -1;
  RemoveHighlight();
  HighlightColumn = HighlightRow = -1;
  DescribedDevice = -1;
  run.SelectedTrain = -1;
  // An entrance signal chosen, or a pop-up's target, names a device of the territory before; so does a pop-up
  // menu still up, whose items would act on the new run's device of that number.
  run.PendingRouteEntrance = run.PendingStackEntrance = -1;
  run.PopupSignal = run.PopupBlock = -1;
  run.PopupTrains.fill(-1);
  PopupTarget = -1;
  delete PopupMenu.data();
  // Blanks the message line that described the forgotten device.
  ShowMessage("");
}

// Writes a playback View entry with the scroll position, the zoom and the Classic Display flag, so
// a replay shows what was on screen.
void TCorvane3Window::RecordView() {
  const layout::View view = CurrentView();
  PlaybackView record{};
  record.ScrollX = view.ScrollX;
  record.ScrollY = view.ScrollY;
  record.ZoomDivisor = static_cast<uint8_t>(view.Zoom);
  record.ClassicDisplay = store_.GetOptionData().ClassicDisplay;
  store_.RecordPlayback(PlaybackKind::View, -1, &record, sizeof record);
}

// The position is narrowed to int16_t for the history. The run mirrors the history's newest and
// current positions, and a playback entry is written only when Remember reports an added entry.
void TCorvane3Window::RememberView() {
  const layout::View view = CurrentView();
  const layout::SavedView saved{static_cast<int16_t>(view.Zoom), static_cast<int16_t>(view.ScrollX),
                                static_cast<int16_t>(view.ScrollY)};
  const bool added = history_.Remember(saved);
  store_.Run.ViewHistory = {history_.Newest(), history_.Current()};
  if (added) RecordView();
}

// The zoom is set before the scroll, because ScrollTo clamps against ranges that SetZoom changes;
// scrolling first could stop short at the old zoom's edge. One paint is skipped while the view
// settles.
void TCorvane3Window::ApplySavedView(const layout::SavedView& view) {
  SetZoom(view.Zoom == 2 ? 2 : 1);
  ScrollTo(view.ScrollX, view.ScrollY);
  store_.Run.ViewHistory = {history_.Newest(), history_.Current()};
  PaintsToSkip = 1;
  viewport()->update();
}

// At the oldest entry Back yields nothing, and the view stays as it is.
void TCorvane3Window::CmViewBack() {
  if (auto view = history_.Back()) ApplySavedView(*view);
}

void TCorvane3Window::CmViewForward() {
  if (auto view = history_.Forward()) ApplySavedView(*view);
}

// Returns for an out-of-range index, an unused block or a pass-through block. The colour passed is
// not used by FillClientRect, which repaints the label strips from the store's present state.
void TCorvane3Window::EraseBlockLabels(int block) {
  if (block < 0 || block >= kMaxBlocks) return;
  const BlockStatus status = store_.GetBlockStatus(block);
  if (status.InUse == 0 || store_.GetBlockData(block).PassThrough == 1) return;
  const auto strips =
      layout::BlockLabelStrips(CurrentView(), status.LeftLabelX, status.LeftLabelY, status.LabelFirstRight,
                               status.LabelSecondLeft, status.RightLabelX, status.RightLabelY);
  const uint32_t background = BackgroundColour() & 0xFFFFFF;
  for (const layout::Rect& r : strips) FillClientRect(r.Left, r.Top, r.Right, r.Bottom, background);
}

void TCorvane3Window::EraseAllBlockLabels() {
  // The block count is clamped to 0..kMaxBlocks, so a bad count cannot index past the arrays. Only
  // free blocks have their labels erased.
  const int blocks = std::clamp(store_.GetCountData().Words[kCountBlocks], 0, kMaxBlocks);
  for (int i = 0; i < blocks; ++i) {
    if (store_.GetBlockStatus(i).Occupancy == occupancy::kFree) EraseBlockLabels(i);
  }
}

void TCorvane3Window::EvKeyDown(int key) {
  // Escape closes any pop-up menu and clears the engine's stop status; it does not scroll.
  if (key == layout::kKeyEscape) {
    delete PopupMenu.data();
    engine_.ClearStopStatus();
    return;
  }
  // Codes from kFirstStationKey up jump to a station; a key that names no station does nothing.
  if (key >= layout::kFirstStationKey) {
    const int station = layout::FindStationForKey(store_, key);
    if (station >= 0) {
      const layout::Cell centre = layout::StationCentre(store_, station);
      ScrollToCell(centre.Column, centre.Row, 0);
    }
    return;
  }
  // Scroll keys move the view and enter it in the history; a key with no scroll target does
  // nothing.
  const auto target = layout::KeyScrollTarget(key, CurrentView(), viewport()->width(), viewport()->height());
  if (!target) return;
  ScrollTo(target->X, target->Y);
  RememberView();
  store_.RefreshCursor();
}

ClientPoint TCorvane3Window::ScrollPosition() { return {horizontalScrollBar()->value(), verticalScrollBar()->value()}; }

// Painting is retained: every paint fills the background first and draws the store's present
// state over it, so a rectangle "painted at once" in the background colour is a repaint of it.
void TCorvane3Window::FillClientRect(int left, int top, int right, int bottom, uint32_t) {
  InvalidateClientRect(left, top, right, bottom, true);
}

// Empty or inverted rectangles are ignored. The window rectangle is shifted by the scroll offset
// times kScrollUnit into the kept image's coordinates.
void TCorvane3Window::InvalidateClientRect(int left, int top, int right, int bottom, bool) {
  if (right <= left || bottom <= top) return;
  const QRect r = ToQRect(left, top, right, bottom);
  // The kept image takes the change wherever it lies, in view or not; the window repaints only what it shows.
  if (layoutImage_) {
    const layout::View view = CurrentView();
    layoutImage_->Invalidate(r.translated(view.ScrollX * layout::kScrollUnit, view.ScrollY * layout::kScrollUnit));
  }
  // Only the part inside the viewport asks for a paint.
  const QRect shown = r.intersected(viewport()->rect());
  if (!shown.isEmpty()) viewport()->update(shown);
}

ClientPoint TCorvane3Window::CursorPosition() {
  const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
  return {p.x(), p.y()};
}

// The move is posted with the present buttons and modifiers, so it is handled later like a real
// one.
void TCorvane3Window::PostMouseMove(ClientPoint point) {
  const QPointF local(point.X, point.Y);
  QCoreApplication::postEvent(viewport(),
                              new QMouseEvent(QEvent::MouseMove, local, viewport()->mapToGlobal(local), Qt::NoButton,
                                              QApplication::mouseButtons(), QApplication::keyboardModifiers()));
}

// While loading, only the background is filled. A skipped paint decrements PaintsToSkip, but never
// while loading. With no kept image, the background is filled and a layoutPainter_ callback, if
// any, draws over it.
void TCorvane3Window::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  PaintedOnce = 1;
  const bool skip = PaintsToSkip > 0 && !store_.Run.Loading;
  if (store_.Run.Loading || skip || !layoutImage_) painter.fillRect(event->rect(), QColor::fromRgb(BackgroundColour()));
  if (store_.Run.Loading) return;
  if (skip) {
    // The skipped paint comes again once the view has settled, so nothing stays half drawn.
    --PaintsToSkip;
    viewport()->update();
    return;
  }
  if (layoutImage_) {
    // The kept image covers the grid; only what lies beyond it is filled with the background.
    const layout::View view = CurrentView();
    const QPoint origin(view.ScrollX * layout::kScrollUnit, view.ScrollY * layout::kScrollUnit);
    const QImage& kept = layoutImage_->Update(PaintState(), BackgroundColour(), store_.ZoomDivisor);
    // The part of the update rectangle the kept image covers, in window coordinates; the rest of
    // the rectangle gets the background.
    const QRect shown = event->rect().intersected(kept.rect().translated(-origin));
    for (const QRect& r : QRegion(event->rect()).subtracted(QRegion(shown)))
      painter.fillRect(r, QColor::fromRgb(BackgroundColour()));
    if (!shown.isEmpty()) painter.drawImage(shown, kept, shown.translated(origin));
  } else if (layoutPainter_) {
    layoutPainter_(painter, event->rect());
  }
}

void TCorvane3Window::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  EvSize();
}

// Keys LayoutKeyCode maps to 0 go to the scroll area's own handling.
void TCorvane3Window::keyPressEvent(QKeyEvent* event) {
  const int code = LayoutKeyCode(event->key());
  if (code == 0) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  EvKeyDown(code);
  event->accept();
}

// The mouse grab is released only when this window or its viewport holds it, so another widget's
// grab is left alone.
void TCorvane3Window::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    Dragging = 0;
    QWidget* grabber = QWidget::mouseGrabber();
    if (grabber == this || grabber == viewport()) grabber->releaseMouse();
  }
  event->accept();
}

// Double-clicks are swallowed; the second click's press is filtered in viewportEvent.
void TCorvane3Window::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

// The viewport is not scrolled pixel by pixel; it is repainted from the kept image at the new
// offset.
void TCorvane3Window::scrollContentsBy(int, int) { viewport()->update(); }

// ---------------------------------------------------------------- hover

LayoutPaintState TCorvane3Window::PaintState() const {
  // The values the kept image draws with; Update is given these on each paint.
  LayoutPaintState state;
  state.ExtentX = LayoutExtentX;
  state.ExtentY = LayoutExtentY;
  state.HighlightedDevice = store_.Run.HighlightedDevice;
  state.HighlightColumn = HighlightColumn;
  state.HighlightRow = HighlightRow;
  state.ShowBlockName = ShowBlockName;
  state.ShowBlockLengths = ShowBlockLengths;
  state.ShowSignalDirection = ShowSignalDirection;
  state.ShowBlockSpeeds = ShowBlockSpeeds;
  state.LabelFont = LabelFont;
  return state;
}

// With no message sink set, messages are dropped.
void TCorvane3Window::ShowMessage(const QString& text) {
  if (messageSink_) messageSink_(text);
}

// Mouse moves are handled here and still passed on. Left and right presses are consumed after
// handling, and other buttons fall through to the scroll area.
bool TCorvane3Window::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::MouseMove) EvMouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
  if (event->type() == QEvent::MouseButtonPress) {
    auto* press = static_cast<QMouseEvent*>(event);
    // The second click of a double-click does nothing: begun in another window (a Find list that closed on
    // the first click, a list's Find Train button) it was meant for that window, not for the device the
    // pointer was put on; begun here, the first click has acted.
    if (secondClicks_->IsSecondClick(*press)) return true;
    if (press->button() == Qt::LeftButton) EvLButtonDown(press->position().toPoint());
    if (press->button() == Qt::RightButton) EvRButtonDown(press->position().toPoint());
    if (press->button() == Qt::LeftButton || press->button() == Qt::RightButton) return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

// The repaint covers 48 by 48 pixels starting one cell up and left of the highlighted cell.
void TCorvane3Window::RemoveHighlight() {
  RunState& run = store_.Run;
  if (run.HighlightedDevice == -1) return;
  // Painting is retained: the repaint of the cells without the highlight is the erase.
  InvalidateCellRect(HighlightColumn - 1, HighlightRow - 1, false, 48, 48);
  run.HighlightedDevice = -1;
  HighlightColumn = HighlightRow = -1;
}

// The flash is kept while the pointer stays on the described device, or when nothing is selected.
void TCorvane3Window::EndFlash(int device) {
  if (device == DescribedDevice || store_.Run.SelectedDevice == -1) return;
  engine_.EndFlash(true);
}

void TCorvane3Window::EndRefusalFlash() {
  // A chosen entrance signal flashes until a click on its exit uses it.
  if (device::IsSignal(store_.Run.SelectedDevice)) return;
  engine_.EndFlash(false);
}

// BrowsingAlerts is cleared even while loading. Outside the grid, only the highlight is removed.
void TCorvane3Window::EvMouseMove(QPoint point) {
  RunState& run = store_.Run;
  run.BrowsingAlerts = 0;
  if (run.Loading) return;
  const layout::View view = CurrentView();
  const std::optional<layout::Cell> cell = view.WindowToCell(point.x(), point.y());
  if (!cell) {
    RemoveHighlight();
    return;
  }
  const int column = cell->Column, row = cell->Row;
  const int device = hover::DeviceAt(store_, column, row);
  EndFlash(device);

  if (device == -1) {
    RemoveHighlight();
    DescribedDevice = -1;
    run.SelectedTrain = -1;
    // On an empty cell, the chosen alert line is shown again when one is chosen and its index is
    // in range; otherwise the message line is blanked.
    if (run.AlertLineChosen != 0 && run.AlertLinesUsed != 0 && run.SelectedAlertLine >= 0 &&
        run.SelectedAlertLine < kAlertLines)
      ShowMessage(MessageText(
          FieldText(run.AlertLines[run.SelectedAlertLine].data(), run.AlertLines[run.SelectedAlertLine].size())));
    else
      ShowMessage("");
    const QRect area = viewport()->rect();
    // On an empty cell, an edge zone picks a scrolling arrow as the pointer shape.
    EdgeZone = hover::EdgeZone(point.x(), point.y(), {area.left(), area.top(), area.right(), area.bottom()},
                               view.ScrollX, view.ScrollY, view.RangeX, view.RangeY);
    viewport()->setCursor(EdgeCursor(EdgeZone, store_.GetOptionData().ClassicDisplay != 0));
    return;
  }

  EdgeZone = 0;
  viewport()->setCursor(EdgeCursor(0, false));
  // The highlight moves only when the pointer reaches a different device, so moving within one
  // device repaints nothing.
  if (device != run.HighlightedDevice) {
    RemoveHighlight();
    run.HighlightedDevice = device;
    HighlightColumn = column;
    HighlightRow = row;
    InvalidateCellRect(column - 1, row - 1, false, 48, 48);
  }
  // While the same device shows a train, each move refreshes that train's status line.
  if (device == DescribedDevice && run.SelectedTrain != -1) {
    ShowTrainStatusLine(run.SelectedTrain);
    return;
  }
  if (device != DescribedDevice) {
    DescribedDevice = device;
    run.SelectedTrain = -1;
    ShowMessage("");
  }
  const bool awaiting = run.AwaitingStart == 1;
  // Devices from kLocationPlaceBase for kMaxLocations entries are locations, numbered from 0 by
  // subtracting the base.
  if (device >= device::kLocationPlaceBase && device < device::kLocationPlaceBase + kMaxLocations) {
    ShowMessage(MessageText(hover::DescribeLocation(store_, device - device::kLocationPlaceBase, awaiting)));
  } else if (device::IsBlock(device)) {
    // A block showing a train in range describes the train, and the next moves keep it; otherwise
    // the block itself is described.
    const int train = hover::TrainShownByBlock(store_, device);
    if (train >= 0 && train < kMaxTrainStatus) {
      run.SelectedTrain = train;
      ShowTrainStatusLine(train);
    } else {
      ShowMessage(MessageText(hover::DescribeBlock(store_, device)));
    }
  } else if (device::IsSwitch(device)) {
    ShowMessage(MessageText(hover::DescribeSwitch(store_, device::SwitchIndex(device))));
  } else if (device::IsDiamond(device)) {
    ShowMessage(MessageText(hover::DescribeDiamond(store_, device::DiamondIndex(device))));
  } else if (device::IsSignal(device)) {
    const int signal = device::SignalIndex(device);
    // Pointing at a signal chosen as a pending route or stack entrance drops that choice: its
    // highlights are cleared and repainted, and it is deselected if it was the selected device.
    auto drop = [&](int32_t& selection) {
      if (selection != signal) return;
      selection = -1;
      SignalStatus s = store_.GetSignalStatus(signal);
      s.Highlight = s.Highlight2 = 0;
      store_.UpdateSignalStatus(signal, s);
      store_.InvalidateDevice(device, 0, 1);
      if (run.SelectedDevice == device) run.SelectedDevice = -1;
    };
    drop(run.PendingRouteEntrance);
    drop(run.PendingStackEntrance);
    ShowMessage(MessageText(hover::DescribeSignal(store_, signal)));
  }
}

void TCorvane3Window::ShowTrainStatusLine(int slot) {
  // An out-of-range slot shows nothing, and so does a slot for which TrainStatusLine returns
  // false.
  if (slot < 0 || slot >= kMaxTrainStatus) return;
  std::string line;
  if (hover::TrainStatusLine(store_, slot, line)) ShowMessage(MessageText(line));
}

// ---------------------------------------------------------------- display options

void TCorvane3Window::CmClassicDisplay() {
  // The pictures are freed and loaded again for the new mode, and the labels are erased so the new
  // background shows under them. The change is also recorded for playback.
  OptionData options = store_.GetOptionData();
  options.ClassicDisplay = options.ClassicDisplay == 0 ? 1 : 0;
  store_.UpdateOptionData(options);
  store_.Shell().CheckMenuItem(res::CM_CLASSIC_DISPLAY, options.ClassicDisplay != 0);
  pictures_.FreeDisplayResources();
  pictures_.LoadDisplayResources(options.ClassicDisplay != 0);
  EraseAllBlockLabels();
  RecordView();
  RepaintLayout();
}

// The four labels exclude one another. Turning one on turns the others off; turning one off leaves
// the others as they are. For example, with Name on, choosing Lengths gives Name 0 and Lengths 1;
// choosing Lengths again gives Lengths 0 only.
void TCorvane3Window::ToggleBlockLabel(uint8_t& flag) {
  const std::pair<uint8_t*, int> items[] = {{&ShowBlockName, res::CM_BLOCK_NAME},
                                            {&ShowBlockLengths, res::CM_BLOCK_LENGTHS},
                                            {&ShowSignalDirection, res::CM_BLOCK_SIGNAL_DIRECTION},
                                            {&ShowBlockSpeeds, res::CM_BLOCK_SPEEDS}};
  const bool on = flag == 0;
  for (const auto& [item, id] : items) {
    if (item == &flag || on) {
      *item = item == &flag && on ? 1 : 0;
      store_.Shell().CheckMenuItem(id, *item != 0);
    }
  }
  EraseAllBlockLabels();
  RepaintLayout();
}

namespace {
// Works on any byte field of OptionData through a member pointer. Any non-zero value turns to 0,
// and 0 turns to 1. The menu check is set before the store is updated.
void ToggleOption(Corvane3Data& store, uint8_t OptionData::*field, int commandId) {
  OptionData options = store.GetOptionData();
  options.*field = options.*field == 0 ? 1 : 0;
  store.Shell().CheckMenuItem(commandId, options.*field != 0);
  store.UpdateOptionData(options);
}
}  // namespace

void TCorvane3Window::CmDisplayLastAlert() {
  ToggleOption(store_, &OptionData::DisplayLastAlert, res::CM_DISPLAY_LAST_ALERT);
}
void TCorvane3Window::CmHelpMessages() { ToggleOption(store_, &OptionData::HelpMessagesOn, res::CM_HELP_MESSAGES); }
void TCorvane3Window::CmStackMessage() { ToggleOption(store_, &OptionData::StackMessage, res::CM_STACK_MESSAGE); }

// ---------------------------------------------------------------- edge pointers

QCursor EdgeCursor(int zone, bool classic) {
  // Zones outside 1..6 get the plain arrow.
  if (zone < 1 || zone > 6) return QCursor(Qt::ArrowCursor);
  // Shapes drawn once per zone: a shaft with an arrow head pointing the way a click scrolls.
  struct Shape {
    QPoint Tip, Tail;
    QPoint HotSpot;
  };
  // Entry 0 is unused so the zone indexes the table directly. Each shape is Tip, Tail and HotSpot
  // in a 32 by 32 pixmap, with the hot spot near the head.
  static const Shape shapes[7] = {{},
                                  {{2, 16}, {28, 16}, {7, 16}},   // left
                                  {{29, 15}, {3, 15}, {24, 15}},  // right
                                  {{15, 29}, {15, 3}, {15, 24}},  // bottom: down
                                  {{15, 2}, {15, 28}, {15, 7}},   // top: up
                                  {{2, 29}, {29, 2}, {0, 13}},    // right end: down and left
                                  {{29, 2}, {2, 29}, {31, 0}}};   // left end: up and right
  const Shape& shape = shapes[zone];
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  {
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor ink = classic ? Qt::white : Qt::black;
    const QColor edge = classic ? Qt::black : Qt::white;
    const QLineF line(shape.Tip, shape.Tail);
    const QLineF unit = line.unitVector();
    const QPointF d = unit.p2() - unit.p1();
    const QPointF n(-d.y(), d.x());
    // The head is a triangle: its point at Tip, its base 10 pixels back along the shaft, 7 pixels
    // out on either side. The shaft runs from that base to Tail.
    const QPointF base = QPointF(shape.Tip) + d * 10;
    const QPolygonF head({QPointF(shape.Tip), base + n * 7, base - n * 7});
    // Each shape is drawn twice: first 5 pixels wide in the edge colour, then 3 wide in the ink,
    // so the outline shows on either background. Classic Display swaps the two colours.
    for (const auto& [colour, width] : {std::pair{edge, 5}, std::pair{ink, 3}}) {
      p.setPen(QPen(colour, width));
      p.setBrush(colour);
      p.drawLine(base, QPointF(shape.Tail));
      p.drawPolygon(head);
    }
  }
  return QCursor(pixmap, shape.HotSpot.x(), shape.HotSpot.y());
}
