#include "i18n/text_template.h"

#include <QLocale>

#include <cmath>

namespace velmora {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// Index just past the closing brace of a placeholder starting at `open`, or -1.
qsizetype placeholderEnd(const QString &text, qsizetype open)
{
    qsizetype i = open + 1;
    while (i < text.size() && isNameChar(text[i]))
        ++i;
    if (i == open + 1 || i >= text.size() || text[i] != u'}')
        return -1;
    return i + 1;
}

} // namespace

QString TextTemplate::valueText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 1e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'f', QLocale::FloatingPointShortest);
    }
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        return QString::number(value.toULongLong());
    default:
        return value.toString();
    }
}

QString TextTemplate::fill(const QString &text, const QVariantMap &values)
{
    if (values.isEmpty() || !text.contains(u'{'))
        return text;
    QString out;
    out.reserve(text.size() + 16);
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype open = text.indexOf(u'{', pos);
        if (open < 0)
            break;
        const qsizetype end = placeholderEnd(text, open);
        if (end < 0) {
            out += QStringView(text).mid(pos, open + 1 - pos);
            pos = open + 1;
            continue;
        }
        out += QStringView(text).mid(pos, open - pos);
        const QString name = text.mid(open + 1, end - open - 2);
        const auto it = values.constFind(name);
        if (it != values.constEnd())
            out += valueText(*it);
        else
            out += QStringView(text).mid(open, end - open);
        pos = end;
    }
    out += QStringView(text).mid(pos);
    return out;
}

QStringList TextTemplate::placeholders(const QString &text)
{
    QStringList names;
    qsizetype pos = 0;
    while ((pos = text.indexOf(u'{', pos)) >= 0) {
        const qsizetype end = placeholderEnd(text, pos);
        if (end < 0) {
            ++pos;
            continue;
        }
        names << text.mid(pos + 1, end - pos - 2);
        pos = end;
    }
    return names;
}

} // namespace velmora
