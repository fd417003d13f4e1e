/*
 * While a HeldMessages lives it is the store's message service. Ok-only messages and notices go
 * into a queue, while questions with other buttons and boxes shown before a dialog pass straight
 * to the service that was in place. Its destructor puts that service back, flushes the pending
 * repaints and then shows the queued boxes in the order they came.
 */
#include "store/held_messages.h"

#include "store/corvane3_data.h"

HeldMessages::HeldMessages(Corvane3Data& store) : store_(store), shown_(store.Messages()) {
  store_.SetMessageService(this);
}

HeldMessages::~HeldMessages() {
  store_.SetMessageService(&shown_);
  if (held_.empty()) return;
  // What the replacement changed is painted before the first box, as a box shown at once would have it.
  store_.FlushRepaints();
  for (const Held& box : held_) {
    if (box.Notice) {
      shown_.ShowNotice(box.Text, box.Caption, box.Icon);
    } else {
      shown_.ShowMessage(box.Text, box.Caption, box.Icon, MessageButtons::Ok);
    }
  }
}

MessageResult HeldMessages::ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                                        MessageButtons buttons) {
  // A box with a choice needs the user's answer now, so it passes through. An Ok-only box is
  // queued and answered Ok at once, which is the only answer it could have had.
  if (buttons != MessageButtons::Ok) return shown_.ShowMessage(text, caption, icon, buttons);
  held_.push_back({text, caption, icon, false});
  return MessageResult::Ok;
}

void HeldMessages::ShowNotice(const std::string& text, const std::string& caption, MessageIcon icon) {
  held_.push_back({text, caption, icon, true});
}

void HeldMessages::CloseNotices() { shown_.CloseNotices(); }

void HeldMessages::ShowBeforeDialog(const std::string& text, const std::string& caption, MessageIcon icon) {
  shown_.ShowBeforeDialog(text, caption, icon);
}
