#pragma once
#include <QDateTime>
#include <QString>

#include <compare>
#include <optional>

namespace velmora {

// A point in time shown in the computer's local zone, to the microsecond. QDateTime stops at
// milliseconds, and folder records keep microseconds in their stored form.
class LocalDateTime
{
public:
    // The epoch, 1970-01-01 00:00:00 UTC.
    LocalDateTime() = default;
    [[nodiscard]] static LocalDateTime fromMicrosecondsSinceEpoch(qint64 us) { return LocalDateTime(us); }
    [[nodiscard]] static LocalDateTime fromDateTime(const QDateTime &dt, int extraMicroseconds = 0);
    [[nodiscard]] static LocalDateTime now();
    [[nodiscard]] static LocalDateTime epoch() { return {}; }

    // Accepts the ISO-8601 forms "YYYY-MM-DD", optionally followed by "T" or a space and
    // "HH", "HH:MM", "HH:MM:SS" or "HH:MM:SS.f..." (separators between fields optional), and an
    // optional "Z" or "+HH:MM"/"-HH:MM" zone. Text without a zone is local time. Digits past the
    // sixth fraction digit are ignored. Out-of-range fields do not parse.
    [[nodiscard]] static std::optional<LocalDateTime> parseIso8601(const QString &text);

    // "YYYY-MM-DDTHH:MM:SS.mmm" in local time, plus three more digits when the sub-millisecond
    // microseconds are not zero. No zone designator.
    [[nodiscard]] QString toIso8601() const;

    [[nodiscard]] qint64 microsecondsSinceEpoch() const { return m_us; }
    // Local QDateTime, truncated to milliseconds.
    [[nodiscard]] QDateTime toDateTime() const;

    friend bool operator==(const LocalDateTime &, const LocalDateTime &) = default;
    friend auto operator<=>(const LocalDateTime &, const LocalDateTime &) = default;

private:
    explicit LocalDateTime(qint64 us) : m_us(us) {}
    qint64 m_us = 0;
};

} // namespace velmora
