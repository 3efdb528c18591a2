#pragma once
#include <QByteArray>
#include <QString>

#include <optional>

namespace velmora {

// Strict decoding of the percent-encoded parts of a request target.
class UriText
{
public:
    // "%XX" escapes decoded, the result read as UTF-8; nullopt for a malformed escape or bytes that
    // are not UTF-8. "+" stays "+", as in a path.
    [[nodiscard]] static std::optional<QString> decodeComponent(QByteArrayView encoded);
    // The last value of the query parameter, with "+" read as a space; nullopt when absent or
    // undecodable.
    [[nodiscard]] static std::optional<QString> queryValue(QByteArrayView query, QByteArrayView name);
    // Strict UTF-8 (a leading byte-order mark is kept as a character).
    [[nodiscard]] static std::optional<QString> decodeUtf8(QByteArrayView bytes);
    // A decimal integer with an optional sign, or "0x" hexadecimal; surrounding blanks allowed.
    [[nodiscard]] static std::optional<qint64> parseInt(const QString &text);
};

} // namespace velmora
