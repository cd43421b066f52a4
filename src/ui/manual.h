#pragma once

#include <QString>

class QWidget;

// The manual in HTML, made from the manual page by the build and installed with the program
// (cmake/install.cmake): where it lies for a program in `programFolder`, the installed place
// first, then the build folder's; "" when neither holds it.
QString manualPath(const QString& programFolder);

// Help → Tallwick Manual: opens the manual of the program in `programFolder` in the web browser.
// When it is not there, or no browser takes it, a sheet over `window` says so and gives the
// path (or the manual page's command) to copy.
void openManual(QWidget* window, const QString& programFolder);
