#include "i18n/table_translator.h"

#include "i18n/locale_settings.h"
#include "i18n/translations.h"

namespace velmora {

TableTranslator::TableTranslator(QObject *parent) : QTranslator(parent) {}

QString TableTranslator::translate(const char *context, const char *sourceText, const char *disambiguation,
                                   int n) const
{
    Q_UNUSED(disambiguation)
    if ((context && *context) || !sourceText)
        return {};
    QVariantMap values;
    if (n >= 0) {
        values.insert(QStringLiteral("count"), n);
        values.insert(QStringLiteral("n"), n);
    }
    // A null result lets Qt fall back to other translators, then to the id itself.
    return strings().lookup(std::string_view(sourceText), values).value_or(QString());
}

} // namespace velmora
