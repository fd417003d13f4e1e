// A property sheet: pages on tabs over OK, Cancel, Apply and Help. Each page
// fills its controls when it is first shown (SetActive), checks them when the
// user leaves it (KillActive) and stores them on OK or Apply (Check, then
// Apply); a page that refuses keeps the sheet open on itself, and then no page
// has stored anything. Apply is enabled once a page reports a change and
// greyed again after the change is stored. Ctrl+Tab and Ctrl+PageDown go to
// the next page, Ctrl+Shift+Tab and Ctrl+PageUp to the one before, wherever
// the focus is in the sheet; no field takes them.
#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>
#include <vector>

class QPushButton;
class QTabWidget;

class PropertyPage : public QWidget {
  Q_OBJECT

 public:
  PropertyPage(const QString& title, int templateId);
  const QString& Title() const { return title_; }

  // Fills the controls; called each time the page comes to the front.
  virtual void SetActive() {}
  // Checks the page's fields before another page is shown; false keeps this page.
  virtual bool KillActive() { return true; }
  // Checks every field the page would store, storing nothing; false has shown the refusal.
  virtual bool Check() { return true; }
  // Stores the page; false keeps the sheet open on this page.
  virtual bool Apply() { return true; }
  virtual void Help() {}

 signals:
  // A field was changed by the user: the sheet enables Apply.
  void Changed();

 private:
  QString title_;
};

class PropertySheet : public QDialog {
  Q_OBJECT

 public:
  PropertySheet(QWidget* parent, const QString& caption, int startPage = 0);

  // The sheet takes the page; pages show in the order added.
  void AddPage(PropertyPage* page);
  PropertyPage* CurrentPage() const;
  PropertyPage* Page(int index) const;
  int PageCount() const { return static_cast<int>(pages_.size()); }
  // Brings a page to the front, as a click on its tab does (the current page may refuse).
  bool SelectPage(int index);
  // Apply, as its button: every page is checked, then every page stores itself; all pages or none. False
  // when one refused.
  bool ApplyAll();
  // A sheet that only shows its pages has no Apply button.
  void HideApplyButton();

  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void TabChosen(int index);
  // Shows the page after a refusal, without the checks of leaving the current one.
  void ShowRefusingPage(int index);
  // The page `step` pages on from the current one, round from the last to the first, with the focus in its
  // first field.
  void TurnPage(int step);

  QTabWidget* tabs_;
  QPushButton* apply_;
  std::vector<QPushButton*> buttons_;  // OK, Cancel, Apply, Help
  std::vector<PropertyPage*> pages_;
  int startPage_;
  int shownPage_ = -1;
};
