// The boxes of a replacement of the run, held until every window shows the run that took its place.
#pragma once

#include <string>
#include <vector>

#include "store/services.h"

class Corvane3Data;

// While it lives, the store's boxes that ask nothing (Ok only: a refused file, a damaged one) are held; when
// it ends they come up in order, each as it would have come. A replacement of the run holds those of its load
// from before the load empties the store until the windows show what it left, so that what the user sees
// behind a box belongs to one run. A question, and a box that speaks of the dialog opened next, still go to
// the user at once.
class HeldMessages : public MessageService {
 public:
  explicit HeldMessages(Corvane3Data& store);
  ~HeldMessages() override;
  HeldMessages(const HeldMessages&) = delete;
  HeldMessages& operator=(const HeldMessages&) = delete;

  MessageResult ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                            MessageButtons buttons) override;
  void ShowNotice(const std::string& text, const std::string& caption, MessageIcon icon) override;
  void ShowBeforeDialog(const std::string& text, const std::string& caption, MessageIcon icon) override;
  // The notices shown before this replacement close; its own, still held, come up as it ends.
  void CloseNotices() override;
  bool HintShowing() const override { return shown_.HintShowing(); }

 private:
  struct Held {
    std::string Text;
    std::string Caption;
    MessageIcon Icon;
    bool Notice;  // shown with nobody waiting for its closing
  };
  Corvane3Data& store_;
  MessageService& shown_;
  std::vector<Held> held_;
};
