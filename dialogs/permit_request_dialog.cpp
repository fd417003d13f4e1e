/*
 * Shows one engine permit request in a modeless window. Read-only fields describe the request, and
 * two typed fields take the granted times. The dialog holds the request's PermitRequestForm by
 * shared pointer. Authorized and Request Later pass the form's answer to Answered, which either
 * closes the window or puts focus back on a granted-time field. PermitRequestWindows keeps one
 * window per slot in QPointers, so a window deleted elsewhere reads as null, and it opens, raises
 * or dismisses those windows by slot.
 */
#include "dialogs/permit_request_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/dialog_kit.h"
#include "engine/engine.h"
#include "platform/controls.h"
#include "platform/owned_window.h"
#include "platform/program_texts.h"
#include "resources/permit_request_ids.h"

namespace {

// Width, in characters, of every field on the form.
constexpr int kFieldChars = 20;

QLineEdit* MakeField(QWidget* parent, int id, const std::string& text, bool typed) {
  // The permit's track, requestor and reason are record texts, read as every window reads them; the times are
  // plain digits.
  const QString shown = RecordText(text);
  // typed picks an editable time field; every other field is read-only at the same width.
  return typed ? MakeTimeField(parent, id, shown, kFieldChars) : MakeReadOnlyField(parent, id, shown, kFieldChars);
}

}  // namespace

TPermitRequestDialog::TPermitRequestDialog(QWidget* parent, Corvane3Data& store,
                                           std::shared_ptr<PermitRequestForm> request)
    : QDialog(parent), store_(store), request_(std::move(request)) {
  SetControlId(this, res::IDD_PERMIT_REQUEST);
  setWindowTitle("Permit (Track & Time) Request");
  // Modeless, so several requests can stay open beside the main window at once.
  setModal(false);

  // The form gives the starting texts once; the window does not refresh them later.
  const PermitRequestForm::Fields fields = request_->SetupWindow();
  auto* form = new QFormLayout;
  form->addRow("Track name", MakeField(this, res::IDC_PERMIT_TRACK_NAME, fields.TrackName, false));
  form->addRow("Requestor", MakeField(this, res::IDC_PERMIT_REQUESTOR, fields.Requestor, false));
  form->addRow("Reason", MakeField(this, res::IDC_PERMIT_REASON, fields.Reason, false));
  form->addRow("From time", MakeField(this, res::IDC_PERMIT_FROM_TIME, fields.FromTime, false));
  form->addRow("To time", MakeField(this, res::IDC_PERMIT_TO_TIME, fields.ToTime, false));
  // Only the two granted times take typing; the request's own From and To times stay read-only.
  form->addRow("Time Granted From", MakeField(this, res::IDC_PERMIT_GRANTED_FROM, fields.GrantedFrom, true));
  form->addRow("Time Granted To", MakeField(this, res::IDC_PERMIT_GRANTED_TO, fields.GrantedTo, true));

  QPushButton* authorized = MakeButton(this, res::IDC_PERMIT_AUTHORIZED, "Authorized");
  // Enter presses Authorized.
  authorized->setDefault(true);
  QPushButton* later = MakeButton(this, res::IDC_PERMIT_REQUEST_LATER, " Request Later");
  QPushButton* help = MakeButton(this, res::IDC_PERMIT_HELP, "Help");
  connect(authorized, &QPushButton::clicked, this, &TPermitRequestDialog::CmAuthorized);
  // Request Later goes through the overridden reject(), so Escape gives the same answer as the
  // button.
  connect(later, &QPushButton::clicked, this, &TPermitRequestDialog::reject);
  connect(help, &QPushButton::clicked, this, &TPermitRequestDialog::CmHelp);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(authorized);
  buttons->addWidget(later);
  buttons->addWidget(help);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  // Focus starts on the first field the user types in.
  Field(res::IDC_PERMIT_GRANTED_FROM)->setFocus();
}

QLineEdit* TPermitRequestDialog::Field(int id) const { return FindControl<QLineEdit>(this, id); }

void TPermitRequestDialog::CmAuthorized() {
  // Held here: the engine may let go of the request while a message box is up.
  const std::shared_ptr<PermitRequestForm> request = request_;
  // The two texts go to the form as typed. The form's answer decides whether the window closes or
  // stays.
  Answered(request->Authorize(Field(res::IDC_PERMIT_GRANTED_FROM)->text().toStdString(),
                              Field(res::IDC_PERMIT_GRANTED_TO)->text().toStdString()));
}

void TPermitRequestDialog::reject() {
  const std::shared_ptr<PermitRequestForm> request = request_;
  // Rejecting does not close the window by itself. The form's answer decides, as for Authorized.
  Answered(request->RequestLater());
}

void TPermitRequestDialog::Dismiss() {
  // The form is told first, then the window hides and is deleted later. No answer is asked of the
  // form.
  request_->Destroy();
  hide();
  deleteLater();
}

void TPermitRequestDialog::CmHelp() { ShowHelp(store_, "block permit request"); }

void TPermitRequestDialog::Answered(PermitRequestForm::Answer answer) {
  QLineEdit* field = nullptr;
  switch (answer) {
    case PermitRequestForm::Answer::Close:
      hide();
      deleteLater();  // not at once: this may run inside one of the window's own handlers
      return;
    case PermitRequestForm::Answer::StayOnGrantedFrom:
      field = Field(res::IDC_PERMIT_GRANTED_FROM);
      break;
    case PermitRequestForm::Answer::StayOnGrantedTo:
      field = Field(res::IDC_PERMIT_GRANTED_TO);
      break;
  }
  // A Stay answer returns focus to the refused field with its text selected, ready to be retyped.
  field->setFocus();
  field->selectAll();
}

PermitRequestWindows::~PermitRequestWindows() {
  // Windows still alive are deleted at once. A QPointer whose window is gone yields null, and
  // deleting null does nothing.
  for (QPointer<TPermitRequestDialog>& window : windows_) delete window.data();
}

void PermitRequestWindows::Open(int slot) {
  const std::shared_ptr<PermitRequestForm> request = engine_.PermitRequestDialog(slot);
  // A null request from the engine means nothing to show for the slot, and nothing opens.
  if (!request) return;
  // Any window already in the slot is dismissed first, so one request replaces another in the same
  // slot.
  Close(slot);
  auto* window = new TPermitRequestDialog(parent_.data(), engine_.Store(), request);
  window->adjustSize();
  // Staggered by slot, so that several open requests stay apart.
  const int offset = 24 * (slot % 10);
  QPoint at(80, 80);
  // With a parent, the window's centre is put on the parent's centre in screen coordinates;
  // without one, it starts at (80, 80).
  if (parent_) at = parent_->mapToGlobal(parent_->rect().center()) - window->rect().center();
  // Slot 3 moves the window 72 pixels right and down, and slot 13 gets the same offset as slot 3.
  // KeptBelowTheBars receives the point and the window's size and gives the final place.
  window->move(KeptBelowTheBars(parent_.data(), at + QPoint(offset, offset), window->size()));
  window->show();
  windows_[slot] = window;
}

void PermitRequestWindows::Show(int slot) {
  TPermitRequestDialog* window = Window(slot);
  if (window == nullptr) return;
  window->show();
  window->raise();
  // Raising and activating bring an open window to the front without asking the engine again.
  window->activateWindow();
}

void PermitRequestWindows::Close(int slot) {
  TPermitRequestDialog* window = Window(slot);
  if (window == nullptr) return;
  window->Dismiss();
  // The slot is cleared at once, so Window() returns null for it even before the deferred deletion
  // runs.
  windows_[slot] = nullptr;
}

void PermitRequestWindows::CloseAll() {
  for (int slot = 0; slot < kMaxPermitStatus; ++slot) {
    Close(slot);
    // The engine's request for each slot is deleted too, whether or not a window was open for it.
    engine_.DeletePermitRequestDialog(slot);
  }
}

TPermitRequestDialog* PermitRequestWindows::Window(int slot) const {
  // Out-of-range slots read as having no window, so Show and Close ignore them.
  if (slot < 0 || slot >= kMaxPermitStatus) return nullptr;
  return windows_[slot].data();
}
