#pragma once
#include "features/photo_filter/domain/entities/search_mode.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace velmora {

// Matches every name against every file name under one search mode. A file matches a name when the
// mode's test passes on its full base name or on the base name without its last extension, both
// sides lower-cased (locale-independent). The names are prepared once, so a run costs one pass per
// file rather than one comparison per (name, file) pair.
class NameMatcher
{
public:
    NameMatcher(const QStringList &names, SearchMode mode);
    ~NameMatcher();
    NameMatcher(const NameMatcher &) = delete;
    NameMatcher &operator=(const NameMatcher &) = delete;

    // For each name, in list order, the indices of the matching base names in ascending order.
    [[nodiscard]] std::vector<std::vector<int>> match(const QStringList &baseNames) const;

    // The same decision for a single pair, by direct comparison.
    [[nodiscard]] static bool matches(const QString &name, const QString &baseName, SearchMode mode);

private:
    class Index;

    SearchMode m_mode;
    int m_nameCount = 0;
    std::vector<QString> m_patterns;            // distinct lowered names
    std::vector<std::vector<int>> m_patternNames; // pattern -> positions in the name list
    std::unique_ptr<Index> m_index;
};

} // namespace velmora
