/*
 * Holds the outcome types that repositories and controllers pass around. Either keeps a Failure or
 * a value in a variant, and the variant's index tells which one it holds. toResult copies an
 * Either into the Result that screens read. Unit is the value type for operations that return
 * nothing, and any two Units compare equal.
 */
#pragma once
#include "core/error/failure.h"

#include <utility>
#include <variant>

namespace velmora {

struct Unit
{
    friend bool operator==(Unit, Unit) { return true; }
};

// Either a Failure (left) or a value (right): the return of every repository and use case.
template<typename T>
class Either
{
public:
    // Index 0 is always the Failure and index 1 is always the value, so isLeft and isRight only
    // read the variant's index.
    Either(Failure f) : m_v(std::in_place_index<0>, std::move(f)) {}
    Either(T v) : m_v(std::in_place_index<1>, std::move(v)) {}

    [[nodiscard]] bool isLeft() const { return m_v.index() == 0; }
    [[nodiscard]] bool isRight() const { return m_v.index() == 1; }
    [[nodiscard]] const Failure &left() const { return std::get<0>(m_v); }
    [[nodiscard]] const T &right() const { return std::get<1>(m_v); }
    [[nodiscard]] T &right() { return std::get<1>(m_v); }

    // Exactly one of the two handlers is called. Both must return types that the conditional
    // operator can combine.
    template<typename L, typename R>
    auto fold(L &&onLeft, R &&onRight) const
    {
        return isLeft() ? onLeft(left()) : onRight(right());
    }

    friend bool operator==(const Either &a, const Either &b) { return a.m_v == b.m_v; }

private:
    std::variant<Failure, T> m_v;
};

template<typename T>
Either<T> right(T v) { return Either<T>(std::move(v)); }
inline Either<Unit> rightUnit() { return Either<Unit>(Unit{}); }

// What controllers hand to screens: Success(value) or ErrorResult(failure).
template<typename T>
class Result
{
public:
    // Only one of the two optionals is ever set. isSuccess checks only the value, so call value()
    // only after isSuccess() and failure() only when it is false.
    static Result success(T v) { Result r; r.m_value = std::move(v); return r; }
    static Result error(Failure f) { Result r; r.m_failure = std::move(f); return r; }
    [[nodiscard]] bool isSuccess() const { return m_value.has_value(); }
    [[nodiscard]] const T &value() const { return *m_value; }
    [[nodiscard]] const Failure &failure() const { return *m_failure; }

private:
    std::optional<T> m_value;
    std::optional<Failure> m_failure;
};

template<typename T>
Result<T> toResult(const Either<T> &e)
{
    // Copies whichever side is set and leaves the Either unchanged.
    return e.isRight() ? Result<T>::success(e.right()) : Result<T>::error(e.left());
}

} // namespace velmora
