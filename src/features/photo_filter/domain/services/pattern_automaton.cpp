/*
 * Builds the automaton in three steps. Each distinct code unit in the patterns gets a class number
 * from 1 up. The patterns are inserted into a trie whose rows are m_width entries wide. For the
 * Substring kind, a breadth-first pass then fills every missing edge through failure links and
 * sets dictionary links, so a scan follows one table entry per code unit.
 */
#include "features/photo_filter/domain/services/pattern_automaton.h"

#include <deque>

namespace velmora {

namespace {
// Largest transition table built (entries of 4 bytes): 256 MiB.
constexpr size_t kMaxTableEntries = size_t(64) * 1024 * 1024;
} // namespace

PatternAutomaton::PatternAutomaton(const std::vector<QString> &patterns, Kind kind)
    : m_kind(kind), m_classOf(65536, 0)
{
    size_t totalLength = 0;
    for (const QString &p : patterns) {
        totalLength += static_cast<size_t>(p.size());
        for (QChar c : p) {
            if (m_classOf[c.unicode()] == 0)
                m_classOf[c.unicode()] = static_cast<uint16_t>(m_width++);
        }
    }
    // Node count is at most total pattern length + 1; refuse tables that would not fit.
    if ((totalLength + 1) * static_cast<size_t>(m_width) > kMaxTableEntries) {
        // The trie is left unbuilt; callers must check isUsable before scanning.
        m_usable = false;
        return;
    }

    const auto width = static_cast<size_t>(m_width);
    // Row 0 is the root; each new node appends a row filled with -1.
    m_next.assign(width, -1);
    m_output.assign(1, -1);
    for (size_t i = 0; i < patterns.size(); ++i) {
        int32_t node = 0;
        for (QChar c : patterns[i]) {
            const size_t slot = static_cast<size_t>(node) * width + m_classOf[c.unicode()];
            if (m_next[slot] < 0) {
                // The new node's index is its row number, and m_output grows with it so that both
                // have one entry per node.
                m_next[slot] = static_cast<int32_t>(m_output.size());
                m_output.push_back(-1);
                m_next.resize(m_next.size() + width, -1);
            }
            node = m_next[slot];
        }
        // A repeated pattern would overwrite the earlier index here, which is why patterns must be
        // distinct.
        m_output[static_cast<size_t>(node)] = static_cast<int32_t>(i);
    }
    m_dictLink.assign(m_output.size(), -1);
    // A Prefix trie keeps -1 for missing edges and has no dictionary links; its scan stops at -1.
    if (kind == Kind::Prefix)
        return;

    // Breadth-first completion: missing edges follow the failure link, so the scan never backtracks.
    std::vector<int32_t> fail(m_output.size(), 0);
    std::deque<int32_t> queue;
    for (size_t cls = 0; cls < width; ++cls) {
        int32_t &child = m_next[cls];
        // From the root, a missing edge loops back to the root, and every depth-1 node fails to
        // the root.
        if (child < 0) {
            child = 0;
        } else if (child > 0) {
            fail[static_cast<size_t>(child)] = 0;
            queue.push_back(child);
        }
    }
    while (!queue.empty()) {
        const int32_t node = queue.front();
        queue.pop_front();
        const int32_t f = fail[static_cast<size_t>(node)];
        // Points to the failure node if that node ends a pattern, and otherwise inherits its link,
        // so emitAt walks every pattern ending at this position.
        m_dictLink[static_cast<size_t>(node)] =
            m_output[static_cast<size_t>(f)] >= 0 ? f : m_dictLink[static_cast<size_t>(f)];
        // Starts at class 1; class 0 is set to the root after the loop, matching scan, which
        // resets on class 0 without reading the table.
        for (size_t cls = 1; cls < width; ++cls) {
            int32_t &child = m_next[static_cast<size_t>(node) * width + cls];
            const int32_t viaFail = m_next[static_cast<size_t>(f) * width + cls];
            // The failure node is shallower and was dequeued earlier, so its row is already
            // complete and viaFail is always a real node.
            if (child < 0) {
                child = viaFail;
            } else {
                fail[static_cast<size_t>(child)] = viaFail;
                queue.push_back(child);
            }
        }
        m_next[static_cast<size_t>(node) * width] = 0;
    }
}

} // namespace velmora
