// An OS point's device list: the blocks, switches and diamonds that carry its
// name. The OS point list stores it when it is built, and the territory
// builder stores it the same way, so that opening the list changes nothing of
// a fresh territory.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "store/records.h"

class Corvane3Data;

using OSDeviceList = std::array<int16_t, kOSDevices>;

// Recomputes every named OS point's device list and stores it: blocks in use whose name equals the OS
// point's (letter case counts), then switches, then diamonds in use, as device numbers, up to ten; -1 after.
// Returns the OS slots that have a name, in slot order.
std::vector<int> RebuildOSDeviceLists(Corvane3Data& store);

// A stored OS point's device list.
OSDeviceList DevicesOf(const OSData& os);
