/*
 * Defines Failure, a value type made of a kind, a message and an optional stack trace that
 * repositories return upward. Named factories build each kind. The one auth failure is shared by
 * reference, with a fixed message. Equality and qHash cover all three fields, so a Failure can be
 * used as a key in both Qt and standard hashed containers.
 */
#pragma once
#include <QHash>
#include <QString>

#include <optional>

namespace velmora {

// The closed set of ways an operation can fail, as repositories report them upward.
class Failure
{
public:
    // The order of these kinds matters, because toString maps each kind to its name by its
    // position.
    enum class Kind { Server, Network, Cache, File, Tunnel, Auth };

    Failure(Kind kind, QString message, std::optional<QString> stackTrace = std::nullopt)
        : m_kind(kind), m_message(std::move(message)), m_stackTrace(std::move(stackTrace)) {}

    // Each factory only fixes the kind; the message and the optional trace pass through unchanged.
    static Failure server(QString message, std::optional<QString> st = std::nullopt) { return {Kind::Server, std::move(message), std::move(st)}; }
    static Failure network(QString message, std::optional<QString> st = std::nullopt) { return {Kind::Network, std::move(message), std::move(st)}; }
    static Failure cache(QString message, std::optional<QString> st = std::nullopt) { return {Kind::Cache, std::move(message), std::move(st)}; }
    static Failure file(QString message, std::optional<QString> st = std::nullopt) { return {Kind::File, std::move(message), std::move(st)}; }
    static Failure tunnel(QString message, std::optional<QString> st = std::nullopt) { return {Kind::Tunnel, std::move(message), std::move(st)}; }
    // The one shared "Not logged in" failure.
    static const Failure &auth();

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] const QString &message() const { return m_message; }
    [[nodiscard]] const std::optional<QString> &stackTrace() const { return m_stackTrace; }

    // "Failure.server(message: ..., stackTrace: null)"
    [[nodiscard]] QString toString() const;

    friend bool operator==(const Failure &a, const Failure &b)
    {
        // The stack trace takes part in equality, so the same kind and message with and without a
        // trace are different failures.
        return a.m_kind == b.m_kind && a.m_message == b.m_message && a.m_stackTrace == b.m_stackTrace;
    }

private:
    Kind m_kind;
    QString m_message;
    std::optional<QString> m_stackTrace;
};

// Kept consistent with operator==, so equal failures hash alike; the std::hash specialisation
// below forwards to it for standard containers.
size_t qHash(const Failure &f, size_t seed = 0) noexcept;

} // namespace velmora

template<>
struct std::hash<velmora::Failure>
{
    size_t operator()(const velmora::Failure &f) const noexcept { return velmora::qHash(f); }
};
