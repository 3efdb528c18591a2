/*
 * Implements the microsecond time value. Conversions with QDateTime drop or add the
 * sub-millisecond part. Formatting goes through a local QDateTime at millisecond precision and
 * then appends the remaining microseconds. Parsing builds a QDateTime for the whole milliseconds
 * and adds the rest back. Year numbers are shifted between ISO, which has a year 0, and QDate,
 * which has none.
 */
#include "features/shared_folders/domain/value_objects/local_date_time.h"

#include <QRegularExpression>

#include <chrono>

namespace velmora {

namespace {

// Rounds toward negative infinity, unlike C++ division: floorDiv(-1500, 1000) gives -2, so a time
// before the epoch splits into a millisecond part at or below it and a non-negative remainder.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// QDate has no year 0: ISO year 0 is 1 BC, which QDate calls -1.
int isoYearToQDateYear(int y) { return y <= 0 ? y - 1 : y; }
int qDateYearToIsoYear(int y) { return y < 0 ? y + 1 : y; }

QString pad(qint64 value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// Up to year 9999 the year has four digits and a sign only when negative; past that it has six
// digits and always a sign, so 12345 becomes "+012345".
QString formatYear(int isoYear)
{
    const int absYear = isoYear < 0 ? -isoYear : isoYear;
    if (absYear <= 9999)
        return (isoYear < 0 ? QStringLiteral("-") : QString()) + pad(absYear, 4);
    return (isoYear < 0 ? QStringLiteral("-") : QStringLiteral("+")) + pad(absYear, 6);
}

} // namespace

LocalDateTime LocalDateTime::fromDateTime(const QDateTime &dt, int extraMicroseconds)
{
    return LocalDateTime(dt.toMSecsSinceEpoch() * 1000 + extraMicroseconds);
}

LocalDateTime LocalDateTime::now()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return LocalDateTime(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}

QDateTime LocalDateTime::toDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(floorDiv(m_us, 1000), Qt::LocalTime);
}

QString LocalDateTime::toIso8601() const
{
    const qint64 ms = floorDiv(m_us, 1000);
    // subMs always lies from 0 to 999 because ms was floored; for m_us = -1, ms is -1 and subMs is
    // 999.
    const qint64 subMs = m_us - ms * 1000;
    const QDateTime dt = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    const QDate d = dt.date();
    const QTime t = dt.time();
    QString out = formatYear(qDateYearToIsoYear(d.year())) + QLatin1Char('-') + pad(d.month(), 2)
        + QLatin1Char('-') + pad(d.day(), 2) + QLatin1Char('T') + pad(t.hour(), 2) + QLatin1Char(':')
        + pad(t.minute(), 2) + QLatin1Char(':') + pad(t.second(), 2) + QLatin1Char('.')
        + pad(t.msec(), 3);
    if (subMs != 0)
        out += pad(subMs, 3);
    return out;
}

std::optional<LocalDateTime> LocalDateTime::parseIso8601(const QString &text)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"
        R"((?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
        R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;

    const auto num = [&m](int group) { return m.captured(group).isEmpty() ? 0 : m.captured(group).toInt(); };
    const QString yearText = m.captured(1);
    // Six-digit years need their sign, as ISO-8601 expanded years do.
    if (yearText.size() > 4 && !(yearText.startsWith(QLatin1Char('+')) || yearText.startsWith(QLatin1Char('-'))))
        return std::nullopt;
    const QDate date(isoYearToQDateYear(yearText.toInt()), num(2), num(3));
    if (!date.isValid())
        return std::nullopt;

    const int hour = num(4), minute = num(5), second = num(6);
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    int fractionMicros = 0;
    if (const QString fraction = m.captured(7); !fraction.isEmpty())
        fractionMicros = (fraction.left(6) + QString(6 - qMin(6, int(fraction.size())), QLatin1Char('0'))).toInt();
    // QTime takes only the millisecond part; the last three fraction digits are added back as
    // microseconds in the return value.
    const QTime time(hour, minute, second, fractionMicros / 1000);

    qint64 msecs = 0;
    if (m.captured(8).isEmpty()) {
        msecs = QDateTime(date, time, Qt::LocalTime).toMSecsSinceEpoch();
    } else {
        int offsetMinutes = 0;
        if (!m.captured(9).isEmpty()) {
            const int oh = num(10), om = num(11);
            if (oh > 23 || om > 59)
                return std::nullopt;
            offsetMinutes = (oh * 60 + om) * (m.captured(9) == QLatin1String("-") ? -1 : 1);
        }
        // With a zone, the wall time is read as UTC and the offset is subtracted, so 12:00+02:00
        // becomes 10:00 UTC; a bare Z leaves the offset at zero.
        msecs = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch() - qint64(offsetMinutes) * 60'000;
    }
    return LocalDateTime(msecs * 1000 + fractionMicros % 1000);
}

} // namespace velmora
