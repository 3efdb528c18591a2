/*
 * Implements Failure's shared auth instance, its printed form and its hash. toString looks up a
 * kind's name by its position in a table, so the table must follow the enum's order. The hash
 * mixes the same fields that operator== compares.
 */
#include "core/error/failure.h"

namespace velmora {

const Failure &Failure::auth()
{
    static const Failure instance(Kind::Auth, QStringLiteral("Not logged in"));
    return instance;
}

QString Failure::toString() const
{
    static const char *const prefixes[] = {"server", "network", "cache", "file", "tunnel", "auth"};
    return QStringLiteral("Failure.%1(message: %2, stackTrace: %3)")
        .arg(QLatin1String(prefixes[static_cast<int>(m_kind)]), m_message,
             m_stackTrace ? *m_stackTrace : QStringLiteral("null"));
}

size_t qHash(const Failure &f, size_t seed) noexcept
{
    return qHashMulti(seed, static_cast<int>(f.kind()), f.message(), f.stackTrace().has_value(),
                      f.stackTrace().value_or(QString()));
}

} // namespace velmora
