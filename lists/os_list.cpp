/*
 * Fills the OS Data list: one row per OS point slot that RebuildOSDeviceLists returns, holding the
 * point's name and then one text per device of the point, each device shown as a lettered number
 * by OSDeviceText.
 */
#include "lists/os_list.h"

#include <vector>

#include "engine/interlocking_devices.h"
#include "platform/program_texts.h"
#include "store/corvane3_data.h"
#include "store/fixed_text.h"

namespace {

// The column count is fixed at one Name column plus kOSDevices device columns, however many
// devices a given point has.
std::vector<list::Column> OSColumns() {
  std::vector<list::Column> columns{{"Name", Qt::AlignLeft}};
  for (int i = 0; i < kOSDevices; ++i) columns.push_back({"Block/Switch", Qt::AlignRight});
  return columns;
}

}  // namespace

// A block keeps its own number, while switch and diamond numbers are shifted down by their base,
// so a device of kSwitchBase + 2 shows as S-2. A device of none of the three kinds gives an empty
// text.
QString OSDeviceText(int16_t device) {
  if (interlocking::IsBlock(device)) return QString("B-%1").arg(device);
  if (interlocking::IsSwitch(device)) return QString("S-%1").arg(device - interlocking::kSwitchBase);
  if (interlocking::IsDiamond(device)) return QString("D-%1").arg(device - interlocking::kDiamondBase);
  return {};
}

TTOS::TTOS(Corvane3Data& store, QWidget* parent)
    : TListFrame(store,
                 list::FrameSpec{"TTOS", "OS Data", 8, 12, OSColumns(), "OS name window", /*KeepsSelection=*/true},
                 parent) {
  AddSaveColumnWidthsButton();
  AddHelpButton();
}

std::vector<list::Row> TTOS::Fill() {
  std::vector<list::Row> rows;
  // The rows follow the order of the slots RebuildOSDeviceLists hands back; Fill adds no sort of
  // its own.
  for (const int slot : RebuildOSDeviceLists(store_)) {
    const OSData os = store_.GetOSData(slot);
    list::Row row;
    row.Record = slot;
    // The name is read from at most all but the last byte of the fixed field.
    row.Texts.push_back(RecordText(FieldText(os.Name, sizeof os.Name - 1)));
    for (const int16_t device : DevicesOf(os)) row.Texts.push_back(OSDeviceText(device));
    rows.push_back(std::move(row));
  }
  return rows;
}
