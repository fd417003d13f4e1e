// Printing and the run's displays in the running program: File > Print Setup
// chooses a PDF file that the lists' Print buttons then print to; View >
// Display Performance and View > Display Train Graph open their windows, the
// graph only once the run has started and the territory has OS points.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <memory>

#include "lists/list_frame.h"
#include "lists/train_graph.h"
#include "platform/controls.h"
#include "resources/permit_slow_ids.h"
#include "resources/resource_ids.h"
#include "shell/corvane3_app.h"
#include "shell/corvane3_dec.h"
#include "shell/globals.h"
#include "store/corvane3_data.h"
#include "store/fixed_text.h"
#include "tests/shell/gui_app.h"
#include "tests/support/fake_services.h"
#include "tests/support/pdf_text.h"
#include "tests/support/short_temp_dir.h"
#include "tools/territory/demo_territory.h"

namespace {

// Both texts are compared whole against the recorded message, so any change in their wording fails
// the train graph test.
const char* const kNotStarted = "You will need to start the simulation before you can display the train graph.";
const char* const kNoOSPoints =
    "This territory does not have any OS points assigned, therefore, a train graph cannot be displayed.";

class PrintingWindowsTest : public ::testing::Test {
 protected:
  // StartShownProgram leaves a program with a shown main window; its start-up messages are cleared
  // so each test counts only its own.
  PrintingWindowsTest() {
    app_ = StartShownProgram(folder_, &messages);
    messages.Calls.clear();
  }
  Corvane3Data& store() { return *TheStore; }

  // Chooses the menu bar's item with that command id as the user does.
  static void Choose(int id) {
    const QString name = QString::number(id);
    TheMainFrame->Commands().UpdateEnabled();
    for (QAction* entry : TheMainFrame->menuBar()->actions()) {
      if (QMenu* menu = entry->menu()) {
        for (QAction* item : menu->actions()) {
          if (item->objectName() != name) continue;
          ASSERT_TRUE(item->isEnabled()) << id;
          item->trigger();
          return;
        }
      }
    }
    ADD_FAILURE() << "no menu item " << id;
  }
  // The user picks the PDF file in the print set-up dialog and accepts it.
  void ChoosePdfInPrintSetup(const QString& file) {
    bool seen = false;
    WhenModalOpens([&](QWidget* modal) {
      auto* dialog = qobject_cast<QPrintDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      seen = true;
      EXPECT_EQ(dialog->windowTitle(), "Print Setup");
      auto* printers = dialog->findChild<QComboBox*>("printers");
      ASSERT_NE(printers, nullptr);
      printers->setCurrentIndex(printers->count() - 1);  // the PDF file comes last
      auto* name = dialog->findChild<QLineEdit*>("filename");
      ASSERT_NE(name, nullptr);
      name->setText(file);
      dialog->accept();
    });
    Choose(res::CM_PRINT_SETUP);
    EXPECT_TRUE(seen);
  }
  // Marks an OS slot as in use and names it. The train graph counts such points, and a territory
  // needs at least one of them before the graph opens.
  void OSPoint(int slot, const char* name) {
    OSData os = store().GetOSData(slot);
    os.InUse = 1;
    SetFieldText(os.Name, name);
    store().UpdateOSData(slot, os);
  }

  ShortTempDir folder_;
  FakeMessageService messages;
  std::unique_ptr<TCorvane3App> app_;
};

TEST_F(PrintingWindowsTest, PrintSetupChoosesTheFileThatTheSlowOrderListPrintsTo) {
  const QString pdf = folder_.filePath("slow orders.pdf");
  ChoosePdfInPrintSetup(pdf);
  // Accepting the set-up dialog with the PDF entry leaves the shared printer set to PDF output at
  // that file; later Print buttons write there.
  EXPECT_EQ(TheMainFrame->Printer().Device().outputFormat(), QPrinter::PdfFormat);

  // A permanent, in-use order located at "Block 7" gives the slow order list one row to print.
  const int slot = store().FindFreeSlowData(1);
  SlowData order = store().GetSlowData(slot);
  order.InUse = 1;
  order.Permanent = 1;
  SetFieldText(order.Location, "Block 7");
  store().UpdateSlowData(slot, order);
  Choose(res::CM_SLOW_ORDERS);
  auto* list = qobject_cast<TListFrame*>(TheDataWindows.SlowOrders.data());
  ASSERT_NE(list, nullptr);
  auto* print = FindControl<QPushButton>(list, res::IDC_LIST_PRINT);
  ASSERT_TRUE(print->isEnabled());
  print->click();

  // PdfPages returns the text of each page of the written file. The list must fit on one page that
  // carries the title, the order's location and the page number, and printing must show no
  // message.
  const auto pages = PdfPages(pdf.toStdString());
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0].find("Slow Orders"), std::string::npos);
  EXPECT_NE(pages[0].find("Block 7"), std::string::npos);
  EXPECT_NE(pages[0].find("Page 1"), std::string::npos);
  EXPECT_TRUE(messages.Calls.empty());
}

TEST_F(PrintingWindowsTest, DisplayPerformanceOpensTheWindowWhosePrintGivesTheReport) {
  const QString pdf = folder_.filePath("performance.pdf");
  // The printer is set to PDF directly, skipping the set-up dialog.
  TheMainFrame->Printer().Device().setOutputFormat(QPrinter::PdfFormat);
  TheMainFrame->Printer().Device().setOutputFileName(pdf);
  TrainStatus train = store().GetTrainStatus(0);
  train.InUse = 1;
  SetFieldText(train.TrainId, "101");
  // A distance of 10560 is two miles of 5280 feet. With Units set to 1, the list heads the column
  // "Miles" and shows 2 in the TOTAL row.
  train.Distance = 2 * 5280;
  store().UpdateTrainStatus(0, train, 1);
  TerritoryOptions options = store().GetTerritoryOptions();
  options.Units = 1;
  store().UpdateTerritoryOptions(options);

  Choose(res::CM_PERFORMANCE);
  auto* window = qobject_cast<TListFrame*>(TheDataWindows.Performance.data());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "Performance Data");
  const QAbstractItemModel* rows = window->List()->model();
  // The TOTAL row comes first; the list has two rows in all.
  ASSERT_EQ(rows->rowCount(), 2);
  EXPECT_EQ(rows->index(0, 0).data().toString(), "TOTAL");
  EXPECT_EQ(rows->index(0, 1).data().toString(), "2");
  EXPECT_EQ(rows->headerData(1, Qt::Horizontal).toString(), "Miles");
  Choose(res::CM_PERFORMANCE);
  EXPECT_EQ(TheDataWindows.Performance.data(), window);

  // "Printer Setup" beside Print is the same set-up dialog; cancelled, the choice stays.
  bool setupSeen = false;
  // Closing the modal counts as cancelling it. The output file name must stay the PDF chosen
  // above, so the print that follows still writes there.
  WhenModalOpens([&](QWidget* modal) {
    setupSeen = qobject_cast<QPrintDialog*>(modal) != nullptr;
    if (modal) modal->close();
  });
  FindControl<QPushButton>(window, res::IDC_LIST_PRINTER_SETUP)->click();
  EXPECT_TRUE(setupSeen);
  EXPECT_EQ(TheMainFrame->Printer().Device().outputFileName(), pdf);

  FindControl<QPushButton>(window, res::IDC_LIST_PRINT)->click();
  const auto pages = PdfPages(pdf.toStdString());
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0].find("Train Performance Data"), std::string::npos);
  EXPECT_NE(pages[0].find("TOTAL"), std::string::npos);
  EXPECT_NE(pages[0].find("101"), std::string::npos);
}

TEST_F(PrintingWindowsTest, FilePrintTrackDataPrintsTheBlocksAndSwitches) {
  const QString pdf = folder_.filePath("track.pdf");
  TheMainFrame->Printer().Device().setOutputFormat(QPrinter::PdfFormat);
  TheMainFrame->Printer().Device().setOutputFileName(pdf);
  // Block 3 is made an in-use block that is not a pass-through. Its two station texts and its
  // track part print together as "WY to EY Main".
  BlockData block = store().GetBlockData(3);
  block.InUse = 1;
  block.PassThrough = 0;
  SetFieldText(block.TrackStation1, "WY");
  SetFieldText(block.TrackStation2, "EY");
  SetFieldText(block.TrackPart, "Main");
  store().UpdateBlockData(3, block);
  Choose(res::CM_PRINT_TRACK_DATA);
  const auto pages = PdfPages(pdf.toStdString());
  // Blocks and switches print as separate sections across at least two pages: block information
  // first and switch information on the last page.
  ASSERT_GE(pages.size(), 2u);
  EXPECT_NE(pages[0].find("Track Data - Block Information"), std::string::npos);
  EXPECT_NE(pages[0].find("WY to EY Main"), std::string::npos);
  EXPECT_NE(pages.back().find("Track Data - Switch Information"), std::string::npos);
  EXPECT_TRUE(messages.Calls.empty());
}

TEST_F(PrintingWindowsTest, TheTrainGraphWaitsForTheStartAndForOSPoints) {
  // Before the run starts, the item still shows an information message and opens no window.
  Choose(res::CM_TRAIN_GRAPH);
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_EQ(messages.Calls[0].Text, kNotStarted);
  EXPECT_EQ(messages.Calls[0].Icon, MessageIcon::Information);
  EXPECT_TRUE(TheDataWindows.TrainGraph.isNull());

  // A run from 6:00 with the clock at 8:00 counts as started. Without OS points, the graph still
  // refuses with the second message.
  store().SetSimStartTime(6 * 3600);
  store().SetSimClock(8 * 3600);
  store().Run.RunStarted = 1;
  messages.Calls.clear();
  Choose(res::CM_TRAIN_GRAPH);
  ASSERT_EQ(messages.Calls.size(), 1u);
  EXPECT_EQ(messages.Calls[0].Text, kNoOSPoints);
  EXPECT_TRUE(TheDataWindows.TrainGraph.isNull());

  OSPoint(0, "Ashford");
  OSPoint(1, "Bexley");
  messages.Calls.clear();
  Choose(res::CM_TRAIN_GRAPH);
  EXPECT_TRUE(messages.Calls.empty());
  auto* graph = qobject_cast<TTrainGraph*>(TheDataWindows.TrainGraph.data());
  ASSERT_NE(graph, nullptr);
  EXPECT_TRUE(graph->isVisible());
  EXPECT_EQ(graph->windowTitle(), "Train Graph");
  // Each OS point gives one line, so two points give two. Start and clock fall on the same day, so
  // the first and last days are equal.
  EXPECT_EQ(graph->GraphLayout().OSLines, 2);
  EXPECT_EQ(graph->GraphLayout().LastDay, graph->GraphLayout().FirstDay);

  // A new run or territory closes it rather than refreshing it.
  store().RefreshAllWindows();
  EXPECT_TRUE(TheDataWindows.TrainGraph.isNull());
}

// In CTC control mode one OS point is enough and no start is needed. Values typed into fields 1094
// and 1095 and applied with button 1096 must still be there after the window is closed and
// reopened.
TEST_F(PrintingWindowsTest, InCTCControlModeTheGraphOpensWithoutAStartAndKeepsItsSizes) {
  OptionData options = store().GetOptionData();
  options.CTCControlOn = 1;
  store().UpdateOptionData(options);
  OSPoint(0, "Ashford");
  Choose(res::CM_TRAIN_GRAPH);
  auto* graph = qobject_cast<TTrainGraph*>(TheDataWindows.TrainGraph.data());
  ASSERT_NE(graph, nullptr);
  FindControl<QLineEdit>(graph, 1094)->setText("45");
  FindControl<QLineEdit>(graph, 1095)->setText("75");
  FindControl<QPushButton>(graph, 1096)->click();
  graph->close();
  // Runs the deferred deletion of the closed graph so that its QPointer reads null before the
  // graph is reopened.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(TheDataWindows.TrainGraph.isNull());

  Choose(res::CM_TRAIN_GRAPH);
  graph = qobject_cast<TTrainGraph*>(TheDataWindows.TrainGraph.data());
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(FindControl<QLineEdit>(graph, 1094)->text(), "45");
  EXPECT_EQ(FindControl<QLineEdit>(graph, 1095)->text(), "75");
  EXPECT_TRUE(messages.Calls.empty());
}

}  // namespace

// This test runs outside the fixture on the demonstration territory with a fresh simulation
// status. Each report is printed to its own PDF file, chosen by setting the output name before the
// item is triggered.
TEST(PrintingMenuItems, FileMenuPrintsTheLayoutAndTheTwoSettingsReports) {
  ShortTempDir folder;
  FakeMessageService messages;
  auto app = StartShownProgram(folder, &messages);
  messages.Calls.clear();
  territory::BuildDemonstrationTerritory(*TheStore);
  TheStore->InitSimulationStatus();
  TTrainPrinter& printer = TheMainFrame->Printer();
  printer.Device().setOutputFormat(QPrinter::PdfFormat);
  struct Case {
    int command;
    const char* file;
    const char* texts[2];
    bool severalPages;
  };
  const Case cases[] = {
      {res::CM_PRINT_LAYOUT, "layout.pdf", {"Ashford", "Bexley"}, true},
      {res::CM_PRINT_ALERT_PARAMETERS, "alerts.pdf", {"Alert Parameters", "Crew Expired"}, false},
      {res::CM_PRINT_RANDOM_PERFORMANCE, "random.pdf", {"Random Performance", "TRAIN TYPES"}, false},
  };
  for (const Case& c : cases) {
    const QString pdf = folder.filePath(c.file);
    printer.Device().setOutputFileName(pdf);
    TheMainFrame->Commands().UpdateEnabled();
    QAction* item = nullptr;
    // The scan goes through every menu and keeps the last matching item; it does not stop at the
    // first.
    for (QAction* entry : TheMainFrame->menuBar()->actions())
      if (QMenu* menu = entry->menu())
        for (QAction* candidate : menu->actions())
          if (candidate->objectName() == QString::number(c.command)) item = candidate;
    ASSERT_NE(item, nullptr) << c.file;
    ASSERT_TRUE(item->isEnabled()) << c.file;
    item->trigger();
    const auto pages = PdfPages(pdf.toStdString());
    // The layout must spread over more than one page, while each settings report fits on one.
    EXPECT_EQ(PdfPageCount(pdf.toStdString()) > 1, c.severalPages) << c.file;
    std::string all;
    // The pages are joined so that each expected text may appear on any page.
    for (const auto& page : pages) all += page;
    for (const char* text : c.texts) EXPECT_NE(all.find(text), std::string::npos) << c.file << ": " << text;
  }
  EXPECT_TRUE(messages.Calls.empty());
}
