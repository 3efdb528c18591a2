/*
 * Turns caught exceptions into the text that failure messages embed. An AppException supplies its
 * own text(); any other exception gets "Exception: " followed by what().
 */
#include "core/error/exceptions.h"

#include <exception>

namespace velmora {

QString errorText(const std::exception &e)
{
    if (const auto *app = dynamic_cast<const AppException *>(&e))
        return app->text();
    return QStringLiteral("Exception: ") + QString::fromUtf8(e.what());
}

QString currentErrorText()
{
    try {
        throw;
    } catch (const std::exception &e) {
        return errorText(e);
    } catch (...) {
        return QStringLiteral("Exception: unknown error");
    }
}

} // namespace velmora
