#pragma once

#include <QMargins>

class QScreen;
class QWidget;

// Sizes and places that keep a window, frame and all, within its screen's available area (the
// screen less the desktop's panels), whatever the scale: at QT_SCALE_FACTOR=2 a 1000-pixel
// screen is 500 pixels high to the window, less than many windows would ask for.

// The frame the window system puts around `window`: as reported once the window is shown,
// else room for a usual title bar and border.
QMargins windowFrame(const QWidget& window);

// Shrinks `window` (never below its minimum size) until it fits the available area of `screen`
// (the window's own screen when null) with its frame, then moves it onto that area: centred
// when `centre`, else only as far as it must (a window not yet shown and not centred is left
// where the system will place it: fit it again once shown).
void fitOnScreen(QWidget& window, bool centre, QScreen* screen = nullptr);
