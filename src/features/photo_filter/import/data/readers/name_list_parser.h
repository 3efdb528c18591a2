#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velmora {

// Turning raw text into a name list: the trimming used throughout the photo filter, plain text
// lists and recognised (OCR) text.
class NameListParser
{
public:
    // Strips leading/trailing Unicode white space (the White_Space property) and U+FEFF.
    [[nodiscard]] static QString trimName(const QString &text);
    // One name per line: split at runs of CR/LF, trim, drop empty pieces. Commas, tabs and
    // semicolons stay inside names.
    [[nodiscard]] static QStringList parseTextList(const QString &content);
    // Recognised text: split at runs of CR, LF and commas, trim, drop empty pieces.
    [[nodiscard]] static QStringList parseRecognizedText(const QString &text);
    // Strict UTF-8 decoding (a leading byte-order mark is dropped); throws AppException on
    // malformed input.
    [[nodiscard]] static QString decodeUtf8(const QByteArray &bytes);
};

} // namespace velmora
