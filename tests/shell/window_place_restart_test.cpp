// A list's place across the program's own exits and starts: where the user put it stands, over the main
// window's menu and bars too; the same place read from a file an earlier build wrote is given up for one clear
// of them, as that build saved the program's own places as well.
#include <gtest/gtest.h>

#include <QMenuBar>
#include <QPointer>
#include <filesystem>
#include <memory>

#include "resources/resource_ids.h"
#include "shell/corvane3_app.h"
#include "shell/corvane3_dec.h"
#include "shell/corvane3_window.h"
#include "shell/globals.h"
#include "store/corvane3_data.h"
#include "store/settings_files.h"
#include "tests/shell/gui_app.h"
#include "tests/shell/list_window_helpers.h"
#include "tests/support/fake_services.h"
#include "tests/support/file_bytes.h"
#include "tests/support/short_temp_dir.h"

namespace {

// Where the window-column file holds a window's rectangle and the column list entry beside it.
constexpr size_t kWidthsAt = 16 + 4;
constexpr size_t kRectsAt = kWidthsAt + 4002 * 4;
constexpr int kStartTimesSlot = 7;

QWidget* OpenStartTimes() {
  EXPECT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_START_TIME));
  QWidget* list = TheDataWindows.StartTimes.data();
  EXPECT_NE(list, nullptr);
  QCoreApplication::processEvents();
  return list;
}

// The screen's top edge of the layout under the main window's menu and bars.
int LayoutTop() { return TheLayoutWindow->viewport()->mapToGlobal(QPoint(0, 0)).y(); }

TEST(WindowPlaceRestartTest, APlaceTheUserGaveOverTheBarsStandsAfterARestartAndAnEarlierBuildsDoesNot) {
  ShortTempDir folder;
  FakeMessageService messages;
  std::unique_ptr<TCorvane3App> app = StartShownProgram(folder, &messages);
  QWidget* list = OpenStartTimes();
  ASSERT_NE(list, nullptr);
  ASSERT_GE(list->geometry().top(), LayoutTop()) << "a new window opens below the bars";
  // Dragged by the user up over the menu bar.
  const QPoint over = TheMainFrame->menuBar()->mapToGlobal(QPoint(20, 2));
  list->move(over);
  QCoreApplication::processEvents();
  const QRect placed = list->geometry();
  ASSERT_LT(placed.top(), LayoutTop());
  const QSize size = list->size();
  ExitProgram(messages, app);

  app = StartShownProgram(folder, &messages);
  list = OpenStartTimes();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->geometry(), placed) << "the user's place stands after the restart";
  ExitProgram(messages, app);

  // The same file as an earlier build writes it: the place with no mark, or a place saved over the one marked.
  const std::filesystem::path path = folder.filePath("CV3 window column.tds").toStdString();
  const file_bytes::Bytes marked = file_bytes::ReadBytes(path);
  ASSERT_EQ(marked.size(), kRectsAt + 25 * 16 + 16);
  const size_t markAt = kWidthsAt + (kUserPlaceList * 102 + kStartTimesSlot) * 4;
  ASSERT_TRUE(IsUserPlaceMark(file_bytes::Peek<uint32_t>(marked, markAt))) << "the place is marked as the user's";
  const size_t leftAt = kRectsAt + kStartTimesSlot * 16;
  ASSERT_EQ(file_bytes::Peek<int32_t>(marked, leftAt), placed.x());
  struct Case {
    const char* Name;
    int32_t Mark;   // as it stands in the file
    int32_t Right;  // added to the place's left and right
  };
  const Case cases[] = {{"no mark", 0, 0}, {"the place moved since it was marked", -1, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    file_bytes::Bytes earlier = marked;
    if (c.Mark >= 0) file_bytes::Poke<uint32_t>(earlier, markAt, static_cast<uint32_t>(c.Mark));
    file_bytes::Poke<int32_t>(earlier, leftAt, placed.x() + c.Right);
    file_bytes::Poke<int32_t>(earlier, leftAt + 8, placed.x() + c.Right + size.width());
    file_bytes::WriteBytes(path, earlier);
    app = StartShownProgram(folder, &messages);
    list = OpenStartTimes();
    ASSERT_NE(list, nullptr);
    EXPECT_GE(list->geometry().top(), LayoutTop()) << "placed afresh below the bars";
    EXPECT_EQ(list->size(), size) << "at the saved size";
    ExitProgram(messages, app);
  }
}

}  // namespace
