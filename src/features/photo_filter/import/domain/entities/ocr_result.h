#pragma once
#include "features/photo_filter/import/domain/entities/ocr_failed_image.h"

#include <QList>
#include <QStringList>

namespace velmora {

// The outcome of an image import: the names read from all images, in picking order, and the
// images that gave none.
class OCRResult
{
public:
    // The empty result of a cancelled picker.
    OCRResult() = default;
    OCRResult(QStringList names, int totalImages, int successCount, QList<OCRFailedImage> failedImages)
        : m_names(std::move(names)), m_totalImages(totalImages), m_successCount(successCount),
          m_failedCount(int(failedImages.size())), m_failedImages(std::move(failedImages))
    {
    }

    [[nodiscard]] const QStringList &names() const { return m_names; }
    [[nodiscard]] int totalImages() const { return m_totalImages; }
    [[nodiscard]] int successCount() const { return m_successCount; }
    [[nodiscard]] int failedCount() const { return m_failedCount; }
    [[nodiscard]] const QList<OCRFailedImage> &failedImages() const { return m_failedImages; }

    [[nodiscard]] bool hasFailures() const { return !m_failedImages.isEmpty(); }
    [[nodiscard]] bool isCompleteSuccess() const { return m_failedImages.isEmpty() && !m_names.isEmpty(); }
    [[nodiscard]] bool isCompleteFailure() const { return m_names.isEmpty() && m_totalImages > 0; }
    [[nodiscard]] bool hasAnySuccess() const { return !m_names.isEmpty(); }

    friend bool operator==(const OCRResult &, const OCRResult &) = default;

private:
    QStringList m_names;
    int m_totalImages = 0;
    int m_successCount = 0;
    int m_failedCount = 0;
    QList<OCRFailedImage> m_failedImages;
};

} // namespace velmora
