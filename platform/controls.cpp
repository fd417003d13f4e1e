#include "platform/controls.h"

#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>
#include <QVariant>
#include <algorithm>

namespace {

constexpr char kShownText[] = "shownText";
constexpr int kWholeText = 32767;  // QLineEdit's own default, beyond any field's text

// Keeps a field to its limit and its characters. An edit that would take the text past the limit is refused
// whole, typed or pasted alike: a paste too long for the field keeps nothing of it rather than a cut copy of
// the clipboard. A stored text longer than the limit, shown whole, may only be shortened: characters taken
// out of it, never one put in, so that no new text past the limit is kept.
// The field's own maximum would cut a paste before any check saw it: it is set beyond any text instead.
class FieldLimit : public QValidator {
 public:
  FieldLimit(QLineEdit* field, int limit) : QValidator(field), limit_(limit) {
    connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { before_ = text; });
  }
  State validate(QString& input, int&) const override {
    if (input.size() > limit_ && !OnlyTakenOut(input)) return Invalid;
    if (allowed_.isValid() && !allowed_.pattern().isEmpty() && !allowed_.match(input).hasMatch()) return Invalid;
    return Acceptable;
  }
  int Limit() const { return limit_; }
  void Allow(const QString& pattern) { allowed_ = QRegularExpression(QRegularExpression::anchoredPattern(pattern)); }
  // A stored text is about to be shown: it stands whatever its length.
  void Admit(const QString& text) { before_ = text; }

 private:
  // Whether `input` is the text before with one run of characters taken out (or the same text).
  bool OnlyTakenOut(const QString& input) const {
    if (input.size() > before_.size()) return false;
    qsizetype head = 0;
    while (head < input.size() && input[head] == before_[head]) ++head;
    qsizetype tail = 0;
    while (head + tail < input.size() && input[input.size() - 1 - tail] == before_[before_.size() - 1 - tail]) ++tail;
    return head + tail == input.size();
  }

  const int limit_;
  QString before_;
  QRegularExpression allowed_;
};

FieldLimit* LimitOf(const QLineEdit* field) {
  return dynamic_cast<FieldLimit*>(const_cast<QValidator*>(field->validator()));
}

QLineEdit* MakeField(QWidget* parent, int id, const QString& text, int maxChars, const char* allowed) {
  auto* field = new QLineEdit(parent);
  SetControlId(field, id);
  field->setMaxLength(kWholeText);
  auto* limit = new FieldLimit(field, maxChars);
  if (allowed) limit->Allow(allowed);
  field->setValidator(limit);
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
  return MakeField(parent, id, text, kWholeText, nullptr);
}

QLineEdit* MakeTimeField(QWidget* parent, int id, const QString& text, int maxChars) {
  return MakeField(parent, id, text, maxChars, "[0-9:]*");
}

QLineEdit* MakeNumberField(QWidget* parent, int id, const QString& text, int maxDigits) {
  return MakeField(parent, id, text, maxDigits, "[0-9]*");
}

void ShowStoredText(QLineEdit* field, const QString& text) {
  // A stored value longer than the field's limit is shown whole and kept: the user may shorten it.
  if (FieldLimit* limit = LimitOf(field)) limit->Admit(text);
  field->setText(text);
  // A text wider than its field shows its start, as it reads, not the end where setText leaves the cursor.
  field->setCursorPosition(0);
  field->setProperty(kShownText, text);
}

int FieldLimitOf(const QLineEdit* field) {
  const FieldLimit* limit = LimitOf(field);
  return limit ? limit->Limit() : field->maxLength();
}

void AllowCharacters(QLineEdit* field, const QString& pattern) {
  if (FieldLimit* limit = LimitOf(field)) limit->Allow(pattern);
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
