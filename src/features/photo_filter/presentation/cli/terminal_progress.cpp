/*
 * Draws filter progress for the command line. report chooses between a bar redrawn in place on a
 * TTY and sparse log lines elsewhere, barLine builds the bar text, and finish ends the bar line.
 * The width is kept at 40 columns or more.
 */
#include "features/photo_filter/presentation/cli/terminal_progress.h"

#include <algorithm>

namespace velmora {

namespace {
constexpr int kBarCells = 24;
constexpr qint64 kRedrawMs = 50;
} // namespace

TerminalProgress::TerminalProgress(QTextStream &stream, bool isTty, int width)
    : m_stream(stream), m_isTty(isTty), m_width(std::max(width, 40))
{
}

QString TerminalProgress::barLine(const FilterProgress &progress, int width)
{
    // The percentage is progress*100/total, 0 when total is 0, and clamped to 0..100. For example
    // 37 of 50 gives 74%, which fills 74*24/100 = 17 cells.
    const int percent = std::clamp(progress.total > 0 ? progress.progress * 100 / progress.total : 0, 0, 100);
    const int filled = percent * kBarCells / 100;
    QString line = QStringLiteral("[") + QString(filled, QLatin1Char('#')) + QString(kBarCells - filled, QLatin1Char('-'))
        + QStringLiteral("] ") + QStringLiteral("%1%").arg(percent, 3) + QLatin1Char(' ') + progress.currentTask;
    // Leaves the last column free; a longer line is cut to width-2 characters plus an ellipsis, so
    // it ends one column short of the width.
    if (line.size() > width - 1)
        line = line.left(width - 2) + QChar(0x2026);
    return line;
}

void TerminalProgress::report(const FilterProgress &progress)
{
    if (m_isTty) {
        const bool changed = progress.progress != m_lastProgress;
        if (!changed && m_sinceDraw.isValid() && m_sinceDraw.elapsed() < kRedrawMs)
            return;
        m_lastProgress = progress.progress;
        m_sinceDraw.start();
        // \x1b[K clears what a longer previous line left behind.
        m_stream << '\r' << barLine(progress, m_width) << "\x1b[K";
        m_stream.flush();
        m_drawn = true;
        return;
    }
    // Reports are grouped by progress/10 after clamping to 0..100. For example, values 0 to 9
    // share tenth 0, so only the first of them is printed.
    const int tenth = std::clamp(progress.progress, 0, 100) / 10;
    if (tenth == m_lastTenth)
        return;
    m_lastTenth = tenth;
    m_stream << QStringLiteral("[%1%] ").arg(progress.progress, 3) << progress.currentTask << '\n';
    m_stream.flush();
}

void TerminalProgress::finish()
{
    if (m_isTty && m_drawn) {
        m_stream << '\n';
        m_stream.flush();
    }
    m_drawn = false;
}

} // namespace velmora
