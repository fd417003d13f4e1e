// Record texts in the running program. A track file whose names hold every
// byte from 0x20 to 0xFF, written a byte a character as the territory-building
// program and yesterday's simulator write them, reads the same characters of
// the Western code page in every list, editor, line, label and printout, and
// every editor answered with OK untouched saves the file byte for byte. Typed
// characters of that page are kept and read back the same; one it lacks is
// refused with a message naming it and its field, and nothing is kept.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "dialogs/territory_info.h"
#include "dialogs/train_dialog.h"
#include "dialogs/train_sheet.h"
#include "lists/ctc_permit_list.h"
#include "lists/detector_list.h"
#include "lists/list_frame.h"
#include "lists/permit_list.h"
#include "lists/slow_list.h"
#include "lists/train_type_list.h"
#include "platform/bar_fields.h"
#include "platform/controls.h"
#include "platform/program_texts.h"
#include "resources/permit_slow_ids.h"
#include "resources/resource_ids.h"
#include "resources/territory_info_ids.h"
#include "resources/territory_list_ids.h"
#include "resources/train_ids.h"
#include "resources/train_list_ids.h"
#include "shell/corvane3_app.h"
#include "shell/corvane3_dec.h"
#include "shell/corvane3_window.h"
#include "shell/display_pictures.h"
#include "shell/globals.h"
#include "shell/layout_painter.h"
#include "shell/layout_view.h"
#include "store/corvane3_data.h"
#include "store/file_results.h"
#include "store/fixed_text.h"
#include "store/track_file.h"
#include "store/train_codes.h"
#include "tests/shell/gui_app.h"
#include "tests/shell/list_window_helpers.h"
#include "tests/support/fake_services.h"
#include "tests/support/file_bytes.h"
#include "tests/support/pdf_text.h"
#include "tests/support/short_temp_dir.h"
#include "tools/territory/territory_builder.h"

// A text as a failure shows it.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

using territory::End;

// Windows-1252, written out here apart from the program: bytes 0x80-0x9F, the five the page leaves empty
// read as the control character of their number; every other byte is the character of its number.
const char16_t kHigh[] =
    u"\u20AC\x81\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152\x8D\u017D\x8F"
    u"\x90\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\x9D\u017E\u0178";

// Each byte becomes one QChar. Bytes 0x80-0x9F go through kHigh and every other byte keeps its own
// number, so 0xFC gives ü and 0x80 gives €, as the first test expects.
QString Page(const std::string& bytes) {
  QString text;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    text += QChar(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t{b});
  }
  return text;
}

// The bytes of a text every character of which the page holds.
std::string PageBytes(const QString& text) {
  std::string bytes;
  for (const QChar c : text) {
    int b = c.unicode();
    if (b > 0xFF || (b >= 0x80 && b < 0xA0)) {
      b = static_cast<int>(std::find(std::begin(kHigh), std::end(kHigh), c.unicode()) - std::begin(kHigh)) + 0x80;
    }
    EXPECT_LT(b, 0x100) << "no byte holds " << QString(c).toStdString();
    bytes += static_cast<char>(b);
  }
  return bytes;
}

// A message as the message box shows it: marked UTF-8, or record texts.
QString Shown(const std::string& message) {
  // The comparison rfind(mark, 0) == 0 only tests whether the text begins with the UTF-8
  // byte-order mark, which is then stripped.
  const std::string mark = "\xEF\xBB\xBF";
  return message.rfind(mark, 0) == 0 ? QString::fromStdString(message.substr(mark.size())) : Page(message);
}

// What a PDF's text layer can give back of a text: the characters that put ink on the page, each run of
// them a word (a no-break space prints as a blank; the controls and the soft hyphen print nothing).
std::vector<std::string> InkWords(const QString& text) {
  std::vector<std::string> words;
  QString word;
  for (const QChar c : text + QChar(' ')) {
    if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) {
      if (!word.isEmpty()) words.push_back(word.toStdString());
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

// A page that keeps the texts drawn on it, one after another, as the painter hands them over.
class DrawnTexts : public QPaintDevice {
 public:
  QString Texts() const { return engine_.Texts; }

 private:
  class Engine : public QPaintEngine {
   public:
    // Declaring every feature keeps the painter from emulating any feature on top of this engine.
    Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    // Texts are joined with no separator, so callers can only test whether a name appears
    // somewhere inside the result.
    void drawTextItem(const QPointF&, const QTextItem& item) override { Texts += item.text(); }
    Type type() const override { return QPaintEngine::User; }
    QString Texts;
  };
  QPaintEngine* paintEngine() const override { return &engine_; }
  // The page is 3200 by 2560 pixels at 96 dpi, which is 200 by 160 layout cells of 16 pixels, the
  // extent the layout is painted over below.
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
        return 3200;
      case PdmHeight:
        return 2560;
      case PdmWidthMM:
        return 847;
      case PdmHeightMM:
        return 677;
      case PdmNumColors:
        return INT_MAX;
      case PdmDepth:
        return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 96;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
      default:
        return QPaintDevice::metric(metric);
    }
  }
  // The engine is mutable because paintEngine is const yet must hand out a writable engine.
  mutable Engine engine_;
};

template <class Record>
std::vector<uint8_t> BytesOf(const Record& record) {
  // The result is a copy of the record's raw bytes, sizeof record of them, padding included.
  const auto* p = reinterpret_cast<const uint8_t*>(&record);
  return std::vector<uint8_t>(p, p + sizeof record);
}

// There is one train and one slow order per block, and track k's name in tracks_ is block k's.
// Permits go on the first kPermits tracks and platforms on the first kPlatforms blocks.
constexpr int kBlocks = 23;
constexpr int kPlatforms = 12;
constexpr int kPermits = 12;

class RecordTextsTest : public ::testing::Test {
 protected:
  // The territory is written to yesterday.trk and then opened through the menu, so every later
  // read goes through the program's own load of that file.
  RecordTextsTest() {
    app_ = StartShownProgram(folder_, &messages);
    Build();
    // Written as yesterday's program writes it, then opened as the user opens it: File > Change Territory.
    SetFieldText(store().TrackFilePath, In("yesterday.trk"));
    EXPECT_EQ(TrackFile(store()).Write(In("yesterday.trk"), 0), file_result::kDone);
    store().LoadedChangeCount = store().ChangeCount;  // nothing to save first
    // The file dialog opened by Change Territory is answered with yesterday.trk.
    OnModal<QFileDialog>(
        [this](QFileDialog* dialog) { AnswerFileDialog(dialog, QString::fromStdString(In("yesterday.trk"))); });
    EXPECT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_CHANGE_TERRITORY));
    EXPECT_EQ(FieldText(store().TrackFilePath), In("yesterday.trk"));
    // Printing goes into print.pdf, so Printed can read the text of whatever was printed.
    TheMainFrame->Printer().Device().setOutputFormat(QPrinter::PdfFormat);
    TheMainFrame->Printer().Device().setOutputFileName(QString::fromStdString(Pdf()));
    // Messages raised while the file was opened are dropped, so each test sees only its own.
    messages.Calls.clear();
  }
  Corvane3Data& store() { return *TheStore; }
  std::string In(const std::string& name) const { return folder_.filePath(QString::fromStdString(name)).toStdString(); }
  std::string Pdf() const { return In("print.pdf"); }

  // The next `n` bytes of the run 0x20 ... 0xFF, 0x20 ... .
  std::string Next(size_t n) {
    std::string bytes;
    for (size_t i = 0; i < n; ++i, ++cursor_) bytes += static_cast<char>(0x20 + cursor_ % 0xE0);
    return bytes;
  }

  // The builder first lays out plain ASCII records, then every text is overwritten with bytes from
  // Next. Block k spans columns 2+8k to 7+8k on row 4, and location W sits at the first block and
  // E at the last. Every train runs from W to E.
  void Build() {
    territory::TerritoryBuilder t(store());
    std::vector<int> blocks;
    for (int k = 0; k < kBlocks; ++k) {
      blocks.push_back(t.Block({.Name = "B" + std::to_string(k),
                                .From = {2 + 8 * k, 4},
                                .To = {7 + 8 * k, 4},
                                .Station1 = "A",
                                .Station2 = "B",
                                .Track = "T" + std::to_string(k)}));
    }
    t.Location("W", blocks.front(), End::Left);
    t.Location("E", blocks.back(), End::Right);
    for (int k = 1; k < kBlocks; ++k) t.Location("L" + std::to_string(k), blocks[static_cast<size_t>(k)], End::Left);
    for (int k = 0; k < kPlatforms; ++k) t.Platform("P" + std::to_string(k), blocks[static_cast<size_t>(k)]);
    for (int k = 0; k < kMaxTrainTypes; ++k) t.TrainType("Type" + std::to_string(k));
    for (int k = 0; k < kMaxDetectors; ++k) t.Detector("Detector" + std::to_string(k));
    for (int k = 0; k < kBlocks; ++k) {
      t.Train({.Id = "T" + std::to_string(k), .Type = 0, .Entrance = "W", .Exit = "E", .EntranceMinutes = 360 + k});
    }
    for (int k = 0; k < kPermits; ++k)
      t.Permit({.Track = "A-B T" + std::to_string(k), .Requestor = "R", .Reason = "S"});
    for (int k = 0; k < kBlocks; ++k) t.SlowOrder({.Location = "Track A-B T" + std::to_string(k)});
    t.StartTime(300, {});
    t.Finish();

    // Every text, a byte a character, each kind running through the bytes 0x20-0xFF.
    for (int k = 0; k < kBlocks; ++k) {
      // Each block takes 2+2+8 bytes, which over 23 blocks is 276 bytes.
      BlockData block = store().GetBlockData(blocks[static_cast<size_t>(k)]);
      SetFieldText(block.TrackStation1, Next(2));
      SetFieldText(block.TrackStation2, Next(2));
      SetFieldText(block.TrackPart, Next(8));
      store().UpdateBlockData(blocks[static_cast<size_t>(k)], block);
      // The track's name is kept in the same form as the builder's "A-B Tk", so permits and slow
      // orders can be pointed at the renamed tracks.
      tracks_.push_back(FieldText(block.TrackStation1) + "-" + FieldText(block.TrackStation2) + " " +
                        FieldText(block.TrackPart));
    }
    for (int slot = 0; slot < kMaxLocations; ++slot) {
      OrgData org = store().GetOrgData(slot);
      // Slots not in use are skipped, so locations_ holds only the names that are in use, in slot
      // order.
      if (org.InUse != 1) continue;
      // The two a train enters and leaves by have names of two characters, a train's field for them.
      SetFieldText(org.Name, Next(slot < 2 ? 2 : 4));
      store().UpdateOrgData(slot, org);
      locations_.push_back(FieldText(org.Name));
    }
    for (int k = 0; k < kPlatforms; ++k) {
      PlatformData platform = store().GetPlatformData(k);
      SetFieldText(platform.Name, Next(20));
      store().UpdatePlatformData(k, platform);
      platforms_.push_back(FieldText(platform.Name));
    }
    for (int k = 0; k < kMaxTrainTypes; ++k) {
      TrainType type = store().GetTrainType(k);
      SetFieldText(type.Name, Next(20));
      store().UpdateTrainType(k, type);
      types_.push_back(FieldText(type.Name));
    }
    for (int k = 0; k < kMaxDetectors; ++k) {
      DetectorData detector = store().GetDetectorData(k);
      SetFieldText(detector.Description, Next(20));
      store().UpdateDetectorData(k, detector);
      detectors_.push_back(FieldText(detector.Description));
    }
    for (int k = 0; k < kBlocks; ++k) {
      TrainData train = store().GetTrainData(k);
      SetFieldText(train.TrainId, Next(10));
      SetFieldText(train.Description, Next(20));
      // The trains are repointed at the new names of the two end locations, since the old W and E
      // names no longer exist.
      SetFieldText(train.Entrance, locations_[0]);
      SetFieldText(train.Exit, locations_[1]);
      store().UpdateTrainData(k, train);
    }
    for (int k = 0; k < kPermits; ++k) {
      PermitData permit = store().GetPermitData(k);
      // The permit names its track by the track's new name; without this it would still name the
      // builder's "A-B Tk".
      SetFieldText(permit.TrackName, tracks_[static_cast<size_t>(k)]);
      SetFieldText(permit.Requestor, Next(20));
      SetFieldText(permit.Reason, Next(30));
      store().UpdatePermitData(k, permit);
    }
    for (int k = 0; k < kBlocks; ++k) {
      SlowData order = store().GetSlowData(k);
      // The slow order's location is "Track " followed by the track name, the same form the
      // builder used.
      SetFieldText(order.Location, "Track " + tracks_[static_cast<size_t>(k)]);
      store().UpdateSlowData(k, order);
    }
  }

  // The pointer on the middle of a cell of the layout, and the message line it shows.
  QString LineAt(int column, int row) {
    store().Run.Loading = 0;
    // Cells are 16 pixels, and the pointer goes to a cell's centre, so column 3, row 4 is the
    // point (56, 72).
    TheLayoutWindow->EvMouseMove(QPoint(column * 16 + 8, row * 16 + 8));
    return MessageField->text();
  }

  // The text printed by `print`, a line of each page after another.
  std::string Printed(const std::function<void()>& print) {
    // An old PDF is removed first, so a print that writes nothing leaves no pages to read.
    std::remove(Pdf().c_str());
    print();
    std::string text;
    for (const std::string& page : PdfPages(Pdf())) text += page;
    return text;
  }

  ShortTempDir folder_;
  FakeMessageService messages;
  std::unique_ptr<TCorvane3App> app_;
  size_t cursor_ = 0;
  std::vector<std::string> tracks_, locations_, platforms_, types_, detectors_;
};

TEST_F(RecordTextsTest, TheTerritoryHoldsEveryByteAndEachReadsAsOneCharacterOfThePage) {
  // 0xE0 is the 224-byte run, so at least 896 bytes have been handed out, four full passes.
  EXPECT_GE(cursor_, 0xE0u * 4) << "each kind of text runs through the bytes";
  std::string all;
  for (int b = 0; b < 0x100; ++b) all += static_cast<char>(b);
  const QString page = Page(all);
  // The 256 bytes must give 256 characters, one character per byte.
  EXPECT_EQ(page.size(), 0x100);
  // The program's own RecordText and RecordBytes must agree with this file's independent table in
  // both directions.
  EXPECT_EQ(RecordText(all), page);
  EXPECT_EQ(RecordBytes(page), all) << "every byte reads and writes back as it was";
  // Here 0xFC, 0x80, 0x93, 0x94 and 0x96 are expected to read as ü, €, the two curly quotes and
  // the en dash.
  EXPECT_EQ(RecordText("Z\xFC"
                       "rich \x80 \x93q\x94 \x96"),
            QString::fromUtf8("Zürich € “q” –"));
}

// Each list, editor, line and printout over the territory against the bytes kept in the file.
TEST_F(RecordTextsTest, EveryWindowShowsTheSameCharacters) {
  // Shown reads from the program, and Expected is built from the bytes the file keeps.
  struct Case {
    const char* Window;
    std::function<QStringList()> Shown;
    QStringList Expected;
  };
  auto pages = [](const std::vector<std::string>& texts, const QString& before = {}) {
    QStringList list;
    for (const std::string& text : texts) list << before + Page(text);
    return list;
  };
  std::vector<std::string> requestors, reasons, permitTracks, ids, references, descriptions;
  for (int k = 0; k < kPermits; ++k) {
    permitTracks.push_back(FieldText(store().GetPermitData(k).TrackName));
    requestors.push_back(FieldText(store().GetPermitData(k).Requestor));
    reasons.push_back(FieldText(store().GetPermitData(k).Reason));
  }
  // The run's records name them too: each train on its way in, each permit waiting for its start.
  for (int k = 0; k < kBlocks; ++k) {
    // Every train gets a status marked Scheduled, with its ID copied byte for byte, so the Active
    // Train List shows each one.
    TrainStatus train = store().GetTrainStatus(k);
    train.InUse = 1;
    train.TrainIndex = static_cast<int16_t>(k);
    std::memcpy(train.TrainId, store().GetTrainData(k).TrainId, sizeof train.TrainId);
    train.State = TrainState::Scheduled;
    store().UpdateTrainStatus(k, train, 1);
  }
  for (int k = 0; k < kPermits; ++k) {
    // Every permit gets a pending status, so the Active Block Permit List shows each one.
    PermitStatus permit = store().GetPermitStatus(k);
    permit.InUse = 1;
    permit.PermitIndex = static_cast<int16_t>(k);
    permit.State = kPermitPending;
    store().UpdatePermitStatus(k, permit);
  }
  for (int k = 0; k < kBlocks; ++k) {
    ids.push_back(FieldText(store().GetTrainData(k).TrainId));
    references.push_back(ids.back() + "-" + std::to_string(k));  // as every list of trains names a train
    descriptions.push_back(FieldText(store().GetTrainData(k).Description));
  }
  // The rows of a list, the columns given joined by "|", in a fixed order (the lists' own orders are
  // theirs to test).
  auto columns = [](int command, QPointer<QWidget>& slot, std::vector<int> indexes) {
    return [command, &slot, indexes] {
      const TListFrame* list = ChooseListCommand<TListFrame>(command, slot);
      QStringList rows;
      for (const int index : indexes) {
        const QStringList texts = ColumnTexts(list, index);
        // The first column sets the row count, one empty string per row, and later columns are
        // appended to those rows.
        if (rows.isEmpty()) rows = QStringList(texts.size(), QString());
        for (qsizetype r = 0; r < texts.size(); ++r) rows[r] += (index == indexes.front() ? "" : "|") + texts[r];
      }
      rows.sort();
      return rows;
    };
  };
  // Expected rows are built in the same "|"-joined form and sorted the same way. The before prefix
  // goes only on the first field, as with "Track " in the slow-order rows.
  auto rows = [](std::vector<std::vector<std::string>> fields, const QString& before = {}) {
    QStringList list;
    for (size_t r = 0; r < fields.front().size(); ++r) {
      QString row;
      for (size_t f = 0; f < fields.size(); ++f) row += (f == 0 ? before : "|") + Page(fields[f][r]);
      list << row;
    }
    list.sort();
    return list;
  };
  // Editors are read in slot order without sorting, so their expected lists are built in slot
  // order too.
  auto editors = [](int count, const std::function<QString(int)>& read) {
    return [count, read] {
      QStringList shown;
      for (int slot = 0; slot < count; ++slot) shown << read(slot);
      return shown;
    };
  };

  const Case cases[] = {
      {"Block Permits list", columns(res::CM_BLOCK_PERMITS, TheDataWindows.BlockPermits, {1, 5, 6}),
       rows({permitTracks, requestors, reasons})},
      {"block permit editor, track",
       editors(kPermits,
               [this](int slot) {
                 // The dialog is only constructed and never executed, so its controls are read as
                 // it fills them on opening.
                 TPermitInfo dialog(TheMainFrame, store(), slot);
                 return FindControl<QComboBox>(&dialog, res::IDC_PERMIT_DEF_TRACK)->currentText();
               }),
       pages(permitTracks)},
      {"block permit editor, requestor and reason",
       editors(kPermits,
               [this](int slot) {
                 TPermitInfo dialog(TheMainFrame, store(), slot);
                 return FindControl<QLineEdit>(&dialog, res::IDC_PERMIT_DEF_REQUESTOR)->text() + "|" +
                        FindControl<QLineEdit>(&dialog, res::IDC_PERMIT_DEF_REASON)->text();
               }),
       [&] {
         QStringList both;
         for (int k = 0; k < kPermits; ++k) both << Page(requestors[k]) + "|" + Page(reasons[k]);
         return both;
       }()},
      {"Slow Orders list", columns(res::CM_SLOW_ORDERS, TheDataWindows.SlowOrders, {1}), rows({tracks_}, "Track ")},
      {"Slow Orders list, train type columns",
       [] {
         const TListFrame* list = ChooseListCommand<TListFrame>(res::CM_SLOW_ORDERS, TheDataWindows.SlowOrders);
         QStringList headers;
         // Starting at column 6 and stepping by 2, the columns give one header per train type,
         // each expected as the type's name followed by "(Left)".
         for (int c = 6; c < list->List()->model()->columnCount(); c += 2)
           headers << list->List()->model()->headerData(c, Qt::Horizontal).toString();
         return headers;
       },
       [&] {
         QStringList headers;
         for (const std::string& type : types_) headers << Page(type) + "(Left)";
         return headers;
       }()},
      {"slow order editor, name and train types",
       editors(kBlocks,
               [this](int slot) {
                 TSlowInfo dialog(TheMainFrame, store(), slot);
                 QString text = FindControl<QComboBox>(&dialog, res::IDC_SLOW_NAME)->currentText();
                 // Dialog k checks only train-type label k, which spreads the type checks over the
                 // first kMaxTrainTypes dialogs.
                 if (slot < kMaxTrainTypes)
                   text += "|" + FindControl<QLabel>(&dialog, res::IDC_SLOW_TYPE_LABELS[slot])->text();
                 return text;
               }),
       [&] {
         QStringList shown;
         for (int k = 0; k < kBlocks; ++k)
           shown << "Track " + Page(tracks_[k]) + (k < kMaxTrainTypes ? "|" + Page(types_[k]) : QString());
         return shown;
       }()},
      {"Train Data window", columns(res::CM_TRAIN_SCHEDULE, TheDataWindows.TrainData, {0, 1}),
       rows({references, descriptions})},
      {"train property sheet, ID, description, type and platforms",
       editors(kBlocks,
               [this](int slot) {
                 // The sheet is shown and each page is selected in turn before any of its controls
                 // are read.
                 TTrainSheet sheet(TheMainFrame, store(), "Edit Train", slot, 0, false);
                 sheet.show();
                 for (int page = 0; page < sheet.PageCount(); ++page) sheet.SelectPage(page);
                 QString text = FindControl<QLineEdit>(&sheet, res::IDC_TRAIN_ID)->text() + "|" +
                                FindControl<QLineEdit>(&sheet, res::IDC_TRAIN_DESCRIPTION)->text() + "|" +
                                FindControl<QComboBox>(&sheet, res::IDC_TRAIN_TYPE)->currentText();
                 // Only trains 0-9 check a platform label, each at the train's own index.
                 if (slot < 10) text += "|" + FindControl<QLabel>(&sheet, res::IDC_PASSENGER_PLATFORMS[slot])->text();
                 return text;
               }),
       [&] {
         QStringList shown;
         for (int k = 0; k < kBlocks; ++k) {
           // Every train was built with type 0, so every sheet is expected to show the first
           // type's name.
           shown << Page(ids[k]) + "|" + Page(descriptions[k]) + "|" + Page(types_[0]) +
                        (k < 10 ? "|" + Page(platforms_[k]) : QString());
         }
         return shown;
       }()},
      {"Train Type list", columns(res::CM_TRAIN_TYPES, TheDataWindows.TrainTypes, {0}), rows({types_})},
      {"train type editor",
       editors(kMaxTrainTypes,
               [this](int slot) {
                 TTrainType dialog(TheMainFrame, store(), slot);
                 return FindControl<QLineEdit>(&dialog, res::IDC_TYPE_DESCRIPTION)->text();
               }),
       pages(types_)},
      {"Wayside Detectors list", columns(res::CM_WAYSIDE_DETECTORS, TheDataWindows.Detectors, {0}), rows({detectors_})},
      {"wayside detector display",
       editors(kMaxDetectors,
               [this](int slot) {
                 TDetectorInfo dialog(TheMainFrame, store(), slot);
                 return FindControl<QLineEdit>(&dialog, res::IDC_DETECTOR_NAME)->text();
               }),
       pages(detectors_)},
      {"Entrance/Exit Locations list", columns(res::CM_ENTRANCE_EXIT, TheDataWindows.EntranceExit, {0}),
       rows({locations_})},
      {"Active Train List", columns(res::CM_ACTIVE_TRAINS, TheDataWindows.ActiveTrains, {0}), rows({ids})},
      {"Active Block Permit List", columns(res::CM_ACTIVE_PERMITS, TheDataWindows.ActivePermits, {2, 6, 7}),
       rows({permitTracks, requestors, reasons})},
      {"message line on each location",
       editors(static_cast<int>(locations_.size()),
               [this](int k) {
                 const OrgData org = store().GetOrgData(k);
                 const QString line = LineAt(org.CellX, org.CellY);
                 // The name is the text from the seventh character up to the quote before "
                 // Priority".
                 return line.mid(6, line.indexOf("\" Priority") - 6);
               }),
       pages(locations_)},
      {"message line on each block",
       editors(kBlocks,
               [this](int k) {
                 // Column 2+8k+1 is the second cell of block k, so block 0 is probed at column 3.
                 const QString line = LineAt(2 + 8 * k + 1, 4);
                 const int from = line.indexOf("Name \"") + 6;
                 return line.mid(from, line.indexOf("\",  Spd") - from);
               }),
       pages(tracks_)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Window);
    const QStringList shown = c.Shown();
    ASSERT_EQ(shown.size(), c.Expected.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i], c.Expected[i]) << "row " << i;
    }
  }
  // No case may have raised a message.
  EXPECT_TRUE(messages.Calls.empty()) << messages.Calls.front().Text;

  // The printouts and the layout's labels, as far as print has ink for a character.
  struct Print {
    const char* Report;
    std::function<void()> Run;
    std::vector<std::string> Texts;
  };
  // The layout's labels: the locations' names, drawn by the layout's painter.
  {
    // The whole layout, 200 by 160 cells, is painted onto DrawnTexts. The painter's scope ends
    // before Texts is read.
    DisplayPictures pictures;
    pictures.LoadDisplayResources(false);
    DrawnTexts page;
    {
      QPainter painter(&page);
      LayoutPaintState state;
      state.ExtentX = 200;
      state.ExtentY = 160;
      state.LabelFont = LayoutLabelFont();
      LayoutPainter(store(), pictures).Paint(painter, QRect(0, 0, 3200, 2560), state);
    }
    for (const std::string& name : locations_) {
      // A location's label shows a name of a letter and a blank as the letter alone.
      const QString shown = Page(name.size() > 1 && name[1] == ' ' ? name.substr(0, 1) : name);
      EXPECT_TRUE(page.Texts().contains(shown)) << shown.toStdString();
    }
  }
  std::vector<std::string> requestorsAndReasons = requestors;
  // The report's reason column shows what the dialog types, 20 characters, of the 30 a reason holds.
  for (const std::string& reason : reasons) requestorsAndReasons.push_back(reason.substr(0, 20));
  const Print prints[] = {
      {"block permit printout",
       [] {
         ChooseListCommand<TListFrame>(res::CM_BLOCK_PERMITS, TheDataWindows.BlockPermits);
         FindControl<QPushButton>(TheDataWindows.BlockPermits.data(), 1050)->click();
       },
       requestorsAndReasons},
      {"train data report",
       [] {
         ChooseListCommand<TListFrame>(res::CM_TRAIN_SCHEDULE, TheDataWindows.TrainData);
         FindControl<QPushButton>(TheDataWindows.TrainData.data(), res::CM_TRAIN_PRINT)->click();
       },
       ids},
  };
  for (const Print& p : prints) {
    SCOPED_TRACE(p.Report);
    // The PDF text can only be searched for its inked words, so each text is split with InkWords
    // and each word must appear somewhere in the report.
    const std::string text = Printed(p.Run);
    ASSERT_FALSE(text.empty());
    for (const std::string& bytes : p.Texts) {
      for (const std::string& word : InkWords(Page(bytes))) {
        EXPECT_NE(text.find(word), std::string::npos) << word;
      }
    }
  }
}

// Every editor opened on each record and answered with OK untouched: the track file saved afterwards is the
// one the program opened, byte for byte.
TEST_F(RecordTextsTest, EveryEditorAnsweredWithOkUntouchedSavesTheSameFile) {
  // The change count as loaded, set back just before the save below.
  const int32_t loadedChanges = store().ChangeCount;
  for (int slot = 0; slot < kPermits; ++slot) {
    TPermitInfo dialog(TheMainFrame, store(), slot);
    FindControl<QPushButton>(&dialog, 1)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  for (int slot = 0; slot < kBlocks; ++slot) {
    TSlowInfo dialog(TheMainFrame, store(), slot);
    FindControl<QPushButton>(&dialog, 1)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  for (int slot = 0; slot < kBlocks; ++slot) {
    TTrainSheet sheet(TheMainFrame, store(), "Edit Train", slot, 0, false);
    sheet.show();
    for (int page = 0; page < sheet.PageCount(); ++page) sheet.SelectPage(page);
    FindControl<QPushButton>(&sheet, 1)->click();
    EXPECT_FALSE(sheet.isVisible());
  }
  for (int slot = 0; slot < kMaxTrainTypes; ++slot) {
    TTrainType dialog(TheMainFrame, store(), slot);
    // accept is virtual in QDialog, so this call through the base reference still reaches any
    // override in TTrainType.
    static_cast<QDialog&>(dialog).accept();
  }
  // Messages that are not errors are allowed; only an error message fails the test.
  for (const MessageCall& call : messages.Calls) {
    if (call.Icon == MessageIcon::Error) ADD_FAILURE() << Shown(call.Text).toStdString();
  }
  store().ChangeCount = loadedChanges;
  ASSERT_EQ(TrackFile(store()).Write(In("today.trk"), 0), file_result::kDone);
  // The saved file must equal the opened one byte for byte, so no untouched editor may change even
  // a padding byte.
  EXPECT_TRUE(file_bytes::ReadBytes(In("today.trk")) == file_bytes::ReadBytes(In("yesterday.trk")));
}

// Typed into the real editors: what the page holds is kept and reads back the same in the lists; what it
// lacks is refused where it was typed, by a message naming the character, the field and its length, and
// nothing is kept; the saved file is the one opened.
TEST_F(RecordTextsTest, TypedCharactersThePageHoldsAreKeptAndOthersAreRefused) {
  // Every one of these characters is in the page, so all of them must be kept.
  const QString held = QString::fromUtf8("Café €“q”—ßŽ");
  // A new block permit with held texts: stored a byte a character, shown the same in the list.
  {
    // Slot -1 opens a new definition. The track and both times are filled in, so the only thing
    // under test is the requestor.
    TPermitInfo dialog(TheMainFrame, store(), -1);
    FindControl<QComboBox>(&dialog, res::IDC_PERMIT_DEF_TRACK)->setCurrentIndex(0);
    FindControl<QLineEdit>(&dialog, res::IDC_DEF_FROM_TIME)->insert("0700");
    FindControl<QLineEdit>(&dialog, res::IDC_DEF_TO_TIME)->insert("0800");
    QLineEdit* requestor = FindControl<QLineEdit>(&dialog, res::IDC_PERMIT_DEF_REQUESTOR);
    requestor->clear();
    requestor->insert(held);
    FindControl<QPushButton>(&dialog, 1)->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted) << (messages.Calls.empty() ? "" : messages.Calls[0].Text);
  }
  // The new permit goes into the first free slot, kPermits, and its requestor is stored as the
  // page bytes of what was typed.
  EXPECT_EQ(FieldText(store().GetPermitData(kPermits).Requestor), PageBytes(held));
  // A new definition on a track whose name goes beyond ASCII names that track, byte for byte.
  const std::string chosenTrack = FieldText(store().GetPermitData(kPermits).TrackName);
  EXPECT_NE(std::find(tracks_.begin(), tracks_.end(), chosenTrack), tracks_.end()) << chosenTrack;
  {
    TSlowInfo dialog(TheMainFrame, store(), -1);
    QComboBox* name = FindControl<QComboBox>(&dialog, res::IDC_SLOW_NAME);
    // The track is picked by its shown name, which must match the decoded bytes of block 5's track
    // name.
    name->setCurrentIndex(name->findText("Track " + Page(tracks_[5])));
    FindControl<QCheckBox>(&dialog, res::IDC_SLOW_PERMANENT)->setChecked(true);
    FindControl<QPushButton>(&dialog, 1)->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_EQ(FieldText(store().GetSlowData(kBlocks).Location), "Track " + tracks_[5]);
  // Column 5 is the requestor column of the Block Permits list, as in the earlier case {1, 5, 6}.
  EXPECT_TRUE(
      ColumnTexts(ChooseListCommand<TListFrame>(res::CM_BLOCK_PERMITS, TheDataWindows.BlockPermits), 5).contains(held));
  {
    TTrainSheet sheet(TheMainFrame, store(), "Edit Train", 0, 0, false);
    sheet.show();
    QLineEdit* id = FindControl<QLineEdit>(&sheet, res::IDC_TRAIN_ID);
    id->clear();
    id->insert(QString::fromUtf8("Zürich€"));
    FindControl<QPushButton>(&sheet, 1)->click();
    EXPECT_FALSE(sheet.isVisible());
  }
  // The typed ü and € are stored as the single bytes 0xFC and 0x80.
  EXPECT_EQ(FieldText(store().GetTrainData(0).TrainId), "Z\xFCrich\x80");
  EXPECT_TRUE(ColumnTexts(ChooseListCommand<TListFrame>(res::CM_TRAIN_SCHEDULE, TheDataWindows.TrainData), 0)
                  .contains(QString::fromUtf8("Zürich€-0")));
  messages.Calls.clear();
  // Both saves set ChangeCount to 0, so typed.trk and refused.trk can differ only by something a
  // refused edit kept.
  store().ChangeCount = 0;
  ASSERT_EQ(TrackFile(store()).Write(In("typed.trk"), 0), file_result::kDone);

  // Each case types the text into one editor and presses OK. Character is the first character of
  // Typed that the page lacks, and Limit is the field's length as the message must state it.
  struct Refused {
    const char* Editor;
    QString Typed;
    QString Character;  // the first the page lacks
    const char* Field;
    int Limit;
    std::function<bool(const QString&)> TypeAndOk;  // true when the editor stayed open
  };
  Engine& engine = TheLayoutWindow->TheEngine();
  const Refused refused[] = {
      {"train sheet, description", QString::fromUtf8("Café € 東 😀 ß"), QString::fromUtf8("東"), "Train Description", 20,
       [this](const QString& typed) {
         TTrainSheet sheet(TheMainFrame, store(), "Edit Train", 1, 0, false);
         sheet.show();
         QLineEdit* field = FindControl<QLineEdit>(&sheet, res::IDC_TRAIN_DESCRIPTION);
         field->clear();
         field->insert(typed);
         FindControl<QPushButton>(&sheet, 1)->click();
         return sheet.isVisible();
       }},
      {"train sheet, ID", QString::fromUtf8("😀1"), QString::fromUtf8("😀"), "Train ID", 10,
       [this](const QString& typed) {
         TTrainSheet sheet(TheMainFrame, store(), "Edit Train", 2, 0, false);
         sheet.show();
         QLineEdit* field = FindControl<QLineEdit>(&sheet, res::IDC_TRAIN_ID);
         field->clear();
         field->insert(typed);
         FindControl<QPushButton>(&sheet, 1)->click();
         return sheet.isVisible();
       }},
      {"train sheet, multiple entries", QString::fromUtf8("Łódź"), QString::fromUtf8("Ł"), "New Train ID (row 1)", 10,
       [this](const QString& typed) {
         TTrainSheet sheet(TheMainFrame, store(), "Edit Train", 3, 0, false);
         sheet.show();
         for (int page = 0; page < sheet.PageCount(); ++page) sheet.SelectPage(page);
         QComboBox* exit = FindControl<QComboBox>(&sheet, res::IDC_MULTIPLE_EXITS[0]);
         QComboBox* entrance = FindControl<QComboBox>(&sheet, res::IDC_MULTIPLE_ENTRANCES[0]);
         exit->setCurrentIndex(1);
         entrance->setCurrentIndex(1);
         FindControl<QLineEdit>(&sheet, res::IDC_MULTIPLE_TRAIN_IDS[0])->insert(typed);
         FindControl<QPushButton>(&sheet, 1)->click();
         return sheet.isVisible();
       }},
      {"block permit editor, reason", QString::fromUtf8("東京"), QString::fromUtf8("東"), "Reason", 20,
       [this](const QString& typed) {
         TPermitInfo dialog(TheMainFrame, store(), -1);
         FindControl<QComboBox>(&dialog, res::IDC_PERMIT_DEF_TRACK)->setCurrentIndex(0);
         FindControl<QLineEdit>(&dialog, res::IDC_DEF_FROM_TIME)->insert("0700");
         FindControl<QLineEdit>(&dialog, res::IDC_DEF_TO_TIME)->insert("0800");
         FindControl<QLineEdit>(&dialog, res::IDC_PERMIT_DEF_REASON)->clear();
         FindControl<QLineEdit>(&dialog, res::IDC_PERMIT_DEF_REASON)->insert(typed);
         FindControl<QPushButton>(&dialog, 1)->click();
         // A result other than Accepted means the dialog refused OK and stayed open.
         return dialog.result() != QDialog::Accepted;
       }},
      {"CTC block permit editor, requestor", QString::fromUtf8("Ωmega"), QString::fromUtf8("Ω"), "Requestor", 20,
       [this, &engine](const QString& typed) {
         TCTCPermitInfo dialog(TheMainFrame, store(), engine, -1);
         FindControl<QComboBox>(&dialog, res::IDC_PERMIT_DEF_TRACK)->setCurrentIndex(0);
         FindControl<QLineEdit>(&dialog, res::IDC_PERMIT_DEF_REQUESTOR)->clear();
         FindControl<QLineEdit>(&dialog, res::IDC_PERMIT_DEF_REQUESTOR)->insert(typed);
         FindControl<QPushButton>(&dialog, 1)->click();
         return dialog.result() != QDialog::Accepted;
       }},
      {"CTC train data dialog, ID", QString::fromUtf8("Ж7"), QString::fromUtf8("Ж"), "Train ID", 10,
       [this](const QString& typed) {
         // Train 0's status is marked in use before the CTC train data dialog is opened on it.
         TrainStatus train = store().GetTrainStatus(0);
         train.InUse = 1;
         store().UpdateTrainStatus(0, train, 1);
         TTrainDialog dialog(TheMainFrame, store(), 0);
         FindControl<QLineEdit>(&dialog, res::IDC_TRAIN_DIALOG_ID)->clear();
         FindControl<QLineEdit>(&dialog, res::IDC_TRAIN_DIALOG_ID)->insert(typed);
         FindControl<QPushButton>(&dialog, 1)->click();
         return dialog.result() != QDialog::Accepted;
       }},
      {"Territory Information, printed", QString::fromUtf8("José 李"), QString::fromUtf8("李"), "Author", 30,
       [this](const QString& typed) {
         // The dialog is reached through the menu, and its visibility is noted right after Print
         // is clicked. It is then rejected so Dispatch can return.
         bool open = false;
         std::remove(Pdf().c_str());
         WhenModalOpens([&](QWidget* modal) {
           auto* dialog = dynamic_cast<TTerritoryData*>(modal);
           ASSERT_NE(dialog, nullptr);
           FindControl<QLineEdit>(dialog, res::IDC_TERRITORY_AUTHOR)->insert(typed);
           FindControl<QPushButton>(dialog, res::IDC_TERRITORY_PRINT)->click();
           open = dialog->isVisible();
           dialog->reject();
         });
         EXPECT_TRUE(TheMainFrame->Commands().Dispatch(res::CM_ABOUT_TERRITORY));
         // The PDF was removed beforehand, so finding no pages means the refused text stopped the
         // print.
         EXPECT_TRUE(PdfPages(Pdf()).empty()) << "nothing printed";
         return open;
       }},
  };
  // Each editor must stay open and raise exactly one error message. The message must begin by
  // naming the character and the field, and must state the field's limit.
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.Editor);
    messages.Calls.clear();
    EXPECT_TRUE(r.TypeAndOk(r.Typed)) << "the editor stays open";
    ASSERT_EQ(messages.Calls.size(), 1u);
    const QString message = Shown(messages.Calls[0].Text);
    EXPECT_EQ(messages.Calls[0].Icon, MessageIcon::Error);
    EXPECT_TRUE(message.startsWith("The character \"" + r.Character + "\" typed in field \"" + r.Field + "\""))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QString("up to %1 characters").arg(r.Limit))) << message.toStdString();
  }
  store().ChangeCount = 0;
  ASSERT_EQ(TrackFile(store()).Write(In("refused.trk"), 0), file_result::kDone);
  // Neither typed.trk nor refused.trk had its change count raised, so any difference between them
  // would be a refused text that was kept.
  EXPECT_TRUE(file_bytes::ReadBytes(In("refused.trk")) == file_bytes::ReadBytes(In("typed.trk")))
      << "nothing refused was kept";
}

}  // namespace
