#include "ui/window_app.h"

#include <QApplication>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controller/tallwick.h"
#include "platform/file_system.h"
#include "platform/scheduler_turns.h"
#include "ui/main_window.h"
#include "ui/qt_main_thread.h"
#include "ui/single_instance.h"
#include "ui/start_settings.h"

namespace {

// Qt takes its own options (-style, -platform, ...) out of argv when the application is
// made; until then an argument starting with "-" may be one of them.
bool mayHoldQtOptions(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') {
            return true;
        }
    }
    return false;
}

// The files to open, from argv's own bytes (a name that is not UTF-8 stays as it is). The
// first "--" only ends the options, as it does for the command line.
std::vector<std::string> fileArguments(int argc, char** argv) {
    std::vector<std::string> files;
    const std::string folder = currentDirectoryPath();
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        if (!optionsEnded && std::string_view(argv[i]) == "--") {
            optionsEnded = true;
            continue;
        }
        files.push_back(absolutePathForIntake(argv[i], folder));
    }
    return files;
}

void bringForward(QWidget& window) {
    if (window.isMinimized()) {
        window.showNormal();
    }
    window.raise();
    window.activateWindow();
}

}  // namespace

extern "C" int tallwick_window_main(int argc, char** argv) {
    askForShortTurns();  // before Qt or the controller start a thread
    // A window of this user's already running takes the files, and this process is done;
    // when the command line has no options for Qt, that is settled before any GUI starts.
    std::optional<QApplication> application;
    if (mayHoldQtOptions(argc, argv)) {
        application.emplace(argc, argv);
    }
    const std::vector<std::string> files = fileArguments(argc, argv);
    single_instance::InstanceClaim claim = single_instance::claimInstance(files);
    if (claim.outcome() == single_instance::InstanceClaim::Outcome::handedOver) {
        return 0;
    }
    if (!application) {
        application.emplace(argc, argv);
    }
    QApplication::setOrganizationName(QStringLiteral("Tallwick"));
    QApplication::setApplicationName(QStringLiteral("Tallwick"));
    QApplication::setApplicationVersion(QString::fromStdString(TWTallwick::buildVersion()));
    QApplication::setDesktopFileName(QStringLiteral("org.tallwick.tallwick"));

    QtMainThread mainThread;
    TWMainWindow window;
    TWTallwick tallwick(window.outlets(), mainThread);
    window.connectController(&tallwick);
    QObject::connect(&*application, &QCoreApplication::aboutToQuit, &window,
                     [&tallwick] { tallwick.applicationWillTerminate(); });
    tallwick.applicationWillFinishLaunching(windowStartOptions());
    tallwick.openFiles(files);
    // Later starts hand their files to this window; one without files brings it forward.
    single_instance::InstanceListener listener(
        std::move(claim), [&tallwick, &window](std::vector<std::string> paths) {
            tallwick.openFiles(paths);
            bringForward(window);
        });
    return QApplication::exec();
}
