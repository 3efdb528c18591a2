/*
 * Converts shared folder records to and from JSON. Writing builds the text by hand with keys in a
 * fixed order (id, path, added_at, paused, then preview_path only when set), and listToJson joins
 * records into one compact array. Reading requires id and path as strings, treats a missing or
 * null optional key as absent, and throws AppException when a key has the wrong type. An
 * unreadable added_at falls back to the epoch instead of failing.
 */
#include "features/shared_folders/data/models/shared_folder_record.h"

#include "core/error/exceptions.h"

#include <QJsonValue>

namespace velmora {

namespace {

// JSON string literal: escapes only what JSON requires (quote, backslash, control characters)
// plus unpaired surrogates, so the text stays readable and other readers see the same value.
void appendJsonString(QString &out, const QString &value)
{
    static const char hex[] = "0123456789abcdef";
    const auto appendEscaped = [&out](char16_t c) {
        out += QLatin1String("\\u");
        for (int shift = 12; shift >= 0; shift -= 4)
            out += QLatin1Char(hex[(c >> shift) & 0xF]);
    };
    out += QLatin1Char('"');
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value.at(i).unicode();
        switch (c) {
        case u'"': out += QLatin1String("\\\""); break;
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\b': out += QLatin1String("\\b"); break;
        case u'\f': out += QLatin1String("\\f"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        default:
            if (c < 0x20) {
                appendEscaped(c);
            } else if (QChar::isHighSurrogate(c) && i + 1 < value.size() && value.at(i + 1).isLowSurrogate()) {
                // A well-formed surrogate pair is copied as is, and i skips past its low half.
                out += value.at(i);
                out += value.at(++i);
            } else if (QChar::isSurrogate(c)) {
                appendEscaped(c);
            } else {
                out += QChar(c);
            }
        }
    }
    out += QLatin1Char('"');
}

[[noreturn]] void badRecord(const QString &why)
{
    throw AppException(QStringLiteral("Invalid shared folder record: ") + why);
}

QString requiredString(const QJsonObject &object, const QString &key)
{
    const QJsonValue v = object.value(key);
    if (!v.isString())
        badRecord(QStringLiteral("\"%1\" is missing or not a string").arg(key));
    return v.toString();
}

// The value of an optional key, or an undefined value when it is missing or null; throws when it
// is present with another type.
QJsonValue optionalValue(const QJsonObject &object, const QString &key, QJsonValue::Type type,
                         const char *typeName)
{
    const QJsonValue v = object.value(key);
    // Null counts as missing, so "preview_path": null reads back as no preview.
    if (v.isUndefined() || v.isNull())
        return QJsonValue(QJsonValue::Undefined);
    if (v.type() != type)
        badRecord(QStringLiteral("\"%1\" is not a %2").arg(key, QLatin1String(typeName)));
    return v;
}

} // namespace

SharedFolderRecord::SharedFolderRecord(QString id, QString path, LocalDateTime addedAt, bool paused,
                                       std::optional<QString> previewPath)
    : m_id(std::move(id))
    , m_path(std::move(path))
    , m_addedAt(addedAt)
    , m_paused(paused)
    , m_previewPath(std::move(previewPath))
{
}

SharedFolderRecord SharedFolderRecord::copyWith(std::optional<bool> paused, std::optional<QString> previewPath,
                                                bool clearPreview) const
{
    // clearPreview wins over a given previewPath; id, path and addedAt are always kept.
    std::optional<QString> preview = m_previewPath;
    if (clearPreview)
        preview.reset();
    else if (previewPath)
        preview = std::move(previewPath);
    return SharedFolderRecord(m_id, m_path, m_addedAt, paused.value_or(m_paused), std::move(preview));
}

QString SharedFolderRecord::toJson() const
{
    QString out;
    // This is only a capacity hint; the text grows past it as needed.
    out.reserve(96 + m_path.size() * 2);
    out += QLatin1String("{\"id\":");
    appendJsonString(out, m_id);
    out += QLatin1String(",\"path\":");
    appendJsonString(out, m_path);
    out += QLatin1String(",\"added_at\":");
    appendJsonString(out, m_addedAt.toIso8601());
    out += QLatin1String(",\"paused\":");
    out += m_paused ? QLatin1String("true") : QLatin1String("false");
    // Without a preview the key is left out entirely, which fromJson reads back as none.
    if (m_previewPath) {
        out += QLatin1String(",\"preview_path\":");
        appendJsonString(out, *m_previewPath);
    }
    out += QLatin1Char('}');
    return out;
}

QString SharedFolderRecord::listToJson(const QList<SharedFolderRecord> &records)
{
    // An empty list gives "[]".
    QString out = QStringLiteral("[");
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(',');
        out += records.at(i).toJson();
    }
    out += QLatin1Char(']');
    return out;
}

SharedFolderRecord SharedFolderRecord::fromJson(const QJsonObject &object)
{
    // Both required keys are checked before any optional one, so a record missing its id fails on
    // id.
    QString id = requiredString(object, QStringLiteral("id"));
    QString path = requiredString(object, QStringLiteral("path"));

    LocalDateTime addedAt = LocalDateTime::epoch();
    const QJsonValue added = optionalValue(object, QStringLiteral("added_at"), QJsonValue::String, "string");
    if (!added.isUndefined())
        addedAt = LocalDateTime::parseIso8601(added.toString()).value_or(LocalDateTime::epoch());

    const QJsonValue paused = optionalValue(object, QStringLiteral("paused"), QJsonValue::Bool, "boolean");

    std::optional<QString> preview;
    const QJsonValue previewValue = optionalValue(object, QStringLiteral("preview_path"), QJsonValue::String, "string");
    if (!previewValue.isUndefined())
        preview = previewValue.toString();

    // A missing or null paused is undefined here, so toBool(false) makes it false.
    return SharedFolderRecord(std::move(id), std::move(path), addedAt, paused.toBool(false), std::move(preview));
}

} // namespace velmora
