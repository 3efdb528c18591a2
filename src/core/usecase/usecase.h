#pragma once
#include "core/error/either.h"

#include <QCoro/QCoroTask>

namespace velmora {

struct NoParams
{
    friend bool operator==(NoParams, NoParams) { return true; }
};

// The contract of every use case: one call that yields an either-value.
template<typename Type, typename Params>
class UseCase
{
public:
    virtual ~UseCase() = default;
    virtual QCoro::Task<Either<Type>> call(Params params) = 0;
};

} // namespace velmora
