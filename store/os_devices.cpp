/*
 * Builds each named OS point's device list by matching names. NamedDevices reads every block,
 * switch and diamond once and keeps those in use that have a name. RebuildOSDeviceLists then
 * compares each named OS point's name with that list and writes the matching device numbers back
 * into the OS record. Names and device lists are copied by byte offset out of and into the packed
 * records.
 */
#include "store/os_devices.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "store/corvane3_data.h"
#include "store/device_numbers.h"

namespace {

constexpr int kNameChars = 21;
using DeviceName = std::array<char, kNameChars>;

// A packed record's name field, copied out whole and terminated.
template <class Record>
DeviceName NameAt(const Record& record, size_t offset) {
  DeviceName name{};
  std::memcpy(name.data(), reinterpret_cast<const char*>(&record) + offset, kNameChars);
  // The last byte is forced to zero, so a name that fills all 21 bytes still compares as a string,
  // with its 21st character dropped.
  name.back() = '\0';
  return name;
}

// The names of the devices in use, read once per rebuild: device number and name, in device order
// (blocks, then switches, then diamonds).
std::vector<std::pair<int16_t, DeviceName>> NamedDevices(const Corvane3Data& store) {
  std::vector<std::pair<int16_t, DeviceName>> devices;
  auto add = [&devices](int device, const DeviceName& name) {
    // A device with an empty name is left out, so it can never be matched.
    if (name[0] != '\0') devices.emplace_back(static_cast<int16_t>(device), name);
  };
  for (int i = 0; i < kMaxBlocks; ++i) {
    const BlockData block = store.GetBlockData(i);
    if (block.InUse != 0) add(i, NameAt(block, offsetof(BlockData, Name)));
  }
  for (int i = 0; i < kMaxSwitches; ++i) {
    const SwitchData item = store.GetSwitchData(i);
    if (item.InUse != 0) add(device::SwitchNumber(i), NameAt(item, offsetof(SwitchData, Name)));
  }
  for (int i = 0; i < kMaxCrossings; ++i) {
    const CrossData diamond = store.GetCrossData(i);
    if (diamond.InUse != 0) add(device::DiamondNumber(i), NameAt(diamond, offsetof(CrossData, Name)));
  }
  return devices;
}

}  // namespace

OSDeviceList DevicesOf(const OSData& os) {
  OSDeviceList devices;
  std::memcpy(devices.data(), reinterpret_cast<const char*>(&os) + offsetof(OSData, Devices), sizeof devices);
  return devices;
}

std::vector<int> RebuildOSDeviceLists(Corvane3Data& store) {
  const auto devices = NamedDevices(store);
  std::vector<int> named;
  for (int slot = 0; slot < kMaxOSData; ++slot) {
    OSData os = store.GetOSData(slot);
    const DeviceName osName = NameAt(os, offsetof(OSData, Name));
    if (os.InUse == 0 || osName[0] == '\0') continue;
    named.push_back(slot);
    OSDeviceList found;
    // Entries past the last match stay -1. Once the list is full, the break drops any further
    // matches.
    found.fill(-1);
    size_t count = 0;
    for (const auto& [device, name] : devices) {
      if (count == found.size()) break;
      if (std::strcmp(name.data(), osName.data()) == 0) found[count++] = device;
    }
    // The list is written whole, so an OS point that has lost devices has its old entries
    // overwritten by -1.
    std::memcpy(reinterpret_cast<char*>(&os) + offsetof(OSData, Devices), found.data(), sizeof found);
    store.UpdateOSData(slot, os);
  }
  return named;
}
