/*
 * Builds FilterConfig values. The constructor moves each argument into its field, copyWith
 * overrides only the fields it is given, and isValid checks that a run has both folders and at
 * least one name.
 */
#include "features/photo_filter/domain/entities/filter_config.h"

namespace velmora {

FilterConfig::FilterConfig(std::optional<QString> sourceFolder, std::optional<QString> destinationFolder,
                           FileFormat fileFormat, SearchMode searchMode, QStringList imageList)
    : m_sourceFolder(std::move(sourceFolder))
    , m_destinationFolder(std::move(destinationFolder))
    , m_fileFormat(fileFormat)
    , m_searchMode(searchMode)
    , m_imageList(std::move(imageList))
{
}

FilterConfig FilterConfig::copyWith(std::optional<QString> sourceFolder, std::optional<QString> destinationFolder,
                                    std::optional<FileFormat> fileFormat, std::optional<SearchMode> searchMode,
                                    std::optional<QStringList> imageList) const
{
    // Starts from a full copy, so any field left out keeps its value. A given imageList replaces
    // the whole list rather than appending to it.
    FilterConfig c = *this;
    if (sourceFolder)
        c.m_sourceFolder = std::move(sourceFolder);
    if (destinationFolder)
        c.m_destinationFolder = std::move(destinationFolder);
    if (fileFormat)
        c.m_fileFormat = *fileFormat;
    if (searchMode)
        c.m_searchMode = *searchMode;
    if (imageList)
        c.m_imageList = std::move(*imageList);
    return c;
}

bool FilterConfig::isValid() const
{
    // An empty-string folder still counts as set; only a missing optional fails.
    return m_sourceFolder.has_value() && m_destinationFolder.has_value() && !m_imageList.isEmpty();
}

} // namespace velmora
