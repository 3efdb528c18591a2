#pragma once
#include "features/photo_filter/domain/entities/file_format.h"
#include "features/photo_filter/domain/entities/search_mode.h"

#include <QStringList>

#include <optional>

namespace velmora {

// What one filter run uses: folders, format, mode and the names to look for (already trimmed and
// non-empty, in entry order).
class FilterConfig
{
public:
    FilterConfig() = default;
    FilterConfig(std::optional<QString> sourceFolder, std::optional<QString> destinationFolder,
                 FileFormat fileFormat, SearchMode searchMode, QStringList imageList);

    [[nodiscard]] const std::optional<QString> &sourceFolder() const { return m_sourceFolder; }
    [[nodiscard]] const std::optional<QString> &destinationFolder() const { return m_destinationFolder; }
    [[nodiscard]] FileFormat fileFormat() const { return m_fileFormat; }
    [[nodiscard]] SearchMode searchMode() const { return m_searchMode; }
    [[nodiscard]] const QStringList &imageList() const { return m_imageList; }

    // A field left out keeps its value, so a folder cannot be reset to none this way.
    [[nodiscard]] FilterConfig copyWith(std::optional<QString> sourceFolder = std::nullopt,
                                        std::optional<QString> destinationFolder = std::nullopt,
                                        std::optional<FileFormat> fileFormat = std::nullopt,
                                        std::optional<SearchMode> searchMode = std::nullopt,
                                        std::optional<QStringList> imageList = std::nullopt) const;

    // Both folders set and at least one name.
    [[nodiscard]] bool isValid() const;

    friend bool operator==(const FilterConfig &, const FilterConfig &) = default;

private:
    std::optional<QString> m_sourceFolder;
    std::optional<QString> m_destinationFolder;
    FileFormat m_fileFormat = FileFormat::all;
    SearchMode m_searchMode = SearchMode::containsAnywhere;
    QStringList m_imageList;
};

} // namespace velmora
