/*
 * Constructs FilterResult values. completed fills every list and marks success. failed keeps only
 * the time and the message, leaving success false. processingTimeFormatted renders the duration in
 * whole seconds.
 */
#include "features/photo_filter/domain/entities/filter_result.h"

namespace velmora {

FilterResult FilterResult::completed(QStringList foundFiles, QStringList copiedFiles, QStringList notFoundNames,
                                     QStringList skippedFiles, QStringList errorFiles, Duration processingTime,
                                     std::optional<QString> destinationFolder)
{
    FilterResult r;
    r.m_foundFiles = std::move(foundFiles);
    r.m_copiedFiles = std::move(copiedFiles);
    r.m_notFoundNames = std::move(notFoundNames);
    r.m_skippedFiles = std::move(skippedFiles);
    r.m_errorFiles = std::move(errorFiles);
    r.m_processingTime = processingTime;
    r.m_success = true;
    r.m_destinationFolder = std::move(destinationFolder);
    return r;
}

FilterResult FilterResult::failed(QString errorMessage, Duration processingTime)
{
    // Lists and destinationFolder stay default, so a failed result has zero counts and no folder.
    FilterResult r;
    r.m_processingTime = processingTime;
    r.m_errorMessage = std::move(errorMessage);
    return r;
}

QString FilterResult::processingTimeFormatted() const
{
    // Truncates toward zero: 59,999,999 µs gives 59 seconds, shown as "59s"; 125 seconds gives 2
    // and 5, shown as "2m 5s".
    const auto totalSeconds = std::chrono::duration_cast<std::chrono::seconds>(m_processingTime).count();
    const auto minutes = totalSeconds / 60;
    const auto seconds = totalSeconds % 60;
    if (minutes < 1)
        return QStringLiteral("%1s").arg(seconds);
    return QStringLiteral("%1m %2s").arg(minutes).arg(seconds);
}

} // namespace velmora
