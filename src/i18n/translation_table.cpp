#include "i18n/translation_table.h"

#include <algorithm>

namespace velmora {

const TranslationEntry *TranslationTable::find(std::string_view key)
{
    const auto rows = entries();
    const auto it = std::lower_bound(rows.begin(), rows.end(), key,
                                     [](const TranslationEntry &e, std::string_view k) { return std::string_view(e.key) < k; });
    if (it == rows.end() || std::string_view(it->key) != key)
        return nullptr;
    return &*it;
}

} // namespace velmora
