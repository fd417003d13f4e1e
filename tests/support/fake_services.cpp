/*
 * Bodies of the recording fakes: each message is recorded before it is answered from its script,
 * the open-window questions search vectors the test fills, and each playback record's bytes are
 * copied.
 */
#include "tests/support/fake_services.h"

#include <algorithm>

MessageResult FakeMessageService::ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                                              MessageButtons buttons) {
  Calls.push_back({text, caption, icon, buttons});
  // Calls.back() is handed over only after the push, so WhileShown sees the call already recorded.
  if (WhileShown) WhileShown(Calls.back());
  // With no scripted answer left, the reply is whatever a fresh NullMessageService gives for the
  // same arguments.
  if (answers_.empty()) return NullMessageService().ShowMessage(text, caption, icon, buttons);
  const MessageResult answer = answers_.front();
  answers_.pop_front();
  return answer;
}

bool FakeListService::IsListOpen(ListWindow list) {
  return std::find(OpenLists.begin(), OpenLists.end(), list) != OpenLists.end();
}

bool FakeListService::IsArrivalWindowOpen(int index) {
  return std::find(OpenArrivalWindows.begin(), OpenArrivalWindows.end(), index) != OpenArrivalWindows.end();
}

bool FakeListService::IsPlatformWindowOpen(int platform) {
  return std::find(OpenPlatformWindows.begin(), OpenPlatformWindows.end(), platform) != OpenPlatformWindows.end();
}

void FakePlaybackSink::RecordChange(PlaybackKind kind, int32_t index, const void* record, uint32_t size) {
  // The record's size bytes are copied at once, so later changes to the caller's record do not
  // show in Calls.
  const auto* bytes = static_cast<const uint8_t*>(record);
  Calls.push_back({kind, index, std::vector<uint8_t>(bytes, bytes + size)});
}
