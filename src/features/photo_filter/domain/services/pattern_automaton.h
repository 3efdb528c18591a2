#pragma once
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace velmora {

// A trie over UTF-16 code units with a dense transition table on a compressed alphabet (only the
// code units that occur in the patterns), optionally completed into an Aho–Corasick automaton.
// Built once per run, it finds every pattern occurrence in a text in one pass.
class PatternAutomaton
{
public:
    enum class Kind {
        Prefix,   // walk from the start of a text; reports patterns that are prefixes of it
        Substring // full Aho–Corasick; reports every pattern contained in the text
    };

    // Patterns must be distinct and non-empty; their index is what is reported.
    PatternAutomaton(const std::vector<QString> &patterns, Kind kind);

    // Whether the table fits the memory bound; if not, callers fall back to direct comparisons.
    [[nodiscard]] bool isUsable() const { return m_usable; }

    // Calls emit(patternIndex) for each pattern that is a prefix of `text` (Prefix kind), or for
    // each occurrence of a pattern in `text` (Substring kind; a pattern can be reported repeatedly).
    template<typename Emit>
    void scan(QStringView text, Emit &&emit) const;
    // Prefix walk over the text read backwards (for a trie of reversed patterns).
    template<typename Emit>
    void scanReversed(QStringView text, Emit &&emit) const;

private:
    [[nodiscard]] int32_t classOf(char16_t c) const { return m_classOf[c]; }
    template<typename Emit>
    void emitAt(int32_t node, Emit &emit) const;

    Kind m_kind;
    bool m_usable = true;
    int32_t m_width = 1; // alphabet classes + 1; class 0 stands for every code unit not in a pattern
    std::vector<uint16_t> m_classOf;
    std::vector<int32_t> m_next;    // node * m_width + class -> node (-1 for none in a Prefix trie)
    std::vector<int32_t> m_output;  // pattern ending at the node, or -1
    std::vector<int32_t> m_dictLink; // nearest proper suffix node that ends a pattern, or -1
};

template<typename Emit>
void PatternAutomaton::emitAt(int32_t node, Emit &emit) const
{
    if (m_output[static_cast<size_t>(node)] < 0)
        node = m_dictLink[static_cast<size_t>(node)];
    while (node >= 0) {
        emit(m_output[static_cast<size_t>(node)]);
        node = m_dictLink[static_cast<size_t>(node)];
    }
}

template<typename Emit>
void PatternAutomaton::scan(QStringView text, Emit &&emit) const
{
    const char16_t *p = text.utf16();
    const char16_t *end = p + text.size();
    int32_t node = 0;
    if (m_kind == Kind::Substring) {
        for (; p != end; ++p) {
            const int32_t cls = classOf(*p);
            node = cls == 0 ? 0 : m_next[static_cast<size_t>(node) * m_width + cls];
            if (m_output[static_cast<size_t>(node)] >= 0 || m_dictLink[static_cast<size_t>(node)] >= 0)
                emitAt(node, emit);
        }
        return;
    }
    for (; p != end; ++p) {
        const int32_t cls = classOf(*p);
        if (cls == 0)
            return;
        node = m_next[static_cast<size_t>(node) * m_width + cls];
        if (node < 0)
            return;
        if (m_output[static_cast<size_t>(node)] >= 0)
            emit(m_output[static_cast<size_t>(node)]);
    }
}

template<typename Emit>
void PatternAutomaton::scanReversed(QStringView text, Emit &&emit) const
{
    int32_t node = 0;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const int32_t cls = classOf(text[i].unicode());
        if (cls == 0)
            return;
        node = m_next[static_cast<size_t>(node) * m_width + cls];
        if (node < 0)
            return;
        if (m_output[static_cast<size_t>(node)] >= 0)
            emit(m_output[static_cast<size_t>(node)]);
    }
}

} // namespace velmora
