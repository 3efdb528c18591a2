/*
 * Folds text for accent-insensitive matching. fold lower-cases the text, drops combining marks and
 * maps each listed accented Vietnamese letter to its base through a table built once on first use.
 * containsFolded folds both sides before a substring test.
 */
#include "core/utils/vietnamese_text.h"

#include <QHash>

namespace velmora {

namespace {

const QHash<char32_t, char32_t> &baseLetters()
{
    // Built by an immediately called lambda, so the function-local static is initialised once on
    // first use, with thread-safe initialisation.
    static const QHash<char32_t, char32_t> table = [] {
        const struct {
            char32_t base;
            const char16_t *accented;
        } rows[] = {
            {U'a', u"àáảãạăằắẳẵặâầấẩẫậ"},
            {U'e', u"èéẻẽẹêềếểễệ"},
            {U'i', u"ìíỉĩị"},
            {U'o', u"òóỏõọôồốổỗộơờớởỡợ"},
            {U'u', u"ùúủũụưừứửữự"},
            {U'y', u"ỳýỷỹỵ"},
            {U'd', u"đ"},
        };
        QHash<char32_t, char32_t> map;
        for (const auto &row : rows) {
            // Walks each row one UTF-16 unit at a time up to the terminating zero, mapping every
            // unit to that row's base letter.
            for (const char16_t *p = row.accented; *p; ++p)
                map.insert(*p, row.base);
        }
        return map;
    }();
    return table;
}

} // namespace

QString VietnameseText::fold(const QString &text)
{
    // Lower-casing first means the table needs only lower-case forms; for example "Đ" becomes "đ"
    // and then "d".
    const QString lower = text.toLower();
    const auto &table = baseLetters();
    QString out;
    out.reserve(lower.size());
    // Iterates over code points, so the range test and the lookup see whole characters, not
    // surrogate halves.
    for (const char32_t cp : lower.toUcs4()) {
        // Skips the marks of decomposed text, so "a" followed by a combining acute folds to "a",
        // like precomposed "á".
        if (cp >= 0x300 && cp <= 0x36F)
            continue;
        const char32_t mapped = table.value(cp, cp);
        // A character outside the BMP is never in the table and is written back unchanged as a
        // surrogate pair.
        if (QChar::requiresSurrogates(mapped)) {
            out.append(QChar(QChar::highSurrogate(mapped)));
            out.append(QChar(QChar::lowSurrogate(mapped)));
        } else {
            out.append(QChar(char16_t(mapped)));
        }
    }
    return out;
}

bool VietnameseText::containsFolded(const QString &text, const QString &query)
{
    return fold(text).contains(fold(query));
}

} // namespace velmora
