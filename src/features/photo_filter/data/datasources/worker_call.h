#pragma once
#include "core/async/run_on_worker.h"

#include <QString>

#include <exception>

namespace velmora {

// The text form of a captured exception.
QString exceptionText(const std::exception_ptr &error);

} // namespace velmora
