#pragma once
#include "features/tunnel/data/local_api/api_reply.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

// The JSON object a signed request carries. Members that are present but not text are read in
// their text form (12345 -> "12345"); null counts as missing.
class RequestBody
{
public:
    // Throws AppException when the text is not JSON or not a JSON object.
    explicit RequestBody(const QString &body);

    [[nodiscard]] std::optional<QString> text(const char *member) const;
    // A list member's elements in text form; anything but a list gives an empty list.
    [[nodiscard]] QStringList textList(const char *member) const;

private:
    [[nodiscard]] static QString textForm(const OrderedJson &value);

    OrderedJson m_json;
};

} // namespace velmora
