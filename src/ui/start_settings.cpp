/*
 * Builds the controller's start options from the default QSettings store, so the application's
 * names must be set before the call.
 */
#include "ui/start_settings.h"

#include <QSettings>
#include <algorithm>

TWTallwick::StartOptions windowStartOptions() {
    TWTallwick::StartOptions options;
    bool given = false;
    const int threads = QSettings().value(QStringLiteral("worker_threads")).toInt(&given);
    // `given` is false for an absent or non-numeric value; -2 parses but still gets the default.
    options.workerThreads = given && threads > 0
                                ? std::min(threads, TWTallwick::mostWorkerThreads())
                                : TWTallwick::defaultWorkerThreads();
    return options;
}
