/*
 * Sets up the main window. apply clears any full-screen, maximised or minimised state, then sets
 * the fixed size, minimum size, background, title and flags. It then centres the window on the
 * screen under the pointer both before and after showing it.
 */
#include "app/main_window.h"

#include <QColor>
#include <QCursor>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>

namespace velmora {

QRect MainWindowOptions::centred(QSize size, const QRect &available)
{
    // The size is clipped to the area first, so the window never overflows; a 1280x720 window in a
    // 1920x1080 area at (0,0) lands at (320,180).
    const QSize s = size.boundedTo(available.size());
    const int x = available.x() + (available.width() - s.width()) / 2;
    const int y = available.y() + (available.height() - s.height()) / 2;
    return {QPoint(x, y), s};
}

void MainWindowOptions::centreOnPointerScreen(QWindow &window)
{
    // Falls back to the primary screen when the pointer is on no screen, and does nothing when
    // there is no screen at all.
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    window.setScreen(screen);
    window.setGeometry(centred(window.size(), screen->availableGeometry()));
}

void MainWindowOptions::apply(QWindow &window)
{
    if (window.windowStates() & (Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized))
        window.setWindowStates(Qt::WindowNoState);
    window.resize(kSize);
    window.setMinimumSize(kMinimumSize);
    if (auto *quick = qobject_cast<QQuickWindow *>(&window))
        quick->setColor(QColor::fromRgba(kBackground));
    window.setTitle(QStringLiteral("Velmora Agent"));
    centreOnPointerScreen(window);
    // Resizable, minimisable, maximisable and closable: the default window flags give all four.
    window.setFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                    | Qt::WindowCloseButtonHint);
    window.show();
    // Centring again after show keeps the window centred if showing moved or resized it.
    centreOnPointerScreen(window);
}

} // namespace velmora
