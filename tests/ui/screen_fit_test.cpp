// Every window and panel fits the screen it is shown on: a 1600×1000 screen (the offscreen
// platform's screen, set by a configuration file) at the QT_SCALE_FACTOR this run is given
// (CTest runs it at 1, 1.5 and 2; at 2 the screen is 800×500 to the windows).
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <functional>

#include "window_test_main.h"

#include "ui/about_window.h"
#include "ui/link_sheet.h"
#include "ui/screen_fit.h"
#include "ui/toolbar.h"

namespace {

QString rectText(const QRect& rect) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// The shown top-level windows whose frames leave the available area of their screen.
QStringList windowsOffScreen() {
    QStringList off;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || qobject_cast<QMenu*>(window) != nullptr) {
            continue;
        }
        const QRect area = window->screen()->availableGeometry();
        if (!area.contains(window->frameGeometry())) {
            off.append(window->objectName() + QLatin1Char(' ') + rectText(window->frameGeometry()) +
                       QStringLiteral(" on ") + rectText(area));
        }
    }
    return off;
}

// Whether `widget` shows whole within its window.
bool wholeInItsWindow(const QWidget* widget) {
    const QWidget* window = widget->window();
    return widget->isVisible() &&
           window->rect().contains(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()));
}

}  // namespace

class ScreenFitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const qreal scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                                ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                                : 1.0;
        // The screen the configuration file gives, seen at this run's scale (rounded to whole
        // pixels).
        QVERIFY(qAbs(screen.width() * scale - 1600) <= 1);
        QVERIFY(qAbs(screen.height() * scale - 1000) <= 1);
    }

    // The main window at the next start, whatever size the last one kept: one from a larger
    // screen or a smaller scale is cut down to this screen, frame and all.
    void restoredMainWindowFits_data() {
        QTest::addColumn<QSize>("stored");
        QTest::newRow("none kept") << QSize();
        QTest::newRow("the default") << QSize(820, 520);
        QTest::newRow("the whole screen at scale 1") << QSize(1600, 1000);
        QTest::newRow("larger than any screen") << QSize(4000, 3000);
    }
    void restoredMainWindowFits() {
        QFETCH(QSize, stored);
        if (stored.isValid()) {
            QSettings().setValue(QStringLiteral("window/size"), stored);
        } else {
            QSettings().remove(QStringLiteral("window/size"));
        }
        RunningWindow app;
        QVERIFY(QTest::qWaitForWindowExposed(&app.window));
        QVERIFY2(windowsOffScreen().isEmpty(), qPrintable(windowsOffScreen().join("; ")));
        // The counters below the table are in view.
        QVERIFY(wholeInItsWindow(
            app.window.findChild<QLabel*>(QStringLiteral("textField_errorCount"))));
        app.window.close();
    }

    // The About window: within the screen, its buttons in view, its text scrolling when the
    // window is too low to show it whole.
    void aboutWindowFitsAndScrolls() {
        TWAboutWindow about;
        about.showAbout();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QVERIFY2(windowsOffScreen().isEmpty(), qPrintable(windowsOffScreen().join("; ")));
        for (const char* name : {"button_showLicense", "button_contact", "button_closeAbout"}) {
            QVERIFY2(wholeInItsWindow(about.findChild<QPushButton*>(QLatin1String(name))), name);
        }
        auto* credits = about.findChild<QTextBrowser*>(QStringLiteral("textView_credits"));
        QVERIFY(wholeInItsWindow(credits));
        const qreal textHeight = credits->document()->size().height();
        if (textHeight > credits->viewport()->height()) {
            QVERIFY(credits->verticalScrollBar()->isVisible());
            QVERIFY(credits->verticalScrollBar()->maximum() > 0);
        }

        about.showLicense();
        auto* panel = about.findChild<QDialog*>(QStringLiteral("panel_license"));
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QVERIFY2(windowsOffScreen().isEmpty(), qPrintable(windowsOffScreen().join("; ")));
        QVERIFY(wholeInItsWindow(
            panel->findChild<QPushButton*>(QStringLiteral("button_closeLicense"))));
        about.closeLicense();
    }

    // The main window's panels and sheets, each opened as the user opens it.
    void panelsFit_data() {
        QTest::addColumn<QString>("panel");
        for (const char* name :
             {"open panel", "save panel", "message", "alert", "customize toolbar",
              "keyboard shortcuts", "unopened link", "print"}) {
            QTest::newRow(name) << QString::fromLatin1(name);
        }
    }
    void panelsFit() {
        QFETCH(QString, panel);
        QSettings().remove(QStringLiteral("window/size"));
        RunningWindow app;
        QVERIFY(QTest::qWaitForWindowExposed(&app.window));
        const std::map<QString, std::function<void()>> open = {
            {"open panel", [&] { app.tallwick->addClicked(); }},
            {"save panel",
             [&] {
                 app.tallwick->appendRecord(
                     TWFileEntry::make(images::ok(), "/x/a.bin", "0000000A", "0000000A"));
                 app.tallwick->updateUI();
                 app.tallwick->saveClicked();
             }},
            {"message", [&] { app.tallwick->compareWithClipboard("no checksum here"); }},
            {"alert",
             [&] {
                 app.tallwick->appendRecord(
                     TWFileEntry::make(images::ok(), "/x/a.bin", "0000000A", "0000000A"));
                 app.tallwick->updateUI();
                 app.tallwick->removeClicked();
             }},
            {"customize toolbar", [&] { app.window.toolbar()->runCustomizationPalette(); }},
            {"keyboard shortcuts",
             [&] {
                 app.window.findChild<QAction*>(QStringLiteral("action_keyboardShortcuts"))
                     ->trigger();
             }},
            {"unopened link",
             [&] {
                 showUnopenedSheet(&app.window, {QStringLiteral("Nothing opened it"),
                                                 QStringLiteral("Open it yourself:"),
                                                 QString(300, QLatin1Char('x'))});
             }},
            {"print", [&] { app.window.printDocument(); }},
        };
        const int before = static_cast<int>(QApplication::topLevelWidgets().size());
        open.at(panel)();
        QTRY_VERIFY(static_cast<int>(QApplication::topLevelWidgets().size()) > before);
        QWidget* shown = nullptr;
        QTRY_VERIFY([&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window != &app.window && window->isVisible() &&
                    qobject_cast<QMenu*>(window) == nullptr) {
                    shown = window;
                }
            }
            return shown != nullptr;
        }());
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        QTest::qWait(20);
        QVERIFY2(windowsOffScreen().isEmpty(), qPrintable(windowsOffScreen().join("; ")));
        shown->close();
        if (auto* dialog = qobject_cast<QDialog*>(shown)) {
            dialog->reject();
        }
    }

    // The rule itself, on any screen: a window larger than the area is cut down to it with its
    // frame, and one that sticks out is moved in without being made smaller.
    void fitOnScreenKeepsTheFrameWithinTheArea() {
        QWidget window;
        window.setObjectName(QStringLiteral("plain"));
        const QRect area = window.screen()->availableGeometry();
        window.resize(area.size() + QSize(300, 300));
        fitOnScreen(window, true);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        fitOnScreen(window, false);
        QVERIFY2(windowsOffScreen().isEmpty(), qPrintable(windowsOffScreen().join("; ")));

        window.resize(area.width() / 2, area.height() / 2);
        window.move(area.right() - 10, area.bottom() - 10);
        QTRY_COMPARE(window.pos(), QPoint(area.right() - 10, area.bottom() - 10));
        fitOnScreen(window, false);
        QCOMPARE(window.size(), QSize(area.width() / 2, area.height() / 2));
        QTRY_VERIFY2(windowsOffScreen().isEmpty(), qPrintable(windowsOffScreen().join("; ")));
    }
};

int main(int argc, char** argv) {
    // A 1600×1000 screen for the offscreen platform, which otherwise has an 800×600 one.
    QTemporaryDir folder;
    const QString config = folder.path() + QStringLiteral("/screens.json");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(R"({"screens": [{"name": "desk", "x": 0, "y": 0, "width": 1600,
                       "height": 1000, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0) {
        return 2;
    }
    file.close();
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tallwick"));
    QApplication::setApplicationName(QStringLiteral("Tallwick"));
    ScreenFitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "screen_fit_test.moc"
