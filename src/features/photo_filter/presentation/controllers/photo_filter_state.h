/*
 * Holds the photo filter screen's state as an immutable value, together with the set of changes
 * used to derive the next one. PhotoFilterState exposes only getters, and new states come from
 * copyWith, which takes a PhotoFilterStateChanges whose filled fields replace the old ones.
 * Defaulted equality compares every field, letting callers tell whether a new state differs from
 * the current one.
 */
#pragma once
#include "features/photo_filter/domain/entities/filter_config.h"
#include "features/photo_filter/domain/entities/filter_result.h"
#include "features/photo_filter/import/domain/entities/ocr_result.h"
#include "features/photo_filter/presentation/controllers/photo_filter_status.h"

#include <optional>

namespace velmora {

// Fields to change in a PhotoFilterState; what is left empty keeps its value.
struct PhotoFilterStateChanges
{
    std::optional<PhotoFilterStatus> status;
    // Replaces the whole configuration; there is no per-field change for it.
    std::optional<FilterConfig> config;
    std::optional<FilterResult> filterResult;
    std::optional<QString> errorMessage;
    std::optional<QString> successMessage;
    std::optional<int> progress;
    std::optional<int> total;
    std::optional<QString> currentTask;
    std::optional<QString> currentFile;
    std::optional<OCRResult> lastOcrResult;
    // Both messages become none, whatever is given for them.
    bool clearMessages = false;
};

// Everything the photo filter screen renders; replaced whole on every change.
class PhotoFilterState
{
public:
    // A default state is initial, with no results or messages, zero progress and total, and empty
    // task and file texts.
    PhotoFilterState() = default;

    [[nodiscard]] PhotoFilterStatus status() const { return m_status; }
    [[nodiscard]] const FilterConfig &config() const { return m_config; }
    [[nodiscard]] const std::optional<FilterResult> &filterResult() const { return m_filterResult; }
    [[nodiscard]] const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    [[nodiscard]] const std::optional<QString> &successMessage() const { return m_successMessage; }
    [[nodiscard]] int progress() const { return m_progress; }
    [[nodiscard]] int total() const { return m_total; }
    [[nodiscard]] const QString &currentTask() const { return m_currentTask; }
    [[nodiscard]] const QString &currentFile() const { return m_currentFile; }
    [[nodiscard]] const std::optional<OCRResult> &lastOcrResult() const { return m_lastOcrResult; }

    [[nodiscard]] PhotoFilterState copyWith(PhotoFilterStateChanges changes) const;

    // Equality is member-wise, so even a progress tick or a new currentFile makes two states
    // differ.
    friend bool operator==(const PhotoFilterState &, const PhotoFilterState &) = default;

private:
    PhotoFilterStatus m_status = PhotoFilterStatus::initial;
    FilterConfig m_config;
    std::optional<FilterResult> m_filterResult;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_successMessage;
    int m_progress = 0;
    int m_total = 0;
    QString m_currentTask;
    QString m_currentFile;
    std::optional<OCRResult> m_lastOcrResult;
};

} // namespace velmora
