// The main window on the real widgets, offscreen, with a temporary settings folder and the
// sheets answered by the test.
#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QMimeData>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <fstream>
#include <memory>
#include "window_test_main.h"

#include "checksum/checksum.h"
#include "controller/tallwick.h"
#include "platform/file_system.h"
#include "ui/main_window.h"
#include "ui/qt_main_thread.h"
#include "ui/qt_outlets.h"

namespace {

std::string writeFile(const QString& folder, const std::string& relative,
                      const std::string& bytes) {
    const std::string full = folder.toStdString() + "/" + relative;
    const auto slash = full.rfind('/');
    QDir().mkpath(QString::fromStdString(full.substr(0, slash)));
    std::ofstream(full, std::ios::binary) << bytes;
    return full;
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

    // One window with its controller, as the program starts it.
    struct App : RunningWindow {
        template <typename T>
        T* find(const char* name) {
            return window.findChild<T*>(QString::fromLatin1(name));
        }
        // What the widgets show once the display has caught up.
        QString text(const char* name) {
            window.refreshDisplay();
            return find<QLabel>(name)->text();
        }
        // Whether a command's menu entry is enabled: the controller enables and disables
        // the commands there (the toolbar's items stay enabled).
        bool enabled(const char* name) {
            window.refreshDisplay();
            return find<QAction>(name)->isEnabled();
        }
        int rows() {
            window.refreshDisplay();
            return window.tableModel()->rowCount();
        }
        QString cell(int row, int column) {
            return window.tableModel()->index(row, column).data().toString();
        }
        std::vector<std::string> paths() {
            std::vector<std::string> out;
            for (const FileEntryRef& r : tallwick->records) {
                out.push_back(r->filepath());
            }
            return out;
        }
        void select(std::initializer_list<int> rows) {
            window.refreshDisplay();  // the user selects rows on screen
            QItemSelectionModel* selection = window.tableView()->selectionModel();
            selection->clearSelection();
            for (int row : rows) {
                selection->select(window.tableModel()->index(row, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
        }
        void append(const std::string& path, const std::string& expected,
                    const std::string& result) {
            tallwick->appendRecord(TWFileEntry::make(images::ok(), path, expected, result));
            tallwick->updateUI();
        }
        // Clicks a toolbar button as the user sees it.
        void click(const char* name) {
            window.refreshDisplay();
            QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton);
        }
        QString counters() {
            return text("textField_fileCount") + " " + text("textField_verifiedCount") + " " +
                   text("textField_failedCount") + " " + text("textField_errorCount");
        }
    };

    QTemporaryDir files_;

private slots:
    void init() { QSettings().clear(); }

    void startsEmptyWithCommandsOffAndRemembersTheAlgorithm() {
        {
            App app;
            QCOMPARE(app.counters(), QStringLiteral("0 0 0 0"));
            for (const char* name :
                 {"action_stop", "action_recalculate", "action_remove", "action_save"}) {
                QVERIFY2(!app.enabled(name), name);
            }
            QVERIFY(app.enabled("action_add"));
            auto* popUp = app.find<QComboBox>("popUpButton_checksum");
            QCOMPARE(popUp->currentText(), QStringLiteral("CRC32"));
            QCOMPARE(popUp->count(), 5);
            QCOMPARE(popUp->itemText(1), QStringLiteral("MD5"));
            QCOMPARE(popUp->itemText(2), QStringLiteral("SHA1"));
            QCOMPARE(popUp->itemText(3), QStringLiteral("SHA256"));
            QCOMPARE(popUp->itemText(4), QStringLiteral("SHA512"));
            popUp->setCurrentIndex(1);
            app.window.refreshDisplay();
            QCOMPARE(app.find<QLabel>("textField_verifiedCount")->accessibleName(),
                     QStringLiteral("Verified 0"));
        }
        App again;
        QCOMPARE(again.find<QComboBox>("popUpButton_checksum")->currentText(),
                 QStringLiteral("MD5"));
    }

    void modelPassesQtsChecks() {
        App app;
        QAbstractItemModelTester tester(app.window.tableModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        const std::string a = writeFile(files_.path(), "m/a", "a");
        writeFile(files_.path(), "m/b", "b");
        app.tallwick->processFiles({files_.path().toStdString() + "/m"});
        QTRY_COMPARE(app.rows(), 2);
        app.tallwick->didClickTableColumn("filepath");
        app.select({0});
        app.tallwick->removeSelectedRecords();
        QCOMPARE(app.rows(), 1);
    }

    void removesSelectedRowsOrAsksBeforeRemovingAll() {
        App app;
        for (const char* path : {"/1", "/2", "/3", "/4", "/5", "/6"}) {
            app.append(path, "A", "A");
        }
        app.select({1, 4});
        app.click("button_remove");
        QCOMPARE(app.paths(), (std::vector<std::string>{"/1", "/3", "/4", "/6"}));
        QVERIFY(app.window.sheets().asked.empty());

        app.window.tableView()->selectionModel()->clearSelection();
        app.window.sheets().answerNext({0, {}});
        app.click("button_remove");
        QTRY_COMPARE(app.window.sheets().asked.size(), std::size_t{1});
        QCOMPARE(app.window.sheets().asked[0].title, std::string("Confirm Removal"));
        QCOMPARE(app.window.sheets().asked[0].message,
                 std::string("You sure you want to ditch all of the entries? They're so cute!"));
        QTest::qWait(20);
        QCOMPARE(app.rows(), 4);
        app.window.sheets().answerNext({1, {}});
        app.click("button_remove");
        QTRY_COMPARE(app.rows(), 0);
        QCOMPARE(app.counters(), QStringLiteral("0 0 0 0"));
        QVERIFY(!app.enabled("action_remove"));

        app.tallwick->removeClicked();  // empty list: no sheet
        QCOMPARE(app.window.sheets().asked.size(), std::size_t{2});
    }

    void recalculateAfterAVerifiedListLeavesTwoVerifiedRows() {
        App app;
        writeFile(files_.path(), "r/good", "good");
        writeFile(files_.path(), "r/bad", "bad");
        const std::string list = writeFile(files_.path(), "r/list.sfv",
                                           "good " + checksumOf(ChecksumAlgorithm::CRC32, "good") +
                                               "\nbad 00000000\nmissing 12345678");
        app.tallwick->openFile(list);
        QTRY_COMPARE(app.counters(), QStringLiteral("3 1 1 1"));
        app.click("button_recalculate");
        QTRY_COMPARE(app.counters(), QStringLiteral("2 2 0 0"));
    }

    void headerClicksSortAndMoveTheIndicator() {
        App app;
        app.append("/b/a.txt", "b", "1");
        app.append("/a/z.txt", "B", "2");
        app.append("/a/a.txt", "a", "3");
        QHeaderView* header = app.window.tableView()->horizontalHeader();
        auto clickHeader = [header](int section) {
            const QPoint centre(
                header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
        };
        clickHeader(2);  // "expected"
        QCOMPARE(app.cell(0, 2), QStringLiteral("B"));
        QCOMPARE(app.cell(2, 2), QStringLiteral("b"));
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), 2);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        clickHeader(2);
        QCOMPARE(app.cell(0, 2), QStringLiteral("b"));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        clickHeader(2);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        clickHeader(1);  // "filepath": by the full path
        QCOMPARE(app.paths(), (std::vector<std::string>{"/a/a.txt", "/a/z.txt", "/b/a.txt"}));
        QCOMPARE(header->sortIndicatorSection(), 1);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    }

    void dropOfFilesAndAFolderQueuesThemAll() {
        App app;
        const std::string one = writeFile(files_.path(), "d/one", "1");
        const std::string two = writeFile(files_.path(), "d/two", "2");
        const std::string inner = writeFile(files_.path(), "d/folder/inner", "3");
        QMimeData mime;
        mime.setData(
            QStringLiteral("text/uri-list"),
            QByteArray::fromStdString("file://" + one + "\r\nfile://" + two + "\r\nfile://" +
                                      files_.path().toStdString() + "/d/folder\r\n"));
        QWidget* viewport = app.window.tableView()->viewport();
        const QPoint where(10, 10);
        QDragEnterEvent enter(where, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(where), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        QTRY_COMPARE(app.rows(), 3);
        std::vector<std::string> got = app.paths();
        std::sort(got.begin(), got.end());
        QCOMPARE(got, (std::vector<std::string>{inner, one, two}));
    }

    void backspaceRemovesTheSelectionAndDeleteDoesNot() {
        App app;
        app.append("/x", "A", "A");
        app.append("/y", "A", "A");
        app.select({0});
        QTest::keyClick(app.window.tableView(), Qt::Key_Delete);
        QCOMPARE(app.rows(), 2);
        QTest::keyClick(app.window.tableView(), Qt::Key_Backspace);
        QCOMPARE(app.paths(), std::vector<std::string>{"/y"});
        app.window.tableView()->selectionModel()->clearSelection();
        QTest::keyClick(app.window.tableView(), Qt::Key_Backspace);
        QCOMPARE(app.rows(), 1);
        QVERIFY(app.window.sheets().asked.empty());
    }

    void selectionSurvivesRecordsArriving() {
        App app;
        app.append("/first", "A", "A");
        app.select({0});
        app.tallwick->openFile(writeFile(files_.path(), "s/late", "late"));
        QTRY_COMPARE(app.rows(), 2);
        const QModelIndexList selected = app.window.tableView()->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected[0].row(), 0);
    }

    void saveWritesTheListAndShowsAFailure() {
        App app;
        const std::string target = files_.path().toStdString() + "/saved";
        app.append(files_.path().toStdString() + "/first.bin", "0000000A", "0000000A");
        app.window.sheets().answerNext({1, {target}});
        app.click("button_save");
        QTRY_VERIFY(contentsOfFile(target + ".sfv").has_value());
        QCOMPARE(*contentsOfFile(target + ".sfv"), "; Created using Tallwick v" +
                                                       TWTallwick::buildVersion() +
                                                       " on Mac OS X\nfirst.bin 0000000A");
        app.window.sheets().answerNext({1, {"/nonexistent-folder/list.sfv"}});
        app.window.sheets().answerNext({1, {}});  // the message sheet
        app.click("button_save");
        QTRY_COMPARE(app.window.sheets().asked.size(), std::size_t{3});
        QCOMPARE(app.window.sheets().asked[2].kind, std::string("message"));
    }

    void progressBarIsExactBeyondTwoGiB() {
        QProgressBar bar;
        DisplayRefresh display;
        ScaledProgress progress(display, &bar);
        const double size = 5.0 * 1024 * 1024 * 1024;
        progress.setMinValue(0);
        progress.setMaxValue(size);
        progress.setDoubleValue(size / 4);
        display.refreshNow();
        QCOMPARE(static_cast<double>(bar.value()) / bar.maximum(), 0.25);
        progress.setDoubleValue(size);
        display.refreshNow();
        QCOMPARE(bar.value(), bar.maximum());
        progress.setMaxValue(0);  // an empty file: an empty bar, not a busy one
        display.refreshNow();
        QVERIFY(bar.maximum() > bar.minimum());
    }
};

int main(int argc, char** argv) {
    return runWindowTest<MainWindowTest>(argc, argv);
}

#include "main_window_test.moc"
