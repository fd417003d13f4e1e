// The track layout printout on a PDF printer with 7.5 x 10 inches to print
// on: how many pages the drawing takes at both sizes, the state colours on a
// colour and a grey-scale printer, and the train IDs at full size only.
#include "shell/layout_printout.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "shell/display_pictures.h"
#include "shell/picture_art.h"
#include "store/fixed_text.h"
#include "tests/lists/pdf_printer_fixture.h"
#include "tests/support/pdf_images.h"
#include "tools/territory/demo_territory.h"
#include "tools/territory/territory_builder.h"

namespace {

using namespace art;

// The layout printout's pages drawn the plain way, as the window's painter draws: the same part of the
// layout, scale, clip and lossless pictures on the page, but the painter told nothing of the page's clip,
// so that every label is drawn in a painter state of its own, clipped to its box within the page, and
// shaped by drawText, and every cell's picture drawn by itself.
class PlainLayoutPrintout : public TPrintout {
 public:
  PlainLayoutPrintout(TTPrintLayout& layout, LayoutPainter& painter, const LayoutPaintState& state, int zoom)
      : TPrintout("Plain layout"), layout_(layout), painter_(painter), state_(state), cell_(16 / zoom) {
    state_.ExtentX = 200;
    state_.ExtentY = 160;
    state_.HighlightedDevice = -1;
  }
  void SetPrintParams(QPainter& dc, QSize page) override {
    layout_.SetPrintParams(dc, page);
    dc_ = &dc;
    page_ = page;
  }
  bool HasPage(int page) override { return layout_.HasPage(page); }
  void PrintPage(int page) override {
    const QRect window(0, 0, layout_.PageWidth * cell_, layout_.PageHeight * cell_);
    dc_->save();
    dc_->scale(static_cast<double>(page_.width()) / window.width(),
               static_cast<double>(page_.height()) / window.height());
    dc_->setClipRect(window);
    dc_->setRenderHint(QPainter::LosslessImageRendering);
    const bool join = std::exchange(painter_.JoinPictureRuns, false);
    Draw(*dc_, page);
    painter_.JoinPictureRuns = join;
    dc_->restore();
  }
  // The page's drawing at one device pixel a layout pixel.
  QImage Image(int page) {
    QImage image(layout_.PageWidth * cell_, layout_.PageHeight * cell_, QImage::Format_RGB32);
    image.fill(classic ? kBlack : kWhite);
    QPainter dc(&image);
    dc.setClipRect(image.rect());
    Draw(dc, page);
    return image;
  }

 private:
  void Draw(QPainter& dc, int page) {
    const QRect rect = layout_.PageRect(page);
    dc.save();
    const int x0 = std::max(0, rect.left() / cell_ * cell_ - cell_),
              y0 = std::max(0, rect.top() / cell_ * cell_ - cell_);
    const int x1 = std::min((rect.right() + 1) / cell_ * cell_ + cell_, 200 * cell_);
    const int y1 = std::min((rect.bottom() + 1) / cell_ * cell_ + cell_, 160 * cell_);
    if (classic) dc.fillRect(0, 0, x1 - x0, y1 - y0, QColor::fromRgb(kBlack));
    dc.translate(-x0, -y0);
    painter_.Paint(dc, rect, state_);
    dc.restore();
  }

  TTPrintLayout& layout_;
  LayoutPainter& painter_;
  LayoutPaintState state_;
  int cell_;

 public:
  bool classic = false;  // Classic Display: white on black

 private:
  QPainter* dc_ = nullptr;
  QSize page_;
};

class LayoutPrintoutTest : public PdfPrinterFixture {
 protected:
  LayoutPrintoutTest() {
    printer.Device().setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                               QMarginsF(0.5, 0.5, 0.5, 0.5), QPageLayout::Inch));
    pictures_.LoadDisplayResources(false);
    pictures_.LoadTrainIcons();
    state_.LabelFont = LayoutLabelFont();
  }

  // A printout measured for the printer, as a job would measure it.
  std::unique_ptr<TTPrintLayout> Measured() {
    auto printout = std::make_unique<TTPrintLayout>(store(), painter_, state_);
    QPrinter& device = printer.Device();
    QPainter dc(&device);
    printout->SetPrintParams(dc, device.pageLayout().paintRectPixels(device.resolution()).size());
    dc.end();
    return printout;
  }
  // A territory of blocks, each (first column, last column, row); their numbers.
  std::vector<int> Blocks(std::initializer_list<std::array<int, 3>> spans) {
    territory::TerritoryBuilder builder(store());
    std::vector<int> blocks;
    for (const auto& [from, to, row] : spans) {
      const std::string name = "B" + std::to_string(blocks.size());
      blocks.push_back(builder.Block({.Name = name, .From = {from, row}, .To = {to, row}}));
    }
    builder.TrainType("Passenger");
    builder.Finish();
    store().InitSimulationStatus();
    return blocks;
  }
  void Occupy(int block, int occupancy) {
    BlockStatus status = store().GetBlockStatus(block);
    status.Occupancy = static_cast<int16_t>(occupancy);
    store().UpdateBlockStatus(block, status, 1);
  }
  static int Count(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) | 0xFF000000) == colour;
    return n;
  }

  DisplayPictures pictures_;
  LayoutPainter painter_{store(), pictures_};
  LayoutPaintState state_;
};

TEST_F(LayoutPrintoutTest, TheDrawingIsTiledOverPagesAcrossThenDown) {
  // 7.5 x 10 inches hold 46 x 62 cells at full size and 93 x 125 at half size.
  struct Case {
    const char* name;
    int lastColumn;  // -1: an empty territory
    int zoom;
    int width, pageWidth, across, down;
  };
  const Case cases[] = {
      {"empty territory", -1, 1, 2, 46, 1, 1},
      {"one page and a bit", 50, 1, 52, 46, 2, 1},
      {"exactly two page widths", 90, 1, 92, 46, 3, 1},
      {"the same at half size", 90, 2, 92, 93, 1, 1},
  };
  for (const Case& c : cases) {
    store().InitTerritoryData();
    if (c.lastColumn >= 0) Blocks({{c.lastColumn - 5, c.lastColumn, 3}});
    store().ZoomDivisor = static_cast<uint8_t>(c.zoom);
    auto printout = Measured();
    EXPECT_EQ(printout->LayoutWidth, c.width) << c.name;
    EXPECT_EQ(printout->PageWidth, c.pageWidth) << c.name;
    EXPECT_EQ(printout->PagesAcross, c.across) << c.name;
    EXPECT_EQ(printout->PagesDown, c.down) << c.name;
    EXPECT_TRUE(printer.Print(nullptr, *printout));
    EXPECT_EQ(PdfPageCount(Pdf().toStdString()), c.across * c.down) << c.name;
  }
  EXPECT_TRUE(errors.empty());
}

TEST_F(LayoutPrintoutTest, LabelsAndPicturesWidenTheDrawing) {
  TextData text = store().GetTextData(0);
  SetFieldText(text.Text, "Far label");
  text.Words100[0] = 900;
  text.Words100[1] = 1200;
  text.Words100[2] = 100;
  text.Words100[3] = 20;
  store().UpdateTextData(0, text);
  const auto printout = Measured();
  EXPECT_EQ(printout->LayoutWidth, 1000 / 16 + 1 + 2);
  EXPECT_EQ(printout->LayoutHeight, 1220 / 16 + 1 + 2);
}

TEST_F(LayoutPrintoutTest, TheDemonstrationTerritoryAtBothSizes) {
  territory::BuildDemonstrationTerritory(store());
  store().InitSimulationStatus();
  struct Case {
    int zoom;
    size_t pages;
  };
  for (const Case c : {Case{1, 5}, Case{2, 3}}) {
    store().ZoomDivisor = static_cast<uint8_t>(c.zoom);
    auto printout = Measured();
    EXPECT_TRUE(printer.Print(nullptr, *printout));
    EXPECT_EQ(PdfPageCount(Pdf().toStdString()), c.pages) << "zoom " << c.zoom;
  }
}

TEST_F(LayoutPrintoutTest, StateColoursInColourAndOnAGreyScalePrinter) {
  const auto blocks = Blocks({{2, 12, 3}, {20, 30, 6}});
  Occupy(blocks[0], 3);
  Occupy(blocks[1], 1);
  auto printout = Measured();
  QImage page = printout->PageImage(1, false);
  EXPECT_GT(Count(page, kRed), 0) << "occupied";
  EXPECT_GT(Count(page, kBrightGreen), 0) << "cleared";

  page = printout->PageImage(1, true);
  EXPECT_EQ(Count(page, kRed) + Count(page, kBrightGreen), 0);
  EXPECT_GT(Count(page, kBlack), 0);

  OptionData options = store().GetOptionData();
  options.ClassicDisplay = 1;
  store().UpdateOptionData(options);
  page = printout->PageImage(1, true);
  EXPECT_EQ(Count(page, kRed) + Count(page, kBrightGreen), 0);
  EXPECT_GT(Count(page, kWhite), 0) << "the track in white on black";

  // The grey-scale printer is asked for through the printer's colour mode.
  printer.Device().setColorMode(QPrinter::GrayScale);
  EXPECT_TRUE(printer.Print(nullptr, *Measured()));
  EXPECT_EQ(PdfPageCount(Pdf().toStdString()), 1);
  EXPECT_TRUE(errors.empty());
}

TEST_F(LayoutPrintoutTest, TrainIdsPrintAtFullSizeOnly) {
  const int block = Blocks({{2, 12, 3}})[0];
  TrainStatus train{};
  train.InUse = 1;
  train.TrainIndex = -1;
  SetFieldText(train.TrainId, "Q417");
  train.HeadBlock = static_cast<int16_t>(block);
  train.RearBlock = static_cast<int16_t>(block);
  store().UpdateTrainStatus(0, train, 1);
  BlockStatus status = store().GetBlockStatus(block);
  status.Occupancy = 3;
  status.Trains[0] = 0;
  store().UpdateBlockStatus(block, status, 1);

  auto pages = Print(*Measured());
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0].find("Q417"), std::string::npos);

  store().ZoomDivisor = 2;
  pages = Print(*Measured());
  EXPECT_EQ(PdfPageCount(Pdf().toStdString()), 1);
  for (const auto& page : pages) EXPECT_EQ(page.find("Q417"), std::string::npos);
}

TEST_F(LayoutPrintoutTest, PrintedPagesLookAsIfEveryLabelWereDrawnInAStateOfItsOwn) {
  // Blocks of 20 cells, four pages' worth, their length labels crossing the pages' edges; a third of them
  // occupied by a train standing or moving, one with an ID of seven characters, one by two trains; one under
  // a permit (red labels on white).
  std::vector<int> blocks;
  {
    territory::TerritoryBuilder builder(store());
    builder.TrainType("Freight");
    for (int row = 1; row < 70; row += 2)
      for (int column = 0; column + 20 <= 70; column += 20) {
        const std::string name = "B" + std::to_string(blocks.size());
        blocks.push_back(
            builder.Block({.Name = name, .From = {column + row % 3, row}, .To = {column + row % 3 + 19, row}}));
      }
    builder.Finish();
  }
  store().InitSimulationStatus();
  int slot = 0;
  for (size_t b = 0; b < blocks.size(); b += 3) {
    BlockStatus status = store().GetBlockStatus(blocks[b]);
    status.Occupancy = 3;
    TrainStatus train = store().GetTrainStatus(slot);
    train.InUse = 1;
    train.State = 4;
    train.Speed = static_cast<int16_t>(slot % 2 == 0 ? 0 : 40);
    train.HeadBlock = train.RearBlock = static_cast<int16_t>(blocks[b]);
    SetFieldText(train.TrainId, slot == 1 ? "LONGID7" : "T" + std::to_string(slot));
    store().UpdateTrainStatus(slot, train, 1);
    status.Trains[0] = static_cast<uint16_t>(slot++);
    if (b == 3) {  // a second train in the block: its ID below the first
      train.Speed = 0;
      SetFieldText(train.TrainId, "SECOND");
      store().UpdateTrainStatus(slot, train, 1);
      status.Trains[1] = static_cast<uint16_t>(slot++);
    }
    store().UpdateBlockStatus(blocks[b], status, 1);
  }
  BlockStatus permit = store().GetBlockStatus(blocks[4]);
  permit.PermitPending = 1;
  permit.PermitPendingFrom = 9 * 3600 + 30 * 60;
  store().UpdateBlockStatus(blocks[4], permit, 1);
  state_.ShowBlockLengths = 1;

  for (const bool classic : {false, true}) {
    SCOPED_TRACE(classic ? "Classic Display" : "colours on white");
    OptionData options = store().GetOptionData();
    options.ClassicDisplay = classic ? 1 : 0;
    store().UpdateOptionData(options);
    TTPrintLayout printout(store(), painter_, state_);
    ASSERT_TRUE(printer.Print(nullptr, printout));
    ASSERT_TRUE(errors.empty());
    ASSERT_EQ(printout.PageCount, 4);
    const std::vector<QImage> printed = PdfPageImages(Pdf().toStdString(), 150);
    const std::string text = [&] {
      std::string all;
      for (const auto& page : PdfPages(Pdf().toStdString())) all += page;
      return all;
    }();
    EXPECT_NE(text.find("LONGID7"), std::string::npos);
    EXPECT_NE(text.find("09:30"), std::string::npos);
    EXPECT_NE(text.find("SECOND"), std::string::npos);
    // The pictures are kept exactly, as the window shows them: no lossy image compression smears the track.
    const QByteArray file = [&] {
      QFile pdf(Pdf());
      return pdf.open(QIODevice::ReadOnly) ? pdf.readAll() : QByteArray();
    }();
    EXPECT_TRUE(file.contains("/Subtype /Image"));
    EXPECT_FALSE(file.contains("/DCTDecode"));
    // A block's run of plain track is one picture, wider than any single picture of a cell, a train or a platform.
    int widest = 0;
    for (const QRegularExpressionMatch& width :
         QRegularExpression("/Width (\\d+)").globalMatch(QString::fromLatin1(file)))
      widest = std::max(widest, width.captured(1).toInt());
    EXPECT_GT(widest, 48);

    PlainLayoutPrintout plain(printout, painter_, state_, 1);
    plain.classic = classic;
    ASSERT_TRUE(printer.Print(nullptr, plain));
    const std::vector<QImage> expected = PdfPageImages(Pdf().toStdString(), 150);
    ASSERT_EQ(printed.size(), 4u);
    ASSERT_EQ(expected.size(), printed.size());
    for (int p = 1; p <= 4; ++p) {
      SCOPED_TRACE("page " + std::to_string(p));
      EXPECT_EQ(DifferingPixels(printed[p - 1], expected[p - 1]), 0);
      // The page image a grey-scale printer is sent, before its colours are changed.
      EXPECT_EQ(DifferingPixels(printout.PageImage(p, false), plain.Image(p)), 0);
    }
  }
}

}  // namespace
