#include "platform/program_texts.h"

#include <QStringDecoder>
#include <array>

#include "store/whole_file/code_page.h"

using code_page::ByteOf;
using code_page::CharacterOf;

QString RecordText(std::string_view bytes) {
  // Sized to the byte count up front because each byte yields exactly one UTF-16 unit, and the
  // loop writes every slot.
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* out = text.data();
  for (const char byte : bytes) *out++ = QChar(CharacterOf(static_cast<unsigned char>(byte)));
  return text;
}

QString FirstUnheld(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (ByteOf(text[i].unicode()) >= 0) continue;
    // A high surrogate followed by its low one is returned whole, so a refusal names the full
    // character rather than half of it.
    const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    return text.mid(i, pair ? 2 : 1);
  }
  return {};
}

std::string RecordBytes(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(text.size()));
  for (qsizetype i = 0; i < text.size(); ++i) {
    const int byte = ByteOf(text[i].unicode());
    if (byte >= 0) {
      bytes += static_cast<char>(byte);
      continue;
    }
    bytes += '?';
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
  }
  return bytes;
}

QString UnheldCharacterRefusal(const QString& character, const QString& field, int limit) {
  return QString(
             "The character \"%1\" typed in field \"%2\" cannot be stored.  The field holds up to %3 characters, "
             "each a character of the Western (Windows-1252) code page: letters with accents, the euro sign and "
             "the typographic quotes and dashes, but no other script or symbol.")
      .arg(character, field)
      .arg(limit);
}

QString FileText(std::string_view bytes) {
  // The decoder is told to keep a leading byte order mark, so that the one rule below drops it.
  QStringDecoder utf8(QStringConverter::Utf8,
                      QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
  QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  // Any invalid sequence drops the UTF-8 reading for the whole file; no part of it is kept.
  if (utf8.hasError()) return RecordText(bytes);
  // A byte order mark an editor put first is no character of the text.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return text;
}

QString MessageText(std::string_view bytes) {
  // Empty or unmarked bytes read as record text; the mark is stripped before UTF-8 decoding so it
  // is never shown.
  if (bytes.substr(0, kUtf8TextMark.size()) != kUtf8TextMark) return RecordText(bytes);
  bytes.remove_prefix(kUtf8TextMark.size());
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string MessageBytes(const QString& text) {
  // A text the records hold goes out as record bytes, which MessageText reads back unchanged.
  if (RecordHolds(text)) return RecordBytes(text);
  return std::string(kUtf8TextMark) + text.toStdString();
}

QString ExpandTabs(const QString& text) {
  if (!text.contains(u'\t')) return text;
  QString expanded;
  expanded.reserve(text.size() + text.size() / 4);
  qsizetype column = 0;
  for (const QChar c : text) {
    if (c == u'\t') {
      // From column 3 this gives 8 - 3 = 5 blanks and moves to column 8; from column 8 it gives a
      // full 8.
      const qsizetype blanks = kTabStop - column % kTabStop;
      expanded.append(QString(blanks, u' '));
      column += blanks;
      continue;
    }
    expanded.append(c);
    // Either line break starts a new line, so column counting restarts from 0.
    column = c == u'\n' || c == u'\r' ? 0 : column + 1;
  }
  return expanded;
}
