#pragma once
#include "features/photo_filter/domain/entities/filter_progress.h"

#include <QElapsedTimer>
#include <QTextStream>

namespace velmora {

// Shows filter progress on a terminal stream. On a TTY one bar line is redrawn in place (\r) at
// most every 50 ms and whenever the percentage changes; elsewhere (logs, pipes) a line is written
// only each time progress enters a new tenth, so the output stays short.
class TerminalProgress
{
public:
    TerminalProgress(QTextStream &stream, bool isTty, int width = 80);

    void report(const FilterProgress &progress);
    // Ends the bar line (TTY) so later output starts on a fresh line.
    void finish();

    [[nodiscard]] static QString barLine(const FilterProgress &progress, int width);

private:
    QTextStream &m_stream;
    bool m_isTty;
    int m_width;
    int m_lastProgress = -1;
    int m_lastTenth = -1;
    bool m_drawn = false;
    QElapsedTimer m_sinceDraw;
};

} // namespace velmora
