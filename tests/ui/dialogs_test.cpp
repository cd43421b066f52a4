// The window's ways out to the desktop and its help, offscreen: links that no program takes
// (the offscreen platform opens none, as a desktop with no file manager, mail program or browser
// registered), the HTML manual, and the list of keyboard shortcuts.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QUrl>
#include <fstream>

#include "window_test_main.h"

#include "checksum/checksum.h"
#include "ui/about_window.h"
#include "ui/link_sheet.h"
#include "ui/manual.h"
#include "ui/shortcuts_window.h"

// Stands for the desktop's program for one kind of link while it lives.
class Handler : public QObject {
    Q_OBJECT
public:
    explicit Handler(const char* scheme) : scheme_(QString::fromLatin1(scheme)) {
        QDesktopServices::setUrlHandler(scheme_, this, "open");
    }
    ~Handler() override { QDesktopServices::unsetUrlHandler(scheme_); }
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.append(url); }

private:
    QString scheme_;
};

namespace {

// The sheet over `window` that says a link was not opened, once it is shown (one closed
// before may wait to be deleted).
UnopenedLinkSheet* unopenedSheet(QWidget& window) {
    for (int turn = 0; turn < 50; ++turn) {
        for (UnopenedLinkSheet* sheet : window.findChildren<UnopenedLinkSheet*>()) {
            if (sheet->isVisible()) {
                return sheet;
            }
        }
        QTest::qWait(10);
    }
    return nullptr;
}

QString sheetValue(UnopenedLinkSheet& sheet) {
    return sheet.findChild<QLineEdit*>(QStringLiteral("textField_unopenedLink"))->text();
}

QString sheetHeading(UnopenedLinkSheet& sheet) {
    return sheet.findChild<QLabel*>(QStringLiteral("label_unopenedHeading"))->text();
}

// Copy puts the value on the clipboard; Close takes the sheet away.
void copyAndClose(UnopenedLinkSheet* sheet, const QString& value) {
    QApplication::clipboard()->clear();
    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("button_copyLink")),
                      Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), value);
    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("button_closeUnopened")),
                      Qt::LeftButton);
    QTRY_VERIFY(!sheet->isVisible());
}

std::vector<KeyboardShortcut> entriesFor(const QString& keys,
                                         const std::vector<KeyboardShortcut>& all) {
    std::vector<KeyboardShortcut> found;
    for (const KeyboardShortcut& shortcut : all) {
        if (shortcut.keys.split(QStringLiteral(", ")).contains(keys)) {
            found.push_back(shortcut);
        }
    }
    return found;
}

// The entries the shortcuts window shows, as "group / command / keys".
QStringList shownEntries(QTreeWidget* list) {
    QStringList shown;
    for (int g = 0; g < list->topLevelItemCount(); ++g) {
        const QTreeWidgetItem* group = list->topLevelItem(g);
        for (int e = 0; e < group->childCount(); ++e) {
            const QTreeWidgetItem* entry = group->child(e);
            if (!group->isHidden() && !entry->isHidden()) {
                shown.append(group->text(0) + " / " + entry->text(0) + " / " + entry->text(1));
            }
        }
    }
    return shown;
}

}  // namespace

class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    // Open Containing Folder: to the file manager when there is one, else a sheet with the
    // folder's path to copy.
    void openContainingFolderSaysWhereWhenNothingOpensIt() {
        RunningWindow app;
        const QString folder = files_.path() + QStringLiteral("/photos");
        QDir().mkpath(folder);
        const std::string path = folder.toStdString() + "/a.jpg";
        std::ofstream(path) << "a";
        app.tallwick->appendRecord(TWFileEntry::make(images::ok(), path, "", "E8B7BE43"));
        app.tallwick->updateUI();
        app.window.refreshDisplay();
        TWTableView* table = app.window.tableView();
        table->selectRow(0);
        auto* menu = table->findChild<QMenu*>(QStringLiteral("menu_table"));
        auto* open = menu->findChild<QAction*>(QStringLiteral("action_openFolder"));

        {
            Handler fileManager("file");
            open->trigger();
            QCOMPARE(fileManager.urls, QList<QUrl>{QUrl::fromLocalFile(folder)});
            QTest::qWait(20);
            QVERIFY(app.window.findChild<UnopenedLinkSheet*>() == nullptr);
        }

        open->trigger();  // nothing takes file: links now
        UnopenedLinkSheet* sheet = unopenedSheet(app.window);
        QVERIFY(sheet != nullptr);
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QCOMPARE(sheetValue(*sheet), folder);
        QVERIFY(sheetHeading(*sheet).contains(QStringLiteral("file manager")));
        QVERIFY(sheet->windowTitle() != sheetHeading(*sheet));
        copyAndClose(sheet, folder);
    }

    // On a desktop the opener is run and its exit status tells whether it opened the link:
    // xdg-open that finds no program ends with 3, and one that fails to open it with 4.
    void aDesktopOpenerThatFailsShowsTheSheet_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("opened");
        QTest::newRow("opened") << QStringLiteral("exit 0") << true;
        QTest::newRow("no program for it") << QStringLiteral("exit 3") << false;
        QTest::newRow("failed to open it") << QStringLiteral("exit 4") << false;
        QTest::newRow("killed") << QStringLiteral("kill -9 $$") << false;
        QTest::newRow("cannot be started") << QString() << false;
    }
    void aDesktopOpenerThatFailsShowsTheSheet() {
        QFETCH(QString, script);
        QFETCH(bool, opened);
        QTemporaryDir bin;
        const QString opener = bin.path() + QStringLiteral("/xdg-open");
        const QString said = bin.path() + QStringLiteral("/link");
        if (!script.isNull()) {
            std::ofstream(opener.toStdString())
                << "#!/bin/sh\nprintf '%s' \"$1\" > '" << said.toStdString() << "'\n"
                << script.toStdString() << "\n";
            QFile::setPermissions(opener, QFile::ReadOwner | QFile::ExeOwner);
        }
        setLinkOpener(opener);
        RunningWindow app;
        const QString folder = files_.path();
        openOrExplain(&app.window, QUrl::fromLocalFile(folder),
                      {QStringLiteral("No file manager"), QStringLiteral("It is in:"), folder});
        if (!script.isNull()) {
            const auto given = [&] {
                QFile link(said);
                return link.open(QIODevice::ReadOnly) ? link.readAll() : QByteArray();
            };
            QTRY_COMPARE(given(), folder.toUtf8());  // the folder, as its one argument
        }
        QTest::qWait(200);  // time for an opener that ends in failure to end
        UnopenedLinkSheet* sheet = nullptr;
        for (UnopenedLinkSheet* shown : app.window.findChildren<UnopenedLinkSheet*>()) {
            sheet = shown->isVisible() ? shown : sheet;
        }
        setLinkOpener(QString());
        QCOMPARE(sheet == nullptr, opened);
        if (sheet != nullptr) {
            QCOMPARE(sheetValue(*sheet), folder);
            sheet->close();
        }
    }

    // Contact and the credits' web address: to the mail program and the browser, else a
    // sheet with the address. The address is a link reached with Tab and followed with Enter.
    void aboutLinksSayTheAddressWhenNothingOpensThem() {
        TWAboutWindow about;
        about.showAbout();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        auto* contact = about.findChild<QPushButton*>(QStringLiteral("button_contact"));

        QTest::mouseClick(contact, Qt::LeftButton);
        UnopenedLinkSheet* sheet = unopenedSheet(about);
        QVERIFY(sheet != nullptr);
        QCOMPARE(sheetValue(*sheet), QString::fromLatin1(TWAboutWindow::kDefaultContactAddress));
        QVERIFY(sheetHeading(*sheet).contains(QStringLiteral("mail program")));
        copyAndClose(sheet, QString::fromLatin1(TWAboutWindow::kDefaultContactAddress));

        auto* credits = about.findChild<QTextBrowser*>(QStringLiteral("textView_credits"));
        credits->setFocus();
        QTRY_VERIFY(credits->hasFocus());
        credits->moveCursor(QTextCursor::Start);
        QTest::keyClick(credits, Qt::Key_Tab);  // to the first link
        QVERIFY(credits->textCursor().charFormat().isAnchor() ||
                credits->textCursor().hasSelection());
        {
            Handler browser("https");
            QTest::keyClick(credits, Qt::Key_Return);
            QCOMPARE(browser.urls, QList<QUrl>{QUrl(QStringLiteral("https://tallwick.org"))});
        }
        QTest::keyClick(credits, Qt::Key_Return);  // no browser now
        sheet = unopenedSheet(about);
        QVERIFY(sheet != nullptr);
        QCOMPARE(sheetValue(*sheet), QStringLiteral("https://tallwick.org"));
        QVERIFY(sheetHeading(*sheet).contains(QStringLiteral("web browser")));
        copyAndClose(sheet, QStringLiteral("https://tallwick.org"));
    }

    // The manual: the installed one before the build folder's, to the browser, else a sheet
    // with its path; where there is none, a sheet saying so.
    void manualOpensOrSaysWhereItIs() {
        QTemporaryDir root;
        const QString bin = root.path() + QStringLiteral("/bin");
        const QString installed = root.path() + QStringLiteral("/share/doc/tallwick");
        QDir().mkpath(bin + QStringLiteral("/doc"));
        QDir().mkpath(installed);
        QCOMPARE(manualPath(bin), QString());
        QFile(bin + QStringLiteral("/doc/tallwick.html")).open(QIODevice::WriteOnly);
        QCOMPARE(manualPath(bin), bin + QStringLiteral("/doc/tallwick.html"));
        QFile(installed + QStringLiteral("/tallwick.html")).open(QIODevice::WriteOnly);
        QCOMPARE(manualPath(bin), installed + QStringLiteral("/tallwick.html"));

        RunningWindow app;
        {
            Handler browser("file");
            openManual(&app.window, bin);
            QCOMPARE(
                browser.urls,
                QList<QUrl>{QUrl::fromLocalFile(installed + QStringLiteral("/tallwick.html"))});
        }
        openManual(&app.window, bin);
        UnopenedLinkSheet* sheet = unopenedSheet(app.window);
        QVERIFY(sheet != nullptr);
        QCOMPARE(sheetValue(*sheet), installed + QStringLiteral("/tallwick.html"));
        copyAndClose(sheet, installed + QStringLiteral("/tallwick.html"));

        // The test program's folder holds no manual: Help → Tallwick Manual says so.
        app.window.findChild<QAction*>(QStringLiteral("action_manual"))->trigger();
        sheet = unopenedSheet(app.window);
        QVERIFY(sheet != nullptr);
        QVERIFY(sheetHeading(*sheet).contains(QStringLiteral("not installed")));
        QCOMPARE(sheetValue(*sheet), QStringLiteral("man tallwick"));
        copyAndClose(sheet, QStringLiteral("man tallwick"));
    }

    // Every shortcut of the menus, the context menu and the filter bar, taken from the things
    // themselves: one added at run time is listed too.
    void shortcutsAreGatheredFromTheWindow() {
        RunningWindow app;
        const std::vector<KeyboardShortcut> all = shortcutsOf(app.window);
        const struct {
            const char* keys;
            const char* group;
            const char* command;
        } expected[] = {
            {"Ctrl+O", "File", "Add Files or Folders"},
            {"Ctrl+S", "File", "Save Checksum List"},
            {"Ctrl+Shift+V", "Edit", "Compare with Clipboard"},
            {"Ctrl+Del", "Edit", "Remove"},
            {"F1", "Help", "Tallwick Manual"},
            {"Ctrl+C", "Files context menu", "Copy"},
            {"Ctrl+F", "Filter bar", "Go to the filter by name"},
            {"Alt+L", "Filter bar", "Show only the files that failed"},
        };
        for (const auto& want : expected) {
            const std::vector<KeyboardShortcut> found = entriesFor(want.keys, all);
            QVERIFY2(found.size() == 1, want.keys);
            QCOMPARE(found[0].group, QString::fromLatin1(want.group));
            QCOMPARE(found[0].command, QString::fromLatin1(want.command));
        }
        // Every action of the menu bar with a key is there.
        for (QAction* action : app.window.menuBar()->findChildren<QAction*>()) {
            for (const QKeySequence& key : action->shortcuts()) {
                QVERIFY2(!entriesFor(key.toString(QKeySequence::NativeText), all).empty(),
                         qPrintable(action->text()));
            }
        }

        auto* edit = app.window.findChild<QMenu*>(QStringLiteral("menu_edit"));
        QAction* added = edit->addAction(QStringLiteral("&Invert Selection"));
        added->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
        const std::vector<KeyboardShortcut> later = entriesFor("Ctrl+I", shortcutsOf(app.window));
        QCOMPARE(later.size(), std::size_t(1));
        QCOMPARE(later[0].command, QStringLiteral("Invert Selection"));
    }

    // The window: searched by command or key, used from the keyboard alone, read by assistive
    // technology.
    void shortcutsWindowSearchesAndTakesTheKeyboard() {
        RunningWindow app;
        app.window.findChild<QAction*>(QStringLiteral("action_keyboardShortcuts"))->trigger();
        auto* window = app.window.findChild<ShortcutsWindow*>();
        QVERIFY(window != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY(window->isActiveWindow());
        auto* search = window->findChild<QLineEdit*>(QStringLiteral("searchField_shortcuts"));
        auto* list = window->findChild<QTreeWidget*>(QStringLiteral("list_shortcuts"));
        QVERIFY(search->hasFocus());
        const int everything = static_cast<int>(shownEntries(list).size());
        QCOMPARE(everything, static_cast<int>(shortcutsOf(app.window).size()));

        QTest::keyClicks(search, QStringLiteral("ctrl+o"));
        QCOMPARE(shownEntries(list),
                 QStringList{QStringLiteral("File / Add Files or Folders / Ctrl+O")});
        search->clear();
        QTest::keyClicks(search, QStringLiteral("filter failed"));
        QCOMPARE(
            shownEntries(list),
            QStringList{QStringLiteral("Filter bar / Show only the files that failed / Alt+L")});
        QTest::keyClicks(search, QStringLiteral("zzz"));
        QVERIFY(shownEntries(list).isEmpty());
        QTest::keyClick(search, Qt::Key_Return);  // Enter in the field does not close it
        QVERIFY(window->isVisible());
        search->clear();
        QCOMPARE(static_cast<int>(shownEntries(list).size()), everything);

        QTest::keyClick(search, Qt::Key_Tab);
        QVERIFY(list->hasFocus());
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(list);
        QVERIFY(spoken != nullptr);
        QCOMPARE(spoken->text(QAccessible::Name), QStringLiteral("Keyboard shortcuts"));
        QVERIFY(spoken->childCount() >
                everything);  // the groups', the entries' and the header's cells
        QTest::keyClick(list, Qt::Key_Escape);
        QTRY_VERIFY(!window->isVisible());

        // Shown again, it is gathered again, with its search cleared.
        search->setText(QStringLiteral("zzz"));
        app.window.findChild<QAction*>(QStringLiteral("action_keyboardShortcuts"))->trigger();
        QVERIFY(search->text().isEmpty());
        QCOMPARE(static_cast<int>(shownEntries(list).size()), everything);
    }

private:
    QTemporaryDir files_;
};

int main(int argc, char** argv) {
    return runWindowTest<DialogsTest>(argc, argv);
}

#include "dialogs_test.moc"
