#include "ui/window_app.h"

#include <QApplication>
#include <QFile>
#include <QStringList>

#include "controller/file_system.h"
#include "controller/tallwick.h"
#include "ui/main_window.h"
#include "ui/qt_main_thread.h"

namespace {

std::vector<std::string> fileArguments(const QStringList& arguments) {
    std::vector<std::string> files;
    const std::string folder = currentDirectoryPath();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QByteArray bytes = QFile::encodeName(arguments[i]);
        files.push_back(absolutePathForIntake(
            std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())), folder));
    }
    return files;
}

}  // namespace

extern "C" int tallwick_window_main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tallwick"));
    QApplication::setApplicationName(QStringLiteral("Tallwick"));
    QApplication::setApplicationVersion(QString::fromStdString(TWTallwick::buildVersion()));
    QApplication::setDesktopFileName(QStringLiteral("tallwick"));

    QtMainThread mainThread;
    TWMainWindow window;
    TWTallwick tallwick(window.outlets(), mainThread);
    window.connectController(&tallwick);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &window,
                     [&tallwick] { tallwick.applicationWillTerminate(); });
    tallwick.applicationWillFinishLaunching();
    for (const std::string& file : fileArguments(QApplication::arguments())) {
        tallwick.openFile(file);
    }
    return QApplication::exec();
}
