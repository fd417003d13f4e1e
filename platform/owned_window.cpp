#include "platform/owned_window.h"

void SetAsideOwnedWindow(QWidget* window) {
  if (window) window->hide();
}
