#pragma once

// What the window tests share: the main window with its controller as the program starts it,
// and a main() with the offscreen platform, settings in a temporary folder that goes away
// afterwards, and the program's organisation and application names.

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <memory>
#include <string>

#include "controller/tallwick.h"
#include "ui/main_window.h"
#include "ui/qt_main_thread.h"

// Writes `bytes` to `relative` below `folder`, making the folders it needs; the file's path.
inline std::string writeFile(const QString& folder, const std::string& relative,
                             const std::string& bytes) {
    const std::string full = folder.toStdString() + "/" + relative;
    QDir().mkpath(QString::fromStdString(full.substr(0, full.rfind('/'))));
    std::ofstream(full, std::ios::binary) << bytes;
    return full;
}

struct RunningWindow {
    QtMainThread mainThread;
    TWMainWindow window;
    std::unique_ptr<TWTallwick> tallwick;
    RunningWindow() {
        tallwick = std::make_unique<TWTallwick>(window.outlets(), mainThread);
        window.connectController(tallwick.get());
        tallwick->applicationWillFinishLaunching();
    }
    ~RunningWindow() { tallwick->applicationWillTerminate(); }
    RunningWindow(const RunningWindow&) = delete;
    RunningWindow& operator=(const RunningWindow&) = delete;
};

template <typename Test>
int runWindowTest(int argc, char** argv) {
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tallwick"));
    QApplication::setApplicationName(QStringLiteral("Tallwick"));
    Test test;
    return QTest::qExec(&test, argc, argv);
}
