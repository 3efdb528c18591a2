/*
 * Recovers a captured exception's text by rethrowing it and reading it inside the handler.
 */
#include "features/photo_filter/data/datasources/worker_call.h"

#include "core/error/exceptions.h"

namespace velmora {

QString exceptionText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (...) {
        return currentErrorText();
    }
}

} // namespace velmora
