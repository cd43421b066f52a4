#pragma once

// The main() of a window test: the offscreen platform, settings in a temporary folder that
// goes away afterwards, and the program's organisation and application names.

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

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
