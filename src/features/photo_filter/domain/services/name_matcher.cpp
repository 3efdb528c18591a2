/*
 * Matches a list of names against file base names. The constructor lower-cases and deduplicates
 * the names into patterns and records which list positions share each one. It then builds an Index
 * for the mode: a substring automaton for contains, a prefix trie for startsWith, a trie of
 * reversed patterns for endsWith, or a hash for exact. match visits each file once, feeds its
 * lowered full name and stem to the index, and fans every pattern hit back out to the names behind
 * it. Without an index, each pattern is tested directly.
 */
#include "features/photo_filter/domain/services/name_matcher.h"

#include "features/photo_filter/domain/services/file_name_parts.h"
#include "features/photo_filter/domain/services/pattern_automaton.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace velmora {

namespace {

// Lowers nothing itself; both arguments must already be lower-case.
bool testOne(const QString &lowerName, const QString &lowerText, SearchMode mode)
{
    switch (mode) {
    case SearchMode::containsAnywhere: return lowerText.contains(lowerName);
    case SearchMode::startsWith: return lowerText.startsWith(lowerName);
    case SearchMode::endsWith: return lowerText.endsWith(lowerName);
    case SearchMode::exactMatch: return lowerText == lowerName;
    }
    return false;
}

// Reverses UTF-16 code units, matching scanReversed, which walks the text's code units from the
// end.
QString reversed(const QString &s)
{
    QString r = s;
    std::reverse(r.begin(), r.end());
    return r;
}

} // namespace

// The per-mode lookup structure over the distinct lowered names.
class NameMatcher::Index
{
public:
    Index(const std::vector<QString> &patterns, SearchMode mode)
    {
        switch (mode) {
        case SearchMode::containsAnywhere:
            automaton.emplace(patterns, PatternAutomaton::Kind::Substring);
            break;
        case SearchMode::startsWith:
            automaton.emplace(patterns, PatternAutomaton::Kind::Prefix);
            break;
        case SearchMode::endsWith: {
            std::vector<QString> rev;
            rev.reserve(patterns.size());
            for (const QString &p : patterns)
                rev.push_back(reversed(p));
            // A name ends a text exactly when its reverse is a prefix of the reversed text:
            // "1000_" is a prefix of "1000_gmi", so "_0001" ends "img_0001".
            automaton.emplace(rev, PatternAutomaton::Kind::Prefix);
            break;
        }
        case SearchMode::exactMatch:
            for (size_t i = 0; i < patterns.size(); ++i)
                exact.insert(patterns[i], static_cast<int>(i));
            break;
        }
    }

    std::optional<PatternAutomaton> automaton;
    QHash<QString, int> exact;
};

NameMatcher::NameMatcher(const QStringList &names, SearchMode mode)
    : m_mode(mode), m_nameCount(static_cast<int>(names.size()))
{
    // Maps each lowered name to its pattern index. For names "IMG1", "x", "img1", pattern 0 is
    // "img1" and m_patternNames[0] is {0, 2}.
    QHash<QString, int> seen;
    for (int i = 0; i < m_nameCount; ++i) {
        const QString lower = names[i].toLower();
        auto it = seen.constFind(lower);
        if (it == seen.constEnd()) {
            it = seen.insert(lower, static_cast<int>(m_patterns.size()));
            m_patterns.push_back(lower);
            m_patternNames.emplace_back();
        }
        m_patternNames[static_cast<size_t>(*it)].push_back(i);
    }
    // Empty names cannot be indexed; they are matched by direct comparison.
    const bool hasEmpty = std::any_of(m_patterns.begin(), m_patterns.end(), [](const QString &p) { return p.isEmpty(); });
    // With an empty pattern present, no index is built at all, and every mode falls back to
    // testOne.
    if (!hasEmpty)
        m_index = std::make_unique<Index>(m_patterns, mode);
    // A table over the automaton's memory bound also drops the index; exact mode has no automaton
    // and keeps its hash.
    if (m_index && m_index->automaton && !m_index->automaton->isUsable())
        m_index.reset();
}

NameMatcher::~NameMatcher() = default;

// A one-off test that lowers both sides on each call and builds nothing.
bool NameMatcher::matches(const QString &name, const QString &baseName, SearchMode mode)
{
    const QString lowerName = name.toLower();
    return testOne(lowerName, baseName.toLower(), mode)
        || testOne(lowerName, FileNameParts::withoutExtension(baseName).toLower(), mode);
}

std::vector<std::vector<int>> NameMatcher::match(const QStringList &baseNames) const
{
    // One list per original name, duplicates included, so the result has as many entries as the
    // input names.
    std::vector<std::vector<int>> result(static_cast<size_t>(m_nameCount));
    // Holds the last file each pattern was reported for. Files are visited in ascending order, so
    // a pattern reaches each file at most once, and every name's list comes out ascending without
    // sorting.
    std::vector<int> lastFile(m_patterns.size(), -1);
    int file = 0;
    const auto hit = [&](int pattern) {
        int &last = lastFile[static_cast<size_t>(pattern)];
        if (last == file)
            return;
        last = file;
        for (int name : m_patternNames[static_cast<size_t>(pattern)])
            result[static_cast<size_t>(name)].push_back(file);
    };

    for (; file < static_cast<int>(baseNames.size()); ++file) {
        const QString &base = baseNames[file];
        const QString full = base.toLower();
        // For "IMG_1.CR3": full is "img_1.cr3" and stem is "img_1". A name with no extension gives
        // the same text twice.
        const QString stem = FileNameParts::withoutExtension(base).toLower();
        // Contains and prefix hits on the stem are also hits on the full name, whose prefix it is.
        const bool stemIsPrefix = full.startsWith(stem);

        // Fallback path: each pattern is tested on both texts, one comparison pair per pattern per
        // file.
        if (!m_index) {
            for (size_t p = 0; p < m_patterns.size(); ++p) {
                if (testOne(m_patterns[p], full, m_mode) || testOne(m_patterns[p], stem, m_mode))
                    hit(static_cast<int>(p));
            }
            continue;
        }
        switch (m_mode) {
        case SearchMode::containsAnywhere:
        case SearchMode::startsWith:
            m_index->automaton->scan(full, hit);
            // When the stem is not a prefix of the full name, its hits may differ, so it is
            // scanned too; hit() drops any repeats.
            if (!stemIsPrefix)
                m_index->automaton->scan(stem, hit);
            break;
        case SearchMode::endsWith:
            // Both texts are needed, since they end differently: "_1" ends "img_1" but not
            // "img_1.cr3".
            m_index->automaton->scanReversed(full, hit);
            m_index->automaton->scanReversed(stem, hit);
            break;
        case SearchMode::exactMatch:
            // When full and stem are equal, the second lookup's hit is absorbed by lastFile.
            for (const QString *text : {&full, &stem}) {
                const auto it = m_index->exact.constFind(*text);
                if (it != m_index->exact.constEnd())
                    hit(*it);
            }
            break;
        }
    }
    return result;
}

} // namespace velmora
