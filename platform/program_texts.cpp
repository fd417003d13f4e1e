#include "platform/program_texts.h"

#include <QStringDecoder>

QString RecordText(std::string_view bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string RecordBytes(const QString& text) { return text.toLatin1().toStdString(); }

QString FileText(std::string_view bytes) {
  // The decoder is told to keep a leading byte order mark, so that the one rule below drops it.
  QStringDecoder utf8(QStringConverter::Utf8,
                      QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
  QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (utf8.hasError()) return RecordText(bytes);
  // A byte order mark an editor put first is no character of the text.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return text;
}

QString ExpandTabs(const QString& text) {
  if (!text.contains(u'\t')) return text;
  QString expanded;
  expanded.reserve(text.size() + text.size() / 4);
  qsizetype column = 0;
  for (const QChar c : text) {
    if (c == u'\t') {
      const qsizetype blanks = kTabStop - column % kTabStop;
      expanded.append(QString(blanks, u' '));
      column += blanks;
      continue;
    }
    expanded.append(c);
    column = c == u'\n' || c == u'\r' ? 0 : column + 1;
  }
  return expanded;
}
