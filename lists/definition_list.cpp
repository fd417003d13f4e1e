/*
 * Runs one table of definitions as a list window. The constructor wires the buttons, a
 * double-click and a right-click menu to the commands. New, Edit and Delete act through the
 * subclass's slot hooks (FindFree, RunDialog, Free) and then refill the rows with ListBuild, so
 * the shown list follows the table. Dialogs run only while a DialogLock on the store is held. The
 * chosen sort key is kept for Sort().
 */
#include "lists/definition_list.h"

#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include "dialogs/dialog_kit.h"
#include "platform/printer.h"
#include "resources/permit_slow_ids.h"
#include "store/corvane3_data.h"
#include "store/current_operation.h"

TDefinitionList::TDefinitionList(Corvane3Data& store, list::FrameSpec spec, DefinitionListTexts texts, QWidget* parent)
    : TListFrame(store, std::move(spec), parent), texts_(std::move(texts)) {
  connect(AddButton(res::IDC_LIST_NEW, "New"), &QPushButton::clicked, this, &TDefinitionList::CmAdd);
  connect(AddButton(res::IDC_LIST_DELETE, "Delete"), &QPushButton::clicked, this, &TDefinitionList::CmDelete);
  connect(AddButton(res::IDC_LIST_EDIT, "Edit"), &QPushButton::clicked, this, &TDefinitionList::Edit);
  AddSaveColumnWidthsButton();
  connect(AddButton(res::IDC_LIST_PRINT, "Print"), &QPushButton::clicked, this, &TDefinitionList::CmPrint);
  connect(AddButton(res::IDC_LIST_PRINTER_SETUP, "Printer Setup", 0, 120), &QPushButton::clicked, this,
          &TDefinitionList::CmPrinterSetup);
  connect(AddButton(res::IDC_LIST_SORT_TRACK, "Sort Track", 1), &QPushButton::clicked, this,
          &TDefinitionList::CmSortTrack);
  connect(AddButton(res::IDC_LIST_SORT_TIME, "Sort Time", 1), &QPushButton::clicked, this,
          &TDefinitionList::CmSortTime);
  AddHelpButton(1);

  // A double-click opens the selected definition for editing, and so does Enter on a row, which
  // the frame re-emits as the view's double-click.
  connect(List(), &QTableView::doubleClicked, this, [this] { Edit(); });
  List()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(List(), &QWidget::customContextMenuRequested, this, &TDefinitionList::PopupMenu);
}

// The dialog runs only while the lock is held; when it is not, false comes back and no dialog
// opens, the same answer as Cancel.
bool TDefinitionList::RunLocked(int slot, QWidget* owner) {
  DialogLock lock(store_);
  return lock.Held() && RunDialog(slot, owner);
}

void TDefinitionList::CmAdd() {
  // A full table refuses New before any dialog opens: with a Capacity of 50, the message's one %d
  // reads 50.
  if (FindFree() < 0) {
    store_.ShowMessage(QString::asprintf(texts_.TableFull.c_str(), texts_.Capacity).toStdString(), MessageIcon::Error);
    return;
  }
  // The list is refilled whatever the dialog answered, unlike Edit, which refills only on OK.
  RunLocked(-1, NewDialogOwner());
  ListBuild();
  List()->setFocus();
}

void TDefinitionList::Edit() {
  CurrentOperationGuard operation(store_, Spec().ClassName + "::Edit");
  const int slot = SelectedRecord(texts_.EditNone, texts_.EditMany);
  if (slot < 0) return;
  // Only OK changes the record, so only then is the list refilled; focus returns to the list
  // either way.
  if (RunLocked(slot, parentWidget())) ListBuild();
  List()->setFocus();
}

void TDefinitionList::CmDelete() {
  CurrentOperationGuard operation(store_, Spec().ClassName + "::CmDelete");
  const int slot = SelectedRecord(texts_.DeleteNone, texts_.DeleteMany);
  if (slot < 0) return;
  // The edit tables are backed up before the slot is freed.
  store_.BackupEditTables();
  Free(slot);
  ListBuild();
  List()->setFocus();
}

void TDefinitionList::ChangeSort(SortKey key) {
  // Choosing the sort already in force rebuilds nothing.
  if (sortKey_ == key) return;
  sortKey_ = key;
  ListBuild();
}

void TDefinitionList::PopupMenu(const QPoint& at) {
  // The press has already selected the row under the pointer.
  const auto rows = List()->selectionModel()->selectedRows();
  // Exactly one selected row is needed; with none or several, the matching text shows and no menu
  // opens.
  if (rows.isEmpty() || rows.size() > 1) {
    store_.ShowMessage(rows.isEmpty() ? texts_.PopupNone : texts_.PopupMany, MessageIcon::Error);
    return;
  }
  // Up without a loop of its own, so the peer is answered while it shows; a replacement of the run closes it
  // (the list's refill) rather than let it act on a row of the run before.
  delete popup_.data();
  popup_ = new QMenu(this);
  popup_->setAttribute(Qt::WA_DeleteOnClose);
  // Queued, so that the menu has closed before an edit dialog or a question opens.
  connect(popup_->addAction("New"), &QAction::triggered, this, &TDefinitionList::CmAdd, Qt::QueuedConnection);
  connect(popup_->addAction("Edit"), &QAction::triggered, this, &TDefinitionList::Edit, Qt::QueuedConnection);
  connect(popup_->addAction("Delete"), &QAction::triggered, this, &TDefinitionList::CmDelete, Qt::QueuedConnection);
  popup_->popup(List()->viewport()->mapToGlobal(at));
}

void TDefinitionList::CmPrint() {
  // With no program printer, nothing prints and no message shows. The printout covers the records
  // in the order the rows show them.
  TTrainPrinter* printer = TheTrainPrinter();
  if (!printer) return;
  const std::unique_ptr<TPrintout> printout = MakePrintout(RecordsShown());
  printer->Print(this, *printout);
}

void TDefinitionList::CmPrinterSetup() {
  if (TTrainPrinter* printer = TheTrainPrinter()) printer->Setup(this);
}
