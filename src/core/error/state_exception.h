#pragma once
#include "core/error/exceptions.h"

namespace velmora {

// An operation asked of an object in a state that cannot allow it (for example no free ID is
// left). Its text form is "Bad state: " followed by the message.
class StateException : public AppException
{
public:
    using AppException::AppException;
    [[nodiscard]] QString text() const override { return QStringLiteral("Bad state: ") + message(); }
};

} // namespace velmora
