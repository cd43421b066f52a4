/*
 * Finds the HTML manual for a given program folder and opens it in the web browser. The search
 * yields a path or an empty string, and the empty string leads to a sheet offering the terminal
 * command instead.
 */
#include "ui/manual.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QUrl>

#include "ui/link_sheet.h"

#ifndef TALLWICK_MANUAL_DIR_FROM_BINDIR
#error "TALLWICK_MANUAL_DIR_FROM_BINDIR must be defined by the build (cmake/install.cmake)"
#endif

namespace {

constexpr const char* kManualName = "tallwick.html";
// Where the build puts it, beside the program in the build folder.
constexpr const char* kBuildManualDir = "doc";

}  // namespace

QString manualPath(const QString& programFolder) {
    const QDir program(programFolder);
    // The order decides: the first folder that holds the file wins, so an installed manual hides
    // the build folder's.
    for (const char* folder : {TALLWICK_MANUAL_DIR_FROM_BINDIR, kBuildManualDir}) {
        const QFileInfo manual(program.filePath(QString::fromUtf8(folder) + QLatin1Char('/') +
                                                QLatin1String(kManualName)));
        if (manual.isFile()) {
            // Folds any ".." steps, as /opt/bin/../doc becomes /opt/doc, because this path may be
            // shown to the user for copying.
            return QDir::cleanPath(manual.absoluteFilePath());
        }
    }
    return QString();
}

void openManual(QWidget* window, const QString& programFolder) {
    const QString path = manualPath(programFolder);
    if (path.isEmpty()) {
        showUnopenedSheet(window, {QObject::tr("The Tallwick manual is not installed"),
                                   QObject::tr("Read its manual page in a terminal instead:"),
                                   QStringLiteral("man tallwick")});
        return;
    }
    openOrExplain(window, QUrl::fromLocalFile(path),
                  {QObject::tr("No web browser is set up to open the Tallwick manual"),
                   QObject::tr("Open this file in a web browser:"), path});
}
