#pragma once
#include <QRect>
#include <QSize>

class QWindow;

namespace velmora {

// The main window's fixed options and its placement on the display under the pointer.
class MainWindowOptions
{
public:
    static constexpr QSize kSize{1280, 720};
    static constexpr QSize kMinimumSize{1080, 600};
    static constexpr unsigned kBackground = 0xFF17181A;

    // A window of the given size centred in the available area, kept inside it.
    [[nodiscard]] static QRect centred(QSize size, const QRect &available);
    // Leaves full-screen/maximised/minimised, applies size, colour and title, shows and centres.
    static void apply(QWindow &window);
    static void centreOnPointerScreen(QWindow &window);
};

} // namespace velmora
