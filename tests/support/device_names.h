// A territory's devices by the names the dispatcher knows them by, for scripts that must not depend on how
// a territory numbers its devices. A name the territory lacks fails the test and gives device 0.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "store/corvane3_data.h"
#include "store/fixed_text.h"

namespace device_names {

inline int Named(const char* kind, int count, const std::function<std::string(int)>& name, const std::string& wanted) {
  for (int i = 0; i < count; ++i)
    if (name(i) == wanted) return i;
  ADD_FAILURE() << "no " << kind << " " << wanted;
  return 0;
}

inline int Block(const Corvane3Data& store, const std::string& name) {
  return Named(
      "block", kMaxBlocks, [&store](int i) { return FieldText(store.GetBlockData(i).Name); }, name);
}
inline int Signal(const Corvane3Data& store, const std::string& name) {
  return Named(
      "signal", kMaxSignals, [&store](int i) { return FieldText(store.GetSignalData(i).Name); }, name);
}
inline int Switch(const Corvane3Data& store, const std::string& name) {
  return Named(
      "switch", kMaxSwitches, [&store](int i) { return FieldText(store.GetSwitchData(i).Name); }, name);
}

}  // namespace device_names
