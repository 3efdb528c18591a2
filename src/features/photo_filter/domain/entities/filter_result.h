/*
 * Declares FilterResult, a value type whose counts are derived from its lists rather than stored.
 * A result can be made by completed, by failed, or by the default constructor. Each way sets a
 * different subset of the fields.
 */
#pragma once
#include <QStringList>

#include <chrono>
#include <optional>

namespace velmora {

// The outcome of one filter run. The three counts always equal the sizes of their lists.
class FilterResult
{
public:
    using Duration = std::chrono::microseconds;

    // A default result is neither completed nor failed: success is false and errorMessage is
    // empty.
    FilterResult() = default;

    // A run that reached its end.
    [[nodiscard]] static FilterResult completed(QStringList foundFiles, QStringList copiedFiles,
                                                QStringList notFoundNames, QStringList skippedFiles,
                                                QStringList errorFiles, Duration processingTime,
                                                std::optional<QString> destinationFolder);
    // A run that ended early: empty lists, zero counts.
    [[nodiscard]] static FilterResult failed(QString errorMessage, Duration processingTime);

    // The count is narrowed from the list's qsizetype to int.
    [[nodiscard]] int totalFound() const { return static_cast<int>(m_foundFiles.size()); }
    [[nodiscard]] int totalCopied() const { return static_cast<int>(m_copiedFiles.size()); }
    [[nodiscard]] int totalNotFound() const { return static_cast<int>(m_notFoundNames.size()); }
    [[nodiscard]] const QStringList &foundFiles() const { return m_foundFiles; }
    [[nodiscard]] const QStringList &copiedFiles() const { return m_copiedFiles; }
    [[nodiscard]] const QStringList &notFoundNames() const { return m_notFoundNames; }
    [[nodiscard]] const QStringList &skippedFiles() const { return m_skippedFiles; }
    [[nodiscard]] const QStringList &errorFiles() const { return m_errorFiles; }
    [[nodiscard]] Duration processingTime() const { return m_processingTime; }
    // True only for results made by completed.
    [[nodiscard]] bool success() const { return m_success; }
    // Set only by failed; completed leaves it empty.
    [[nodiscard]] const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    // Set only by completed, and even there it is empty when the run passed none.
    [[nodiscard]] const std::optional<QString> &destinationFolder() const { return m_destinationFolder; }

    // "42s" below a minute, "3m 5s" from a minute on.
    [[nodiscard]] QString processingTimeFormatted() const;

    // Compares every field, so two results that differ only in processing time are unequal.
    friend bool operator==(const FilterResult &, const FilterResult &) = default;

private:
    QStringList m_foundFiles;
    QStringList m_copiedFiles;
    QStringList m_notFoundNames;
    QStringList m_skippedFiles;
    QStringList m_errorFiles;
    // Microseconds; the formatted text drops everything below a whole second.
    Duration m_processingTime{0};
    bool m_success = false;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_destinationFolder;
};

} // namespace velmora
