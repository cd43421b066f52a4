#include "ui/screen_fit.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {

// Before a window is shown its frame is unknown: this leaves room for a title bar of the
// size the common desktops draw, and for a thin border.
constexpr QMargins kAssumedFrame(6, 38, 6, 6);

// `start` moved so that a run of `length` from it lies within [low, low + room).
int keptWithin(int start, int length, int low, int room) {
    return std::max(low, std::min(start, low + room - length));
}

}  // namespace

QMargins windowFrame(const QWidget& window) {
    if (window.isVisible()) {
        const QRect frame = window.frameGeometry();
        const QRect inner = window.geometry();
        const QMargins shown(inner.left() - frame.left(), inner.top() - frame.top(),
                             frame.right() - inner.right(), frame.bottom() - inner.bottom());
        if (!shown.isNull()) {
            return shown;
        }
    }
    return kAssumedFrame;
}

void fitOnScreen(QWidget& window, bool centre, QScreen* screen) {
    if (screen == nullptr) {
        screen = window.screen();
    }
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return;
    }
    const QRect area = screen->availableGeometry();
    const QMargins frame = windowFrame(window);
    window.resize(window.size().boundedTo(area.size().shrunkBy(frame)));

    if (!centre && !window.isVisible()) {
        return;  // placed as it is shown (a dialog over its parent): fitted again after that
    }
    QRect outer(window.geometry().topLeft() - QPoint(frame.left(), frame.top()),
                window.size().grownBy(frame));
    if (centre) {
        outer.moveCenter(area.center());
    }
    outer.moveTo(keptWithin(outer.left(), outer.width(), area.left(), area.width()),
                 keptWithin(outer.top(), outer.height(), area.top(), area.height()));
    // A window's position is that of its frame.
    window.move(outer.topLeft());
}
