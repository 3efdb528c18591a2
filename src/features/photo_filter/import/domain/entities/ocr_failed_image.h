/*
 * Holds one failed image from an image import: its path, its file name, one of the three reason
 * code strings, and an optional error detail. Values are fixed at construction and read through
 * const accessors, and the defaulted equality compares all four fields.
 */
#pragma once
#include <QString>

#include <optional>

namespace velmora {

// One picked image that gave no name, and why.
class OCRFailedImage
{
public:
    // The three reason codes.
    [[nodiscard]] static QString reasonNoText() { return QStringLiteral("no_text"); }
    [[nodiscard]] static QString reasonNoValidNames() { return QStringLiteral("no_valid_names"); }
    [[nodiscard]] static QString reasonError() { return QStringLiteral("error"); }

    // The reason is stored as given; nothing here checks it against the three codes.
    OCRFailedImage(QString imagePath, QString fileName, QString reason,
                   std::optional<QString> errorDetail = std::nullopt)
        : m_imagePath(std::move(imagePath)), m_fileName(std::move(fileName)), m_reason(std::move(reason)),
          m_errorDetail(std::move(errorDetail))
    {
    }

    [[nodiscard]] const QString &imagePath() const { return m_imagePath; }
    [[nodiscard]] const QString &fileName() const { return m_fileName; }
    [[nodiscard]] const QString &reason() const { return m_reason; }
    [[nodiscard]] const std::optional<QString> &errorDetail() const { return m_errorDetail; }

    friend bool operator==(const OCRFailedImage &, const OCRFailedImage &) = default;

private:
    QString m_imagePath;
    QString m_fileName;
    QString m_reason;
    // Stays unset unless a detail is passed; consumers that need a string take an empty one in its
    // place.
    std::optional<QString> m_errorDetail;
};

} // namespace velmora
