#include "platform/controls.h"

#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVariant>
#include <algorithm>

namespace {

constexpr char kTypingLimit[] = "typingLimit";
constexpr char kShownText[] = "shownText";

QLineEdit* MakeField(QWidget* parent, int id, const QString& text, int maxChars, const char* allowed) {
  auto* field = new QLineEdit(parent);
  SetControlId(field, id);
  field->setProperty(kTypingLimit, maxChars);
  field->setMaxLength(maxChars);
  if (allowed) field->setValidator(new QRegularExpressionValidator(QRegularExpression(allowed), field));
  ShowStoredText(field, text);
  return field;
}

// Shows its path elided in the middle to the width it has, again whenever that changes.
class PathShowField : public QLineEdit {
 public:
  PathShowField(QWidget* parent, const QString& path) : QLineEdit(parent), path_(path) {
    setReadOnly(true);
    setToolTip(path);
    // Room for a path of usual length; a longer one is elided until the dialog is widened.
    constexpr int kUsualPathChars = 80;
    setMinimumWidth(
        std::min(fontMetrics().horizontalAdvance(path), fontMetrics().averageCharWidth() * kUsualPathChars) + Chrome());
    Elide();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLineEdit::resizeEvent(event);
    Elide();
  }

 private:
  // What the frame and the text margins take of the field's width.
  int Chrome() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect text = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    constexpr int kCursorMargins = 2 * 2;  // the line edit keeps two pixels at each end of its text
    return width() - text.width() + kCursorMargins + textMargins().left() + textMargins().right();
  }
  void Elide() {
    // Until it is laid out the field has no width of its own yet: it will have at least its least.
    const int room = std::max(width(), minimumWidth()) - Chrome();
    const QString shown = fontMetrics().elidedText(path_, Qt::ElideMiddle, std::max(0, room));
    if (shown != text()) setText(shown);
    setCursorPosition(0);
  }

  QString path_;
};

}  // namespace

QLineEdit* MakePathShowField(QWidget* parent, int id, const QString& path) {
  auto* field = new PathShowField(parent, path);
  SetControlId(field, id);
  return field;
}

void SetControlId(QObject* control, int id) { control->setObjectName(QString::number(id)); }

QPushButton* MakeButton(QWidget* parent, int id, const QString& text) {
  auto* button = new QPushButton(text, parent);
  SetControlId(button, id);
  button->setAutoDefault(false);
  return button;
}

QLineEdit* MakeReadOnlyField(QWidget* parent, int id, const QString& text, int maxChars) {
  QLineEdit* field = MakeField(parent, id, text, maxChars, nullptr);
  field->setReadOnly(true);
  return field;
}

QLineEdit* MakeTextField(QWidget* parent, int id, const QString& text, int maxChars) {
  return MakeField(parent, id, text, maxChars, nullptr);
}

QLineEdit* MakePathField(QWidget* parent, int id, const QString& text) {
  constexpr int kWholeText = 32767;  // QLineEdit's own default, beyond any path
  return MakeField(parent, id, text, kWholeText, nullptr);
}

QLineEdit* MakeTimeField(QWidget* parent, int id, const QString& text, int maxChars) {
  return MakeField(parent, id, text, maxChars, "[0-9:]*");
}

QLineEdit* MakeNumberField(QWidget* parent, int id, const QString& text, int maxDigits) {
  return MakeField(parent, id, text, maxDigits, "[0-9]*");
}

void ShowStoredText(QLineEdit* field, const QString& text) {
  // A field's own maximum would cut the text as it is set: it is widened to hold the value whole.
  const QVariant limit = field->property(kTypingLimit);
  const int typing = limit.isValid() ? limit.toInt() : field->maxLength();
  field->setMaxLength(std::max(typing, static_cast<int>(text.size())));
  field->setText(text);
  // A text wider than its field shows its start, as it reads, not the end where setText leaves the cursor.
  field->setCursorPosition(0);
  field->setProperty(kShownText, text);
}

bool TextEdited(const QLineEdit* field) {
  const QVariant shown = field->property(kShownText);
  return !shown.isValid() || field->text() != shown.toString();
}

FieldChecks& FieldChecks::Add(QLineEdit* field, std::function<bool(const QString&)> check) {
  checks_.push_back({field, std::move(check)});
  return *this;
}

bool FieldChecks::Run() const {
  for (const Check& check : checks_) {
    if (check.Accepts(check.Field->text())) continue;
    check.Field->setFocus();
    check.Field->selectAll();
    return false;
  }
  return true;
}
