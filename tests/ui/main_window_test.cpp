// The main window on the real widgets, offscreen, with a temporary settings folder and the
// sheets answered by the test.
#include <sys/stat.h>
#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>
#include "../core/scripted_files.h"
#include "window_test_main.h"

#include "checksum/checksum.h"
#include "controller/tallwick.h"
#include "platform/file_system.h"
#include "platform/path_text.h"
#include "ui/eliding_label.h"
#include "ui/main_window.h"
#include "ui/qt_main_thread.h"
#include "ui/qt_outlets.h"
#include "ui/table_menu.h"
#include "ui/tw_table_view.h"

namespace {

// Two files in `folder` and a list naming both: "good" verifies, "mended" fails until its
// bytes are made "whole". Returns the list's path.
std::string writeGoodAndMended(const QString& folder) {
    // The list records the CRC-32 of "whole" while the file holds "broken", so opening the list
    // gives counters of "2 0 1 1 0": two files, none computed, one verified, one failed, no
    // errors. The tests that use this helper wait for that text before they go on.
    writeFile(folder, "good", "good");
    writeFile(folder, "mended", "broken");
    // The list names the files without a folder, so both have to lie beside it in the same folder
    // to be found.
    return writeFile(folder, "list.sfv",
                     "good " + checksumOf(ChecksumAlgorithm::CRC32, "good") + "\nmended " +
                         checksumOf(ChecksumAlgorithm::CRC32, "whole") + "\n");
}

}  // namespace

// Takes the URLs the program asks the desktop to open, in place of the file manager.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    // Kept in order of arrival, so a comparison with the whole list also catches a second,
    // unwanted opening.
    QList<QUrl> urls;
public slots:
    // This has to be a slot: QDesktopServices::setUrlHandler is given the name "open" as text and
    // calls it through the meta-object.
    void open(const QUrl& url) { urls.append(url); }
};

// Qt Test runs each private slot below as a test, with init() before it; a slot whose name ends in
// _data supplies the rows for the test of the same name. A test builds its own App, drives it
// through the widgets or the controller, and waits with the QTRY macros wherever the worker or a
// sheet answers later. The temporary folder and the settings store are what the tests share.
class MainWindowTest : public QObject {
    Q_OBJECT

    // One window with its controller, as the program starts it.
    struct App : RunningWindow {
        // Looks through the window's children by object name and type and gives null when there is
        // none. The helpers below use the result without a check, so a renamed widget crashes the
        // test there; tests that look up a new command check the pointer first.
        template <typename T>
        T* find(const char* name) {
            return window.findChild<T*>(QString::fromLatin1(name));
        }
        // What the widgets show once the display has caught up.
        QString text(const char* name) {
            // Changes reach the widgets at a display refresh, so the label is read after one;
            // otherwise the text could still be that of an earlier state.
            window.refreshDisplay();
            return find<QLabel>(name)->text();
        }
        // Whether a command's menu entry is enabled: the controller enables and disables
        // the commands there (the toolbar's items stay enabled).
        bool enabled(const char* name) {
            // Covers commands whose state follows the controller. The entries that are set as
            // their menu opens are tested by opening the menu first and then reading the action
            // directly.
            window.refreshDisplay();
            return find<QAction>(name)->isEnabled();
        }
        // Counts the rows of the table, not the records. With a filter on, the two differ: in the
        // filtered removal test four records give two rows.
        int rows() {
            window.refreshDisplay();
            return window.tableModel()->rowCount();
        }
        // Reads the model as it stands, without the refresh that rows() makes. Columns run as the
        // header test spells them out: 0 is the status, 1 the file, 2 the expected checksum, 3 the
        // result.
        QString cell(int row, int column) {
            return window.tableModel()->index(row, column).data().toString();
        }
        // Reads the controller's records, so rows hidden by a filter are included. A click on a
        // column header reorders the records themselves, but one that comes later stands at the
        // end here even where the sorted table shows it higher up.
        std::vector<std::string> paths() {
            std::vector<std::string> out;
            for (const FileEntryRef& r : tallwick->records) {
                out.push_back(r->filepath());
            }
            return out;
        }
        // Replaces the selection; an empty list just clears it. The numbers are rows of the table,
        // not record numbers. The current index stays as it was, so tests of the keyboard set it
        // themselves.
        void select(std::initializer_list<int> rows) {
            window.refreshDisplay();  // the user selects rows on screen
            QItemSelectionModel* selection = window.tableView()->selectionModel();
            selection->clearSelection();
            for (int row : rows) {
                // The Rows flag widens the one cell in column 0 to its whole row, which
                // selectedRows() needs: it reports a row when its cells are all selected.
                selection->select(window.tableModel()->index(row, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
        }
        // Puts a finished record straight into the list, past the worker, so the path need not
        // exist on disk. The two texts settle its state: "E" and "E" count as verified, "E" and
        // "F" as failed, and a result of "Missing" as a missing file.
        void append(const std::string& path, const std::string& expected,
                    const std::string& result) {
            tallwick->appendRecord(TWFileEntry::make(images::ok(), path, expected, result));
            // The record alone leaves the controls as they were; updateUI() brings the counters
            // and commands along. Tests that add many records call it once after the last.
            tallwick->updateUI();
        }
        // Clicks a toolbar button as the user sees it.
        void click(const char* name) {
            // The click goes to the middle of the widget as it is laid out, so pending changes are
            // put on screen first.
            window.refreshDisplay();
            QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton);
        }
        // Gives the five counters as one text in the order files, computed, verified, failed,
        // errors. "3 0 1 1 1" is three files with one verified, one failed and one error. Under
        // QTRY_COMPARE it also serves as the wait for the worker, since a pass is done when the
        // numbers add up.
        QString counters() {
            return text("textField_fileCount") + " " + text("textField_computedCount") + " " +
                   text("textField_verifiedCount") + " " + text("textField_failedCount") + " " +
                   text("textField_errorCount");
        }
    };

    // One folder for the whole run: files written by one test are still there for the next, so
    // tests write under names of their own.
    QTemporaryDir files_;

private slots:
    // Runs before each test, so that an algorithm, a column width or a list of recent files kept
    // by one test doesn't reach the next. A test of what is kept between starts therefore builds
    // both of its windows in the same function.
    void init() { QSettings().clear(); }

    void startsEmptyWithCommandsOffAndRemembersTheAlgorithm() {
        {
            // The inner block ends this window before the second one starts, so the second has to
            // take the algorithm from the settings.
            App app;
            QCOMPARE(app.counters(), QStringLiteral("0 0 0 0 0"));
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
            // Picks MD5, which differs from the CRC32 a first start shows; the second window can
            // then show it only if the choice was kept.
            popUp->setCurrentIndex(1);
            app.window.refreshDisplay();
            // The label shows a bare number, so its accessible name has to carry the caption as
            // well.
            QCOMPARE(app.find<QLabel>("textField_verifiedCount")->accessibleName(),
                     QStringLiteral("Verified 0"));
        }
        App again;
        QCOMPARE(again.find<QComboBox>("popUpButton_checksum")->currentText(),
                 QStringLiteral("MD5"));
    }

    void modelPassesQtsChecks() {
        App app;
        // The tester listens to the model's signals and checks its rules on every change,
        // reporting a breach as a test failure. The steps below give it rows inserted, sorted and
        // removed. Declared after the window, it goes before the model it watches.
        QAbstractItemModelTester tester(app.window.tableModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        const std::string a = writeFile(files_.path(), "m/a", "a");
        writeFile(files_.path(), "m/b", "b");
        // Adding the folder queues the two files in it, so the rows come from the worker and not
        // from append().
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
        // Rows count from zero, so these are "/2" and "/5". They don't touch, which makes the
        // removal deal with two separate ranges whose numbers shift as rows go.
        app.select({1, 4});
        app.click("button_remove");
        QCOMPARE(app.paths(), (std::vector<std::string>{"/1", "/3", "/4", "/6"}));
        // A selection is taken at its word: no question is asked for it.
        QVERIFY(app.window.sheets().asked.empty());

        app.window.tableView()->selectionModel()->clearSelection();
        // Answers are queued before the command that brings the sheet. The number is the button, 0
        // being Cancel and 1 the confirming one; the list beside it holds the paths chosen in a
        // file panel. Where a test queues nothing, the real dialog comes up instead.
        app.window.sheets().answerNext({0, {}});
        app.click("button_remove");
        QTRY_COMPARE(app.window.sheets().asked.size(), std::size_t{1});
        QCOMPARE(app.window.sheets().asked[0].title, std::string("Confirm Removal"));
        QCOMPARE(app.window.sheets().asked[0].message,
                 std::string("You sure you want to ditch all of the entries? They're so cute!"));
        // A cancelled removal gives no sign to wait for, so the pause leaves time for a wrong
        // removal to show before the rows are counted.
        QTest::qWait(20);
        QCOMPARE(app.rows(), 4);
        app.window.sheets().answerNext({1, {}});
        app.click("button_remove");
        QTRY_COMPARE(app.rows(), 0);
        QCOMPARE(app.counters(), QStringLiteral("0 0 0 0 0"));
        QVERIFY(!app.enabled("action_remove"));

        // Calls the command directly on the now empty list. The number of sheets stays at the two
        // asked above.
        app.tallwick->removeClicked();  // empty list: no sheet
        QCOMPARE(app.window.sheets().asked.size(), std::size_t{2});
    }

    // With a filter hiding rows, Remove without a selection asks to remove the rows shown
    // and takes only those; the hidden rows stay.
    void removeWhileFilteredTakesOnlyTheRowsShown() {
        App app;
        app.append("/f/keep-1.bin", "A", "A");
        app.append("/f/drop-1.bin", "A", "B");
        app.append("/f/keep-2.bin", "A", "B");
        app.append("/f/drop-2.bin", "A", "A");
        // Typed in capitals against names in lower case: the filter takes no notice of case. Two
        // of the four records match.
        QTest::keyClicks(app.find<QLineEdit>("searchField_filterName"), QStringLiteral("DROP"));
        QCOMPARE(app.rows(), 2);
        app.window.tableView()->selectionModel()->clearSelection();
        app.window.sheets().answerNext({1, {}});
        app.click("button_remove");
        QTRY_COMPARE(app.window.sheets().asked.size(), std::size_t{1});
        QCOMPARE(app.window.sheets().asked[0].title, std::string("Confirm Removal"));
        // The message gives the number of rows shown, 2, and not the four records of the list.
        QCOMPARE(app.window.sheets().asked[0].message, std::string("Remove the 2 rows shown?"));
        QTRY_COMPARE(app.paths(), (std::vector<std::string>{"/f/keep-1.bin", "/f/keep-2.bin"}));
        // The two records left don't match the filter that is still set, so the table is empty
        // although the list isn't. Clearing the field brings them back.
        QCOMPARE(app.rows(), 0);
        app.find<QLineEdit>("searchField_filterName")->clear();
        QCOMPARE(app.rows(), 2);
    }

    void recalculateAfterAListLeavesTwoComputedRows() {
        App app;
        // The list names three files: "good" with its own checksum, "bad" with one that doesn't
        // match, and "missing", which isn't written. That gives "3 0 1 1 1".
        writeFile(files_.path(), "r/good", "good");
        writeFile(files_.path(), "r/bad", "bad");
        const std::string list = writeFile(files_.path(), "r/list.sfv",
                                           "good " + checksumOf(ChecksumAlgorithm::CRC32, "good") +
                                               "\nbad 00000000\nmissing 12345678");
        app.tallwick->openFile(list);
        QTRY_COMPARE(app.counters(), QStringLiteral("3 0 1 1 1"));
        // Recalculating everything drops the expected checksums, so the two files that exist
        // become plain computed rows, and the entry without a file goes. "3 0 1 1 1" turns into "2
        // 2 0 0 0".
        app.click("button_recalculate");
        QTRY_COMPARE(app.counters(), QStringLiteral("2 2 0 0 0"));
    }

    void headerClicksSortAndMoveTheIndicator() {
        App app;
        // The expected values "b", "B" and "a" tell the two ways of comparing apart. By character
        // code the order is "B", "a", "b"; without regard to case "a" would come first and the
        // check on row 0 would fail.
        app.append("/b/a.txt", "b", "1");
        app.append("/a/z.txt", "B", "2");
        app.append("/a/a.txt", "a", "3");
        QHeaderView* header = app.window.tableView()->horizontalHeader();
        // Clicks the middle of a section, since near its edges a press takes hold of the column's
        // width instead. The position is in the header viewport's coordinates, so a scrolled
        // header is allowed for.
        auto clickHeader = [header](int section) {
            const QPoint centre(
                header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
        };
        // What assistive technology reads of each column header: its title and how the list
        // is sorted by it, if it is. (Qt's accessible table names the hidden columns too.)
        auto spoken = [&] {
            QStringList headers;
            QAccessibleInterface* table =
                QAccessible::queryAccessibleInterface(app.window.tableView());
            // The table's accessible children are its header cells and its data cells together, so
            // the role picks out the column headers.
            for (int child = 0; child < table->childCount(); ++child) {
                QAccessibleInterface* cell = table->child(child);
                if (cell->role() == QAccessible::ColumnHeader) {
                    // The description carries the sort order and is empty for a column the list
                    // isn't sorted by. Joined to the name it gives, for example, "Expected, sorted
                    // ascending".
                    const QString sorted = cell->text(QAccessible::Description);
                    headers.append(cell->text(QAccessible::Name) +
                                   (sorted.isEmpty() ? QString() : ", " + sorted));
                }
            }
            return headers.join(" | ");
        };
        QCOMPARE(spoken(),
                 QStringLiteral(
                     "Status | File | Expected | Result | Folder | Size | Algorithm | Modified"));
        clickHeader(2);  // "expected"
        QCOMPARE(app.cell(0, 2), QStringLiteral("B"));
        QCOMPARE(app.cell(2, 2), QStringLiteral("b"));
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), 2);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        QCOMPARE(spoken(), QStringLiteral("Status | File | Expected, sorted ascending | Result | "
                                          "Folder | Size | Algorithm | Modified"));
        // A second click on the same column turns the order round and a third turns it back; a
        // click on another column starts with ascending again.
        clickHeader(2);
        QCOMPARE(app.cell(0, 2), QStringLiteral("b"));
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(spoken(), QStringLiteral("Status | File | Expected, sorted descending | Result | "
                                          "Folder | Size | Algorithm | Modified"));
        clickHeader(2);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        clickHeader(1);  // "filepath": by the name shown, then the folder
        // Both files called a.txt come first, ordered by folder, and then z.txt. Sorted by the
        // full path, "/a/z.txt" would stand before "/b/a.txt".
        QCOMPARE(app.paths(), (std::vector<std::string>{"/a/a.txt", "/b/a.txt", "/a/z.txt"}));
        QCOMPARE(header->sortIndicatorSection(), 1);
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
        QCOMPARE(spoken(), QStringLiteral("Status | File, sorted ascending | Expected | Result | "
                                          "Folder | Size | Algorithm | Modified"));
    }

    void dropOfFilesAndAFolderQueuesThemAll() {
        App app;
        const std::string one = writeFile(files_.path(), "d/one", "1");
        const std::string two = writeFile(files_.path(), "d/two", "2");
        const std::string inner = writeFile(files_.path(), "d/folder/inner", "3");
        QMimeData mime;
        // Written as the raw text a file manager sends: one URL to a line, with CR LF after each.
        // Two of them name files and the last names a folder.
        mime.setData(
            QStringLiteral("text/uri-list"),
            QByteArray::fromStdString("file://" + one + "\r\nfile://" + two + "\r\nfile://" +
                                      files_.path().toStdString() + "/d/folder\r\n"));
        QWidget* viewport = app.window.tableView()->viewport();
        const QPoint where(10, 10);
        // Both events go to the viewport, where an item view receives them. A real drag drops only
        // where its enter event was accepted, hence the check between the two.
        QDragEnterEvent enter(where, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(where), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        QTRY_COMPARE(app.rows(), 3);
        std::vector<std::string> got = app.paths();
        // The order in which the rows come isn't under test, so the paths are sorted.
        // "d/folder/inner" then stands before "d/one" and "d/two".
        std::sort(got.begin(), got.end());
        QCOMPARE(got, (std::vector<std::string>{inner, one, two}));
    }

    // Backspace and Delete each remove the selected rows; with none selected, nothing.
    void backspaceAndDeleteRemoveTheSelection() {
        for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete}) {
            // A new window for each key, so that both start from the same two rows.
            App app;
            app.append("/x", "A", "A");
            app.append("/y", "A", "A");
            app.select({0});
            QTest::keyClick(app.window.tableView(), key);
            QCOMPARE(app.paths(), std::vector<std::string>{"/y"});
            // With the selection cleared the key must neither remove a row nor ask about the whole
            // list, as the Remove button does.
            app.window.tableView()->selectionModel()->clearSelection();
            QTest::keyClick(app.window.tableView(), key);
            QCOMPARE(app.rows(), 1);
            QVERIFY(app.window.sheets().asked.empty());
        }
    }

    // Ctrl+C in the table copies the selected rows as the lines of a checksum list saved in
    // the folder that holds them all: names from that folder, guarded as the list guards
    // them, rows without a checksum left out; the clipboard keeps its text when nothing is.
    void copyPutsTheSelectionOnTheClipboardAsListLines_data() {
        // The numbers are rows in the order in which the test below adds its records: 0 a.bin, 1
        // sub/b.bin, 2 ;odd, 3 the error row, 4 other/x, 5 m.iso, 6 s.iso. "before" is the text
        // the clipboard holds beforehand.
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QString>("copied");
        // The second line is written without its guard here; the test puts "./" in front of ";odd"
        // before it compares.
        QTest::newRow("one folder") << QList<int>{0, 2} << "a.bin 0000000A\n;odd 0000000D";
        QTest::newRow("a folder below") << QList<int>{0, 1} << "a.bin 0000000A\nsub/b.bin 0000000B";
        QTest::newRow("one file") << QList<int>{1} << "b.bin 0000000B";
        // The rows lie in /copy/other and /copy/c, so the folder that holds both is /copy and the
        // names start from there. The lines follow the table although row 4 is named first.
        QTest::newRow("a folder beside")
            << QList<int>{4, 0} << "c/a.bin 0000000A\nother/x 0000000C";
        // The error row lies one folder above b.bin, yet the line reads "b.bin" and not
        // "sub/b.bin": the common folder is worked out from the rows that are copied.
        QTest::newRow("an error row") << QList<int>{3, 1} << "b.bin 0000000B";
        QTest::newRow("only an error row") << QList<int>{3} << "before";
        // MD5 and SHA rows as coreutils lines (lower case, two blanks), CRC-32 rows as SFV
        // lines: each line verifies with the tool of its kind.
        QTest::newRow("an MD5 row") << QList<int>{5} << "d41d8cd98f00b204e9800998ecf8427e  m.iso";
        // Selected as 6, 0, 5, 1 and expected as 0, 1, 5, 6. The kinds are mixed in one text: SFV
        // lines put the name first, the others the checksum.
        QTest::newRow("mixed kinds, in the table's order")
            << QList<int>{6, 0, 5, 1}
            << "a.bin 0000000A\nsub/b.bin 0000000B\nd41d8cd98f00b204e9800998ecf8427e  "
               "m.iso\ne3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855  s.iso";
    }
    void copyPutsTheSelectionOnTheClipboardAsListLines() {
        QFETCH(QList<int>, rows);
        QFETCH(QString, copied);
        App app;
        const std::string root = "/copy";
        app.append(root + "/c/a.bin", "0000000A", "0000000A");
        // No expected checksum here: what is copied is the Result column, so a computed row can be
        // copied like a verified one.
        app.append(root + "/c/sub/b.bin", "", "0000000B");
        app.append(root + "/c/;odd", "", "0000000D");
        app.tallwick->appendRecord(
            TWFileEntry::make(images::error(), root + "/c/gone", "12345678", "Missing"));
        app.append(root + "/other/x", "0000000C", "0000000C");
        // Stored in capitals, while the expected line has it in lower case, so the change of case
        // is part of what is tested.
        app.append(root + "/c/m.iso", "D495655882F9D46F63A4F23FEACB0C09",
                   "D495655882F9D46F63A4F23FEACB0C09");
        app.append(root + "/c/s.iso",
                   "E3B2C5CD9BE92FA1984B0B6918EE88DB17C7F0CD1CFD3D4BF3F873A0200E62BC",
                   "E3B2C5CD9BE92FA1984B0B6918EE88DB17C7F0CD1CFD3D4BF3F873A0200E62BC");
        app.window.refreshDisplay();
        QItemSelectionModel* selection = app.window.tableView()->selectionModel();
        for (int row : rows) {
            selection->select(app.window.tableModel()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // A known text, so that the row which copies nothing can show that the clipboard was left
        // alone.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        app.window.tableView()->setFocus();
        QTest::keyClick(app.window.tableView(), Qt::Key_C, Qt::ControlModifier);
        QString expected = copied;
        // A line that begins with ";" is a comment in an SFV list. The "./" in front keeps the
        // name from being read as one when the copied lines are saved as a list.
        expected.replace(";odd", "./;odd");
        QCOMPARE(QApplication::clipboard()->text(), expected);
    }

    // Dragging selected rows out carries their files, as a file manager or a mail takes them,
    // and their lines as text, as Copy makes them.
    void draggingRowsOutCarriesTheFilesAndTheirLines() {
        App app;
        // The blank and the accented letter have to be escaped in a URL but not in the copied
        // lines, so the two forms can't be mistaken for each other.
        app.append("/drag/a b.iso", "0000000A", "0000000A");
        app.append("/drag/caf\xc3\xa9", "0000000B", "0000000B");
        app.append("/drag/other", "0000000C", "0000000C");
        app.window.refreshDisplay();
        TWTableView* table = app.window.tableView();
        QVERIFY(table->dragEnabled());
        auto* menu = table->findChild<TableMenu*>();
        QVERIFY(menu != nullptr);
        // Null stands for nothing to drag, which is what an empty selection gives.
        QVERIFY(menu->selectionForDragging() == nullptr);  // nothing selected
        app.select({0, 1});
        // The data comes as a plain pointer that the caller owns, so it is held in a unique_ptr
        // here.
        std::unique_ptr<QMimeData> carried(menu->selectionForDragging());
        QVERIFY(carried != nullptr);
        // The blank becomes %20, and the letter's two UTF-8 bytes C3 A9 become %C3%A9. Each URL
        // ends with CR LF, the last one too, while the text below has plain line feeds and none at
        // its end.
        QCOMPARE(carried->data(QStringLiteral("text/uri-list")),
                 QByteArray("file:///drag/a%20b.iso\r\nfile:///drag/caf%C3%A9\r\n"));
        QCOMPARE(carried->urls(),
                 (QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/drag/a b.iso")),
                              QUrl::fromLocalFile(QString::fromUtf8("/drag/caf\xc3\xa9"))}));
        QCOMPARE(carried->text(), QString::fromUtf8("a b.iso 0000000A\ncaf\xc3\xa9 0000000B"));
    }

    // The context menu: opened by the right button, the Menu key and Shift+F10, its entries
    // enabled while rows are selected; each does what it says on the selection.
    void contextMenuActsOnTheSelection() {
        App app;
        const QString folder = files_.path() + "/menu";
        const std::string good = writeFile(folder, "good", "good");
        const std::string mended = writeFile(folder, "mended", "broken");
        const std::string list =
            writeFile(folder, "list.sfv",
                      "good " + checksumOf(ChecksumAlgorithm::CRC32, "good") + "\nmended " +
                          checksumOf(ChecksumAlgorithm::CRC32, "whole") + "\n");
        app.tallwick->openFile(list);
        QTRY_COMPARE(app.counters(), QStringLiteral("2 0 1 1 0"));
        TWTableView* table = app.window.tableView();
        auto* menu = table->findChild<QMenu*>("menu_table");
        QVERIFY(menu != nullptr);
        // Looks within the table's menu, since the same command can exist elsewhere in the window.
        // It gives null for an unknown name, so the first loop over the entries checks for that as
        // well.
        auto entry = [&](const char* name) { return menu->findChild<QAction*>(name); };
        const char* entries[] = {
            "action_copy",       "action_copyChecksum",        "action_copyPath",
            "action_openFolder", "action_recalculateSelected", "action_removeSelected"};
        // The order in which the worker finishes the two files isn't assumed. The table is neither
        // sorted nor filtered, so the record's number is also its row.
        const int mendedRow = app.paths()[0] == mended ? 0 : 1;

        // Key presses sent to the window go to the focus widget only while the window is active,
        // so both are set up before the first key.
        app.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app.window));
        table->setFocus();
        // Runs the given press and waits up to two seconds for the menu. It hides the menu again
        // so that the next way of opening starts from a closed one, and returns false rather than
        // failing itself, so that the QVERIFY at the call names the step.
        auto opensBy = [&](auto press) {
            press();
            if (!QTest::qWaitFor([&] { return menu->isVisible(); }, 2000)) {
                return false;
            }
            menu->hide();
            return true;
        };
        app.select({});
        // Sent to the window's handle and not to the table, so the key takes the path of a real
        // key press, on which Qt turns it into a context menu event.
        QVERIFY(opensBy([&] { QTest::keyClick(app.window.windowHandle(), Qt::Key_Menu); }));
        for (const char* name : entries) {
            QVERIFY2(entry(name) != nullptr && !entry(name)->isEnabled(), name);
        }
        app.select({mendedRow});
        // select() leaves the current index alone, so it is set here to match the selected row, as
        // a click of the user would do.
        table->setCurrentIndex(app.window.tableModel()->index(mendedRow, 1));
        QVERIFY(opensBy(
            [&] { QTest::keyClick(app.window.windowHandle(), Qt::Key_F10, Qt::ShiftModifier); }));
        for (const char* name : entries) {
            QVERIFY2(entry(name)->isEnabled(), name);
        }
        const QRect rowPlace = table->visualRect(app.window.tableModel()->index(mendedRow, 1));
        QVERIFY(opensBy([&] {
            // The event carries the point twice, in the viewport's coordinates and in the
            // screen's. The menu has to open at the screen point, which the check of its position
            // below confirms.
            QContextMenuEvent mouse(QContextMenuEvent::Mouse, rowPlace.center(),
                                    table->viewport()->mapToGlobal(rowPlace.center()));
            QApplication::sendEvent(table->viewport(), &mouse);
        }));
        QCOMPARE(menu->pos(), table->viewport()->mapToGlobal(rowPlace.center()));

        // In lower case, as the tools write them, unless the Edit menu's setting says not.
        entry("action_copyChecksum")->trigger();
        QCOMPARE(QApplication::clipboard()->text(),
                 QString::fromStdString(checksumOf(ChecksumAlgorithm::CRC32, "broken")).toLower());
        QAction* lowerCase = app.find<QAction>("action_copyLowerCase");
        QVERIFY(lowerCase != nullptr && lowerCase->isChecked());
        // Switches the setting off. The same command then copies the checksum in the capitals
        // checksumOf() gives; it is switched on again further down.
        lowerCase->trigger();
        entry("action_copyChecksum")->trigger();
        QCOMPARE(QApplication::clipboard()->text(),
                 QString::fromStdString(checksumOf(ChecksumAlgorithm::CRC32, "broken")));
        lowerCase->trigger();
        app.select({0, 1});
        // One path to a line in the table's order, with no line break after the last.
        entry("action_copyPath")->trigger();
        QCOMPARE(QApplication::clipboard()->text(),
                 QString::fromStdString(app.paths()[0] + "\n" + app.paths()[1]));

        OpenedUrls opened;
        // Takes over "file" URLs for this one step. The receiver is a local object, so the handler
        // is taken off again right after the command and before the checks.
        QDesktopServices::setUrlHandler("file", &opened, "open");
        app.select({mendedRow});
        entry("action_openFolder")->trigger();
        QDesktopServices::unsetUrlHandler("file");
        // The folder is opened, not the file, and just once.
        QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(folder)});

        // "mended" now matches its list and "good" no longer does. Had the unselected row been
        // checked again too, the counters would come to "2 0 1 1 0" instead of "2 0 2 0 0".
        writeFile(folder, "mended", "whole");
        writeFile(folder, "good", "changed");  // not selected: not checked again
        entry("action_recalculateSelected")->trigger();
        QTRY_COMPARE(app.counters(), QStringLiteral("2 0 2 0 0"));
        // A row checked again goes to the end of the list, which leaves "good" as row 0 for the
        // removal below.
        QCOMPARE(app.paths().back(), mended);

        app.select({0});
        entry("action_removeSelected")->trigger();
        QCOMPARE(app.paths(), std::vector<std::string>{mended});
        QVERIFY(app.window.sheets().asked.empty());
    }

    // The Edit menu's Recalculate Selected and Recalculate Failed and Errors: enabled as the
    // menu opens when they have rows to check again, and each checks only its rows.
    void editMenuRecalculatesSelectedAndFailedRows() {
        App app;
        const QString folder = files_.path() + "/edit";
        const std::string list = writeGoodAndMended(folder);
        const std::string good = folder.toStdString() + "/good";
        const std::string mended = folder.toStdString() + "/mended";
        auto* edit = app.find<QMenu>("menu_edit");
        QVERIFY(edit != nullptr);
        QAction* selected = app.find<QAction>("action_editRecalculateSelected");
        QAction* failed = app.find<QAction>("action_recalculateFailed");
        QVERIFY(selected != nullptr && failed != nullptr);
        QVERIFY(edit->actions().contains(selected) && edit->actions().contains(failed));
        // The two entries are enabled or disabled as the menu opens, so their state is worth
        // reading only after this. It waits for the menu to be on screen, closes it again and
        // tells whether it came.
        auto opened = [&] {
            app.window.refreshDisplay();
            edit->popup(app.window.geometry().center());
            const bool shown = QTest::qWaitFor([&] { return edit->isVisible(); }, 2000);
            edit->hide();
            return shown;
        };
        QVERIFY(opened());
        QVERIFY(!selected->isEnabled());
        QVERIFY(!failed->isEnabled());

        app.tallwick->openFile(list);
        QTRY_COMPARE(app.counters(), QStringLiteral("2 0 1 1 0"));
        // The worker's order isn't assumed; the row is looked up by its path.
        const int goodRow = app.paths()[0] == good ? 0 : 1;
        app.select({});
        QVERIFY(opened());
        QVERIFY(!selected->isEnabled());
        QVERIFY(failed->isEnabled());
        app.select({goodRow});
        QVERIFY(opened());
        QVERIFY(selected->isEnabled());

        // The row keeps the checksum the list gave it, so with other bytes on disk it goes from
        // verified to failed: "2 0 1 1 0" becomes "2 0 0 2 0".
        writeFile(folder, "good", "changed");
        selected->trigger();  // the verified row, checked again, now fails
        QTRY_COMPARE(app.counters(), QStringLiteral("2 0 0 2 0"));
        QCOMPARE(app.paths().back(), good);
        // Both files now match the list again. Both rows are failed at this point, so one command
        // has to put both right.
        writeFile(folder, "good", "good");
        writeFile(folder, "mended", "whole");
        app.select({});
        // trigger() does nothing on a disabled action. This one is still enabled from the last
        // time the menu opened, when there was a failed row.
        failed->trigger();
        QTRY_COMPARE(app.counters(), QStringLiteral("2 0 2 0 0"));
        QVERIFY(opened());
        QVERIFY(!failed->isEnabled());
    }

    // The table's context menu offers Recalculate Failed and Errors beside Recalculate Selected,
    // enabled while any row failed or is an error, whatever is selected.
    void contextMenuRecalculatesFailedAndErrorsWithoutASelection() {
        App app;
        const QString folder = files_.path() + "/menu-failed";
        const std::string list = writeGoodAndMended(folder);
        auto* menu = app.window.tableView()->findChild<QMenu*>("menu_table");
        QVERIFY(menu != nullptr);
        QAction* failed = menu->findChild<QAction*>("action_recalculateFailedAndErrors");
        QAction* selected = menu->findChild<QAction*>("action_recalculateSelected");
        QVERIFY(failed != nullptr && selected != nullptr);
        // The entry needs a mnemonic; that it is the only one with its letter is tested for all
        // menus further down.
        QVERIFY(failed->text().contains(QLatin1Char('&')));
        const QList<QAction*> entries = menu->actions();
        // The entry stands directly below Recalculate Selected, with no separator or other entry
        // between.
        QCOMPARE(entries.indexOf(failed), entries.indexOf(selected) + 1);
        // Calls the table's own slot with its top left corner as a screen point. That opens the
        // menu without a mouse or key event and, as in use, settles which entries are enabled.
        auto openMenu = [&] {
            app.window.refreshDisplay();
            app.window.tableView()->onContextMenu(app.window.tableView()->mapToGlobal(QPoint()));
            const bool shown = QTest::qWaitFor([&] { return menu->isVisible(); }, 2000);
            menu->hide();
            return shown;
        };
        QVERIFY(openMenu());
        QVERIFY(!failed->isEnabled());  // an empty list
        app.tallwick->openFile(list);
        QTRY_COMPARE(app.counters(), QStringLiteral("2 0 1 1 0"));
        app.select({});
        QVERIFY(openMenu());
        QVERIFY(!selected->isEnabled());
        QVERIFY(failed->isEnabled());
        writeFile(folder, "mended", "whole");
        // Gives away a wrong recheck: if the verified row were read again it would fail, and the
        // counters would stay at "2 0 1 1 0".
        writeFile(folder, "good", "changed");  // verified: not checked again
        failed->trigger();
        QTRY_COMPARE(app.counters(), QStringLiteral("2 0 2 0 0"));
        QVERIFY(openMenu());
        QVERIFY(!failed->isEnabled());
    }

    // Edit > Compare with Clipboard (Ctrl+Shift+V): the selected row's file is checked against
    // the copied checksum with the algorithm its length names, the pop-up left as it is, in a
    // row of its own beside the list's; a message tells the outcome with both values and the
    // row is selected. Without one selected row the open panel asks for the file; another text
    // gets a message sheet.
    void editMenuComparesWithTheClipboard() {
        App app;
        QAction* compare = app.find<QAction>("action_compareWithClipboard");
        QVERIFY(compare != nullptr);
        QVERIFY(app.find<QMenu>("menu_edit")->actions().contains(compare));
        QVERIFY(compare->text().contains(QLatin1Char('&')));
        QCOMPARE(compare->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+V")));
        writeFile(files_.path(), "compare/image.iso", "contents");
        const std::string other = writeFile(files_.path(), "compare/other.iso", "other");
        const std::string crc = checksumOf(ChecksumAlgorithm::CRC32, "contents");
        const std::string list =
            writeFile(files_.path(), "compare/list.sfv", "image.iso " + crc + "\n");
        app.tallwick->processFiles({list});
        QTRY_COMPARE(app.counters(), QStringLiteral("1 0 1 0 0"));
        app.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app.window));
        app.select({0});
        const std::string sha256 = checksumOf(ChecksumAlgorithm::SHA256, "contents");
        // In lower case and with a line break after it, as text copied from a terminal has. Its 64
        // hex digits name SHA-256, and the row below shows it in capitals.
        QApplication::clipboard()->setText(QString::fromStdString(lowercaseString(sha256)) +
                                           QLatin1Char('\n'));
        app.window.sheets().answerNext({1, {}});  // the outcome's message
        QTest::keyClick(&app.window, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(app.rows(), 2);
        // The comparison adds a second row for the same file, so the CRC-32 check from the list
        // keeps its own expected value and result.
        QCOMPARE(app.cell(0, 2), QString::fromStdString(crc));  // the list's row stays
        QCOMPARE(app.cell(1, 2), QString::fromStdString(sha256));
        QCOMPARE(app.cell(1, 3), QString::fromStdString(sha256));
        QTRY_COMPARE(app.window.sheets().asked.size(), std::size_t{1});
        QCOMPARE(app.window.sheets().asked[0].kind, std::string("message"));
        QCOMPARE(app.window.sheets().asked[0].title,
                 std::string("The file matches the SHA-256 checksum from the clipboard"));
        // Three lines: the file's name without its folder, then the two values under each other so
        // that they can be compared by eye.
        QCOMPARE(app.window.sheets().asked[0].message,
                 "image.iso\nExpected (from the clipboard): " + sha256 + "\nComputed: " + sha256);
        QTRY_COMPARE(app.window.tableView()->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(app.window.tableView()->selectionModel()->selectedRows()[0].row(), 1);
        QCOMPARE(app.counters(), QStringLiteral("2 0 2 0 0"));
        // The checksum's length settled the algorithm for this one file; the choice for files
        // added later stays at CRC32.
        QCOMPARE(app.find<QComboBox>("popUpButton_checksum")->currentText(),
                 QStringLiteral("CRC32"));

        QApplication::clipboard()->setText(QStringLiteral("see the download page"));
        app.window.sheets().answerNext({1, {}});
        // The row is still selected, so the message is about the text alone: no file is read and
        // no row is added.
        compare->trigger();
        QTRY_COMPARE(app.window.sheets().asked.size(), std::size_t{2});
        QCOMPARE(app.window.sheets().asked[1].kind, std::string("message"));
        QCOMPARE(app.window.sheets().asked[1].title,
                 std::string("The clipboard holds no checksum"));

        app.select({});
        // A label in front and blanks between the digits are taken off, so the eight digits read
        // as the CRC-32 value "DEADBEEF" in the new row.
        QApplication::clipboard()->setText(QStringLiteral("CRC32: DE AD BE EF"));
        // Two sheets follow and take the answers in the order queued: first the open panel, which
        // gets the path, then the message with the outcome.
        app.window.sheets().answerNext({1, {other}});
        app.window.sheets().answerNext({1, {}});
        compare->trigger();
        QTRY_COMPARE(app.rows(), 3);
        // The count runs over the whole test: two from before, then the panel and the message.
        QTRY_COMPARE(app.window.sheets().asked.size(), std::size_t{4});
        QCOMPARE(app.window.sheets().asked[2].kind, std::string("open"));
        QCOMPARE(app.window.sheets().asked[3].title,
                 std::string("The file does not match the CRC-32 checksum from the clipboard"));
        QCOMPARE(app.paths().back(), other);
        QCOMPARE(app.cell(2, 2), QStringLiteral("DEADBEEF"));
        QCOMPARE(app.cell(2, 3),
                 QString::fromStdString(checksumOf(ChecksumAlgorithm::CRC32, "other")));
        // Three rows in all: the list's and the SHA-256 row verified, and the new one failed.
        QCOMPARE(app.counters(), QStringLiteral("3 0 2 1 0"));
    }

    // In a sorted table scrolled away from its end, the compared row is selected and brought
    // into view once it comes.
    void comparedRowIsSelectedAndShownInASortedTable() {
        App app;
        std::string list;
        // The numbers run from 100 to 179, so the names have the same length and sort by text as
        // they do by number. Each file holds its own name, which lets the checksum be worked out
        // without reading it.
        for (int i = 0; i < 80; ++i) {
            const std::string name = "f" + std::to_string(100 + i);
            writeFile(files_.path(), "sorted/" + name, name);
            list += name + " " + checksumOf(ChecksumAlgorithm::CRC32, name) + "\n";
        }
        app.tallwick->processFiles({writeFile(files_.path(), "sorted/list.sfv", list)});
        QTRY_COMPARE(app.rows(), 80);
        app.tallwick->didClickTableColumn("filepath");
        app.tallwick->didClickTableColumn("filepath");  // descending
        QCOMPARE(app.cell(0, 1), QStringLiteral("f179"));
        QTableView* view = app.window.tableView();
        view->scrollToTop();
        app.select({0});
        // The clipboard holds an MD5 value while the list's rows are CRC-32, so the compared row
        // is a new one for the same file.
        QApplication::clipboard()->setText(
            QString::fromStdString(checksumOf(ChecksumAlgorithm::MD5, "f179")));
        app.window.sheets().answerNext({1, {}});
        app.find<QAction>("action_compareWithClipboard")->trigger();
        QTRY_COMPARE(app.rows(), 81);
        QTRY_COMPARE(view->selectionModel()->selectedRows().size(), 1);
        const QModelIndex selected = view->selectionModel()->selectedRows()[0];
        // Record 80 is the 81st, the one just added. The check tells it from the list's own row
        // for f179, which has the same name and could be selected by mistake.
        QCOMPARE(app.window.tableModel()->recordAt(selected.row()), std::size_t{80});
        QCOMPARE(app.cell(selected.row(), 1), QStringLiteral("f179"));
        QCoreApplication::processEvents();
        // Part of the row in view is enough here, and the scrolling may come a turn of the event
        // loop later, so the check waits.
        QTRY_VERIFY(view->viewport()->rect().intersects(view->visualRect(selected)));
        QCOMPARE(app.window.sheets().asked.back().title,
                 std::string("The file matches the MD5 checksum from the clipboard"));
    }

    // File > Export Report: enabled for a list; asks where through the save panel and writes
    // the CSV there.
    void fileMenuExportsTheReport() {
        App app;
        auto* exportReport = app.find<QAction>("action_exportReport");
        QVERIFY(exportReport != nullptr);
        auto* file = qobject_cast<QMenu*>(exportReport->parent());
        QVERIFY(file != nullptr);
        // The entry's state is worked out when the File menu is about to show, so the signal is
        // sent by hand and no menu has to be opened.
        auto enabledAsShown = [&] {
            emit file->aboutToShow();
            return exportReport->isEnabled();
        };
        QVERIFY(!enabledAsShown());
        const std::string crc = checksumOf(ChecksumAlgorithm::CRC32, "a");
        // The comma in the name makes the CSV field need quotes, so the report has to read "one,
        // two" in quotes while the fields around it stay bare.
        app.append("/srv/one, two", crc, crc);
        QVERIFY(enabledAsShown());
        const std::string report = files_.path().toStdString() + "/exported.csv";
        app.window.sheets().answerNext({1, {report}});
        exportReport->trigger();
        QTRY_VERIFY(contentsOfFile(report).has_value());
        QCOMPARE(app.window.sheets().asked.size(), std::size_t{1});
        QCOMPARE(app.window.sheets().asked[0].kind, std::string("save"));
        // Rows end with CR LF. The reason is empty for a verified row, which leaves a comma as the
        // last character before the line end.
        QCOMPARE(*contentsOfFile(report),
                 "status,file,folder,expected,result,algorithm,reason\r\nverified,\"one, "
                 "two\",/srv," +
                     crc + "," + crc + ",CRC32,\r\n");
    }

    // The Edit menu's check box for lists beside a file: on at first, kept in the settings
    // between starts, and it decides whether a file added alone is checked against its list.
    void listBesideFileIsASettingInTheEditMenu() {
        const QString folder = files_.path() + "/beside";
        const std::string file = writeFile(folder, "data", "contents");
        // The list's value doesn't match the file. A failed row therefore shows that the list was
        // used, and a computed row that it wasn't.
        writeFile(folder, "data.md5", "00000000000000000000000000000000  data\n");
        {
            App app;
            auto* box = app.find<QAction>("action_verifyWithListBeside");
            QVERIFY(box != nullptr && box->isCheckable() && box->isChecked());
            QVERIFY(app.find<QMenu>("menu_edit")->actions().contains(box));
            app.tallwick->openFile(file);
            QTRY_COMPARE(app.counters(), QStringLiteral("1 0 0 1 0"));  // the list's value fails
            // The tooltip of the File column names the list the value came from, on a line after
            // the path.
            QVERIFY(app.rows() == 1 && app.window.tableModel()
                                           ->index(0, 1)
                                           .data(Qt::ToolTipRole)
                                           .toString()
                                           .endsWith(QStringLiteral("\nChecked against data.md5")));
            box->trigger();
            QVERIFY(!box->isChecked());
            // The setting is stored at the moment of the click and not when the window closes, so
            // it is read while the window is still open.
            QCOMPARE(QSettings().value("verify_with_list_beside_file").toBool(), false);
        }
        App app;
        QVERIFY(!app.find<QAction>("action_verifyWithListBeside")->isChecked());
        app.tallwick->openFile(file);
        // The same file with the same list beside it, now only computed: the new window has taken
        // the setting from the store.
        QTRY_COMPARE(app.counters(), QStringLiteral("1 1 0 0 0"));  // computed only
        // A computed row says so to the eye and to assistive technology: its status, no
        // expected checksum, the checksum it has, and why nothing was compared.
        const QAbstractItemModel* model = app.window.tableModel();
        QCOMPARE(model->index(0, 0).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Computed"));
        QCOMPARE(app.cell(0, 2), QString());
        QCOMPARE(app.cell(0, 3),
                 QString::fromStdString(checksumOf(ChecksumAlgorithm::CRC32, "contents")));
        const QString note = QStringLiteral("Checksum computed; nothing to compare it with");
        QCOMPARE(model->index(0, 1).data(Qt::AccessibleDescriptionRole).toString(), note);
        QVERIFY(model->index(0, 0).data(Qt::ToolTipRole).toString().endsWith(note));
    }

    // Within each menu every mnemonic is its own, and so are those that Alt reaches in the
    // window itself: the menu bar's titles and the filter bar's toggles.
    void everyMnemonicIsUniqueWhereItIsPressed() {
        App app;
        app.window.refreshDisplay();
        // Finds the first "&" that isn't doubled and gives the character after it in lower case,
        // or a null character when there is none. "A && &B" gives "b": the pair is stepped over
        // and the next "&" counts. The loop stops one short of the end, so a last "&" has nothing
        // read after it.
        const auto mnemonicOf = [](const QString& text) -> QChar {
            for (qsizetype at = 0; at + 1 < text.size(); ++at) {
                if (text[at] == QLatin1Char('&')) {
                    if (text[at + 1] != QLatin1Char('&')) {
                        return text[at + 1].toLower();
                    }
                    ++at;  // "&&" is an ampersand
                }
            }
            return QChar();
        };
        // Keeps the first text that took a letter, so that a clash can be reported with both
        // names. A failed QVERIFY2 leaves this function and not the test, so the other menus are
        // still gone through.
        const auto checkUnique = [&](const QString& scope, const QStringList& texts) {
            QHash<QChar, QString> taken;
            for (const QString& text : texts) {
                const QChar key = mnemonicOf(text);
                if (key.isNull()) {
                    continue;
                }
                QVERIFY2(!taken.contains(key),
                         qPrintable(scope + ": \"" + text + "\" and \"" + taken.value(key) + "\""));
                taken.insert(key, text);
            }
        };
        const QList<QMenu*> menus = app.window.findChildren<QMenu*>();
        // Makes sure the search found the menus; over an empty list the loop below would pass
        // without checking anything.
        QVERIFY(menus.size() >= 5);  // File, Edit, View, Help and the table's
        for (QMenu* menu : menus) {
            QStringList texts;
            for (QAction* action : menu->actions()) {
                texts.append(action->text());
            }
            checkUnique(menu->objectName() + " " + menu->title(), texts);
        }
        QStringList windowWide;
        // The titles in the menu bar and the toggles of the filter bar go into one list, since Alt
        // with a letter reaches either from the same place.
        for (QAction* action : app.window.menuBar()->actions()) {
            windowWide.append(action->text());
        }
        for (QToolButton* toggle : app.find<QWidget>("view_filter")->findChildren<QToolButton*>()) {
            windowWide.append(toggle->text());
        }
        QVERIFY(windowWide.size() >= 9);
        checkUnique(QStringLiteral("the window"), windowWide);
    }

    // Tab into the table puts the user on a row at once: the first in view when there is no
    // current row yet, the current one otherwise.
    void tabIntoTheTableShowsAFocusRow() {
        App app;
        for (const char* name : {"/t/one", "/t/two", "/t/three"}) {
            app.append(name, "E", "E");
        }
        app.window.show();
        app.window.refreshDisplay();
        app.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app.window));
        TWTableView* table = app.window.tableView();
        QVERIFY(!table->currentIndex().isValid());
        // The focus has to be somewhere else first, or setFocus() on the table would bring no
        // focus event. The reason given with it is what tells Tab from a click or a call in the
        // program.
        app.find<QWidget>("searchField_filterName")->setFocus(Qt::OtherFocusReason);
        table->setFocus(Qt::TabFocusReason);  // as Tab hands it on
        QTRY_VERIFY(table->hasFocus());
        QVERIFY(table->currentIndex().isValid());
        QCOMPARE(table->currentIndex().row(), 0);
        QVERIFY(table->selectionModel()->selectedRows().isEmpty());  // shown, not selected
        // Moves to the third row, so the second Tab has to come back to it and not to the first
        // row in view.
        table->setCurrentIndex(table->model()->index(2, 1));
        app.find<QWidget>("searchField_filterName")->setFocus(Qt::OtherFocusReason);
        table->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(table->hasFocus());
        QCOMPARE(table->currentIndex().row(), 2);
    }

    // While a job works, the title leads with its per cent; the job's line, when the window is
    // narrow, drops whole parts (the speed, then the bytes, then the time left) before it cuts
    // one in the middle.
    void theJobsPaceShowsInTheTitleAndTheLineDropsWholeParts() {
        App app;
        // Done and known bytes give 1.2 / 3.4, or 35.29 per cent, shown as 35%. The speed is
        // 1,200,000,000 bytes in 14.3 seconds, or 83.9 million a second. The units are decimal:
        // 1,200,000,000 bytes read as 1.2 GB.
        const JobFigures figures{.filesDone = 12,
                                 .filesQueued = 40,
                                 .filesSized = 40,
                                 .bytesDone = 1'200'000'000,
                                 .bytesKnown = 3'400'000'000,
                                 .seconds = 14.3};
        app.tallwick->showJobProgress(figures);
        app.window.refreshDisplay();
        QCOMPARE(app.window.windowTitle(), QStringLiteral("35% – Tallwick"));
        auto* line = app.find<ElidingLabel>("textField_jobProgress");
        QVERIFY(line != nullptr);
        const QString files = QStringLiteral("12 of 40 files");
        const QString bytes = QStringLiteral("1.2 GB of 3.4 GB");
        const QString speed = QStringLiteral("83.9 MB/s");
        QVERIFY2(line->text().startsWith(files + ", " + bytes + ", " + speed + ", about "),
                 qPrintable(line->text()));
        // The last part, the time left, is taken from the line itself. The test thus doesn't fix
        // its wording beyond the "about" checked above.
        const QString left = line->text().mid(line->text().lastIndexOf(QStringLiteral(", ")) + 2);
        const QFontMetrics metrics = line->fontMetrics();
        // Makes the label just wide enough for the given text, with its margins and two pixels to
        // spare, and returns what it then draws. If the label fits its parts rightly, it draws the
        // very text it was measured for.
        const auto shownAt = [&](const QString& fits) {
            line->resize(metrics.horizontalAdvance(fits) + line->contentsMargins().left() +
                             line->contentsMargins().right() + 2,
                         line->height());
            return line->shownText();
        };
        QCOMPARE(shownAt(line->text()), line->text());
        QCOMPARE(shownAt(files + ", " + bytes + ", " + left), files + ", " + bytes + ", " + left);
        QCOMPARE(shownAt(files + ", " + left), files + ", " + left);
        QCOMPARE(shownAt(files), files);
        app.tallwick->endJobProgress();
        app.window.refreshDisplay();
        QCOMPARE(app.window.windowTitle(), QStringLiteral("Tallwick"));
    }

    // Closing the window with results never saved asks first: Cancel keeps it open, Don't
    // Save closes it; with the Edit menu's setting off it closes at once.
    void closingWithUnsavedResultsAsksFirst() {
        App app;
        app.append("/q/one", "E", "E");
        app.window.show();
        app.window.sheets().answerNext({0, {}});  // Cancel
        // close() answers at once while the question is still open, so the window refuses for now.
        // After Don't Save the program closes it later, which is why the second close() is
        // followed by a wait.
        QVERIFY(!app.window.close());
        QTRY_COMPARE(app.window.sheets().asked.size(), std::size_t{1});
        QCOMPARE(app.window.sheets().asked[0].kind, std::string("choice"));
        QCOMPARE(app.window.sheets().asked[0].title,
                 std::string("Save the checksums of 1 file before quitting?"));
        // Lets whatever the Cancel set off run, so a window that closed anyway would be seen as
        // gone.
        QCoreApplication::processEvents();
        QVERIFY(app.window.isVisible());
        app.window.sheets().answerNext({2, {}});  // Don't Save
        app.window.close();
        QTRY_VERIFY(!app.window.isVisible());

        App again;
        again.append("/q/two", "E", "E");
        again.window.show();
        // The action is a switch that is on at first. Turned off, closing asks nothing although
        // the result is just as unsaved; the last line of the test turns it on again.
        again.find<QAction>("action_askBeforeQuitting")->trigger();  // off
        QVERIFY(again.window.close());
        QCOMPARE(again.window.sheets().asked.size(), std::size_t{0});
        again.find<QAction>("action_askBeforeQuitting")->trigger();
    }

    // Ctrl+Z after a Remove brings the rows back with the counters; the menu names the step.
    void undoAndRedoOfARemoveByKeyboard() {
        App app;
        app.append("/z/one", "E", "E");
        app.append("/z/two", "E", "F");
        app.append("/z/three", "E", "E");
        app.window.show();
        app.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app.window));
        QAction* undo = app.find<QAction>("action_undo");
        QAction* redo = app.find<QAction>("action_redo");
        QVERIFY(undo != nullptr && redo != nullptr);
        QVERIFY(!undo->isEnabled());
        app.select({1});
        app.tallwick->removeSelectedRecords();
        QTRY_COMPARE(app.rows(), 2);
        QTRY_VERIFY(undo->isEnabled());
        // The entry names what it would take back.
        QCOMPARE(undo->text(), QStringLiteral("&Undo Remove"));
        QTest::keyClick(&app.window, Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(app.rows(), 3);
        // The row comes back in its old place between the others, and the counters with it: "two"
        // is the failed one, so they read "3 0 2 1 0".
        QCOMPARE(app.cell(1, 1), QStringLiteral("two"));
        QCOMPARE(app.counters(), QStringLiteral("3 0 2 1 0"));
        QVERIFY(redo->isEnabled());
        // Redo takes the same row out again, which the failed counter going back to 0 shows.
        QTest::keyClick(&app.window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(app.rows(), 2);
        QCOMPARE(app.counters(), QStringLiteral("2 0 2 0 0"));
    }

    // File > Open Recent: the lists opened or saved, newest first, at most ten, kept between
    // starts; choosing one opens it again; Clear Menu forgets them.
    void openRecentListsTheListsOpenedAndSaved() {
        const QString folder = files_.path() + "/recent";
        const std::string file = writeFile(folder, "data", "data");
        const std::string list = writeFile(
            folder, "data.sfv", "data " + checksumOf(ChecksumAlgorithm::CRC32, "data") + "\n");
        {
            App app;
            auto* recent = app.find<QMenu>("menu_openRecent");
            QVERIFY(recent != nullptr);
            QVERIFY(!app.find<QAction>("action_clearRecent")->isEnabled());
            // The new entry stands first, with its number as the mnemonic; the full path is in the
            // tooltip, as the menu shows just the name.
            app.tallwick->addPaths({list, file});  // a list and a file: only the list is kept
            QCOMPARE(recent->actions().first()->text(), QStringLiteral("&1 data.sfv"));
            QCOMPARE(recent->actions().first()->toolTip(), QString::fromStdString(list));
            // Twelve more lists, l0 to l11, each with a comment line and no entry. The ten kept
            // are l2 to l11, so data.sfv has dropped off the end.
            for (int i = 0; i < 12; ++i) {
                app.tallwick->addPaths(
                    {writeFile(folder, "l" + std::to_string(i) + ".md5", "# none\n")});
            }
            QCOMPARE(recent->actions().first()->text(), QStringLiteral("&1 l11.md5"));
            QCOMPARE(recent->actions().size(), 10 + 2);  // ten, a separator, Clear Menu
        }
        App again;
        auto* recent = again.find<QMenu>("menu_openRecent");
        QCOMPARE(recent->actions().size(), 12);
        // Opened again, the list that had dropped out goes to the top.
        again.tallwick->addPaths({list});
        QCOMPARE(recent->actions().first()->text(), QStringLiteral("&1 data.sfv"));
        QTRY_COMPARE(again.rows(), 1);
        // Empties the list behind the table's back, so the single row seen after the menu entry is
        // chosen can come only from opening the list again.
        again.tallwick->records.clear();
        again.tallwick->updateUI();
        QTRY_COMPARE(again.rows(), 0);
        recent->actions().first()->trigger();  // opens the list again
        QTRY_COMPARE(again.rows(), 1);
        QCOMPARE(again.paths().front(), file);
        again.find<QAction>("action_clearRecent")->trigger();
        QCOMPARE(recent->actions().size(), 1);  // Clear Menu alone, disabled
        QVERIFY(!again.find<QAction>("action_clearRecent")->isEnabled());
    }

    void shortcutsRunTheirCommands() {
        App app;
        const std::string file = writeFile(files_.path(), "k/file", "contents");
        app.tallwick->openFile(file);
        QTRY_COMPARE(app.counters(), QStringLiteral("1 1 0 0 0"));
        app.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app.window));
        // The file was computed with CRC32. With the pop-up now on MD5, the new value in the
        // Result column shows that Ctrl+R ran and used the new choice.
        app.find<QComboBox>("popUpButton_checksum")->setCurrentIndex(1);  // MD5
        QTest::keyClick(&app.window, Qt::Key_R, Qt::ControlModifier);
        QTRY_COMPARE(app.cell(0, 3),
                     QString::fromStdString(checksumOf(ChecksumAlgorithm::MD5, "contents")));
        // The save panel is cancelled; that it was asked for is what shows the shortcut works.
        app.window.sheets().answerNext({0, {}});
        QTest::keyClick(&app.window, Qt::Key_S, Qt::ControlModifier);
        QTRY_COMPARE(app.window.sheets().asked.size(), std::size_t{1});
        QCOMPARE(app.window.sheets().asked[0].kind, std::string("save"));
    }

    // An error row says why in its tooltip and to assistive technology; its Result keeps
    // the word the column always shows.
    void errorRowsTellTheirReason() {
        App app;
        const std::string good = writeFile(files_.path(), "why/good", "good");
        const std::string pipe = files_.path().toStdString() + "/why/pipe";
        // A named pipe exists and may be opened by its owner, but it isn't a regular file, and
        // reading one that has no writer would wait without end. It has to come out as an error
        // row that says so.
        QCOMPARE(::mkfifo(pipe.c_str(), 0600), 0);
        const std::string list =
            writeFile(files_.path(), "why/list.sfv",
                      "good " + checksumOf(ChecksumAlgorithm::CRC32, "good") + "\npipe 12345678\n");
        app.tallwick->openFile(list);
        QTRY_COMPARE(app.rows(), 2);
        const int pipeRow = app.paths()[0] == pipe ? 0 : 1;
        // With two rows the other one is 1 less the pipe's number, whichever came first.
        const int goodRow = 1 - pipeRow;
        const QString reason = QString::fromStdString(
            app.tallwick->records[static_cast<std::size_t>(pipeRow)]->reason());
        QVERIFY(!reason.isEmpty());
        QCOMPARE(app.cell(pipeRow, 3), QStringLiteral("Unreadable"));
        FileTableModel* model = app.window.tableModel();
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex cell = model->index(pipeRow, column);
            QCOMPARE(cell.data(Qt::AccessibleDescriptionRole).toString(), reason);
            QVERIFY2(cell.data(Qt::ToolTipRole).toString().endsWith(reason),
                     qPrintable(cell.data(Qt::ToolTipRole).toString()));
            const QModelIndex verified = model->index(goodRow, column);
            // A verified row has nothing to explain, so the role gives no value at all rather than
            // an empty text.
            QVERIFY(!verified.data(Qt::AccessibleDescriptionRole).isValid());
        }
        // The File column's tooltip has the full path first and the reason on the next line; for
        // the verified row it is the path alone.
        QCOMPARE(model->index(pipeRow, 1).data(Qt::ToolTipRole).toString(),
                 QString::fromStdString(pipe) + "\n" + reason);
        QCOMPARE(model->index(goodRow, 1).data(Qt::ToolTipRole).toString(),
                 QString::fromStdString(good));
    }

    // The table follows the end while its last row is in view, whatever the batches the rows
    // come in, also when wide values bring a horizontal scroll bar; a user who scrolled away
    // from the end stays where they are, and scrolling back to the end follows again.
    void tableFollowsTheEndWhileTheLastRowIsInView() {
        App app;
        QTableView* view = app.window.tableView();
        // The last row counts as in view when its File cell lies wholly inside the viewport, not
        // just in part. The table lays itself out in the event loop, so the position is read after
        // a turn of it. An empty table gives false.
        auto lastRowWhole = [&] {
            app.window.refreshDisplay();
            QCoreApplication::processEvents();  // the view's own delayed layout
            const int last = app.window.tableModel()->rowCount() - 1;
            const QRect row = view->visualRect(app.window.tableModel()->index(last, 1));
            return last >= 0 && view->viewport()->rect().contains(row);
        };
        for (int i = 0; i < 40; ++i) {  // one batch, as the inbox hands them over
            app.tallwick->appendRecord(
                TWFileEntry::make(images::ok(), "/batch/" + std::to_string(i), "A", "A"));
        }
        app.tallwick->updateUI();
        QVERIFY(lastRowWhole());

        const std::string folder = files_.path().toStdString() + "/follow";
        for (int i = 0; i < 40; ++i) {
            writeFile(files_.path(), "follow/f" + std::to_string(100 + i), std::to_string(i));
        }
        // Forty more files, this time through the worker, so the rows arrive in batches whose size
        // the test doesn't control. Forty and forty make the 80 waited for.
        app.tallwick->processFiles({folder});  // batches as the worker finishes them
        QTRY_COMPARE(app.rows(), 80);
        QVERIFY(lastRowWhole());

        // The long name and checksum may bring a horizontal scroll bar, which takes height from
        // the viewport and could cover the row that was last in view.
        for (int i = 0; i < 7; ++i) {  // wide values
            app.tallwick->appendRecord(TWFileEntry::make(
                images::ok(), "/wide/" + std::string(300, 'w'), std::string(200, 'A'), "A"));
        }
        app.tallwick->updateUI();
        QVERIFY(lastRowWhole());

        // A burst larger than one turn of the event loop shows: shown over several turns, the
        // last row still in view once all are.
        for (int i = 0; i < 5000; ++i) {
            app.tallwick->appendRecord(
                TWFileEntry::make(images::ok(), "/burst/" + std::to_string(i), "A", "A"));
        }
        app.tallwick->updateUI();
        app.window.refreshDisplay();  // one refresh: the turns after it show the rest
        // Asks the model directly: rows() would refresh at each look and so bring the rest in
        // itself. The number is 80 + 7 + 5000.
        QTRY_COMPARE(app.window.tableModel()->rowCount(), 5087);
        QVERIFY(lastRowWhole());

        view->verticalScrollBar()->setValue(0);  // the user reads the top
        // The new row must not pull the view down: the last row is out of sight and the scroll bar
        // still stands at 0.
        app.append("/late", "A", "A");
        QVERIFY(!lastRowWhole());
        QCOMPARE(view->verticalScrollBar()->value(), 0);

        // At the end again by the user's own scrolling, so following starts anew, and it holds
        // over two arrivals.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        app.append("/later", "A", "A");
        app.append("/latest", "A", "A");
        QVERIFY(lastRowWhole());
    }

    // A long name in the status line is elided in its middle and leaves the window's width
    // as it was.
    void longStatusNeverWidensTheWindow() {
        App app;
        QCoreApplication::processEvents();
        const int width = app.window.width();
        const std::string name = "start-" + std::string(200, 'n') + "-end.bin";
        app.tallwick->initProgress("Performing CRC32 on " + name, 0, 100);
        app.window.refreshDisplay();
        QCoreApplication::processEvents();
        // A label that asks for more room can widen the window some turns later, so the width is
        // compared after a pause.
        QTest::qWait(50);
        QCOMPARE(app.window.width(), width);
        QVERIFY(app.window.minimumSizeHint().width() <=
                app.window.screen()->availableGeometry().width());
        auto* status = app.find<ElidingLabel>("textField_status");
        QVERIFY(status->isVisible());
        // text() keeps the whole status, while shownText() is what is drawn, with both ends kept
        // and an ellipsis (U+2026) between.
        QCOMPARE(status->text(), QString::fromStdString("Performing CRC32 on " + name));
        const QString shown = status->shownText();
        QVERIFY2(shown.startsWith(QStringLiteral("Performing CRC32 on start-")), qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral("-end.bin")), qPrintable(shown));
        QVERIFY(shown.contains(QChar(0x2026)));
        QVERIFY(status->fontMetrics().horizontalAdvance(shown) <= status->contentsRect().width());
    }

    // The open panel: Enter on a typed or selected folder goes into it, the confirm button
    // is titled "Add" whatever is selected, and it adds files and folders together.
    void openPanelEntersFoldersOnEnterAndAddsOnlyByItsButton() {
        App app;
        const QString panel = files_.path() + "/panel";
        const std::string inner = writeFile(panel, "sub/inner", "inner");
        const std::string file = writeFile(panel, "file.txt", "file");
        app.tallwick->addClicked();
        QFileDialog* dialog = nullptr;
        // The dialog is looked up again at each try until it exists. No answer was queued, so this
        // is the real panel.
        QTRY_VERIFY((dialog = app.window.findChild<QFileDialog*>()) != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        dialog->setDirectory(panel);
        // These are the object names inside Qt's own file dialog; the panel has to be that one and
        // not the platform's for them to be found.
        auto* names = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
        QPushButton* add = nullptr;
        // The button is found by its role and not by its title, since the title is one of the
        // things tested.
        for (QAbstractButton* button : dialog->findChild<QDialogButtonBox*>()->buttons()) {
            if (dialog->findChild<QDialogButtonBox*>()->buttonRole(button) ==
                QDialogButtonBox::AcceptRole) {
                add = qobject_cast<QPushButton*>(button);
            }
        }
        QVERIFY(names != nullptr && list != nullptr && add != nullptr);
        auto title = [add] { return add->text().remove(QLatin1Char('&')); };
        auto* files = qobject_cast<QFileSystemModel*>(list->model());
        // The first click replaces the selection and the later ones, with Ctrl, add to it. The
        // file system model reads folders in the background, so a path is clicked only once the
        // model knows it.
        auto select = [&](const QStringList& paths) {  // clicks, with Ctrl after the first
            Qt::KeyboardModifiers modifiers;
            for (const QString& path : paths) {
                QTRY_VERIFY(files->index(path).isValid());
                const QRect place = list->visualRect(files->index(path));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, place.center());
                modifiers = Qt::ControlModifier;
            }
        };

        QTest::keyClicks(names, QStringLiteral("sub"));  // a typed folder
        QCOMPARE(title(), QStringLiteral("Add"));
        // Return in the name field goes into the folder; the panel stays open and its button has
        // nothing to do with it.
        QTest::keyClick(names, Qt::Key_Return);
        QTRY_COMPARE(dialog->directory().absolutePath(), panel + "/sub");
        QVERIFY(dialog->isVisible());

        dialog->setDirectory(panel);
        select({panel + "/sub"});  // a selected folder
        QCOMPARE(title(), QStringLiteral("Add"));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_COMPARE(dialog->directory().absolutePath(), panel + "/sub");
        QVERIFY(dialog->isVisible());
        // Gives a wrongly accepted folder time to reach the list before the rows are counted.
        QTest::qWait(50);
        QCOMPARE(app.rows(), 0);

        dialog->setDirectory(panel);
        // A file and a folder together, which the button adds in one go: the file itself and the
        // one inside the folder make two rows.
        select({QString::fromStdString(file), panel + "/sub"});
        QCOMPARE(title(), QStringLiteral("Add"));
        QTest::mouseClick(add, Qt::LeftButton);
        QTRY_COMPARE(app.rows(), 2);
        std::vector<std::string> got = app.paths();
        std::sort(got.begin(), got.end());
        QCOMPARE(got, (std::vector<std::string>{file, inner}));
    }

    // SHA-1 values are shown whole when the window has room, elided in the middle beside a
    // name column that keeps its room when it has not; a width the user gives a column
    // stays through a sort and comes back at the next start.
    void checksumColumnsFitTheirValuesAndKeepTheUsersWidths() {
        const std::string sha1 = "A2287FDF22AE4D8B0E82D83D06839EF8C0123456";
        {
            App app;
            QTableView* view = app.window.tableView();
            QHeaderView* header = view->horizontalHeader();
            app.append("/iso/debian.iso", sha1, sha1);
            app.append("/iso/gone.iso", sha1, "Missing");
            QCOMPARE(app.rows(), 2);
            app.window.resize(1200, 600);
            QCoreApplication::processEvents();
            // The model gives the checksum cells a font of their own. What that font leaves open
            // is filled in from the view's font, so the width is measured with the font the cells
            // are drawn in.
            const QFontMetrics digits(app.window.tableModel()
                                          ->index(0, 2)
                                          .data(Qt::FontRole)
                                          .value<QFont>()
                                          .resolve(view->font()));
            const int whole = digits.horizontalAdvance(QString::fromStdString(sha1));
            for (int section : {2, 3}) {
                // The column has to hold the value and some room beside it for the cell's margins.
                QVERIFY2(header->sectionSize(section) > whole + 8,
                         qPrintable(QString::number(header->sectionSize(section))));
            }
            QVERIFY(header->sectionSize(1) >= 160);
            // The columns together fill the view exactly: no empty strip to the right and no
            // scroll bar.
            QCOMPARE(header->length(), view->viewport()->width());

            app.window.resize(640, 600);  // too narrow for both: shared, the name kept
            QCoreApplication::processEvents();
            QVERIFY(header->sectionSize(2) < whole);
            QVERIFY(header->sectionSize(1) >= 160);
            QVERIFY(header->length() <= view->viewport()->width());

            // From here on the column has a width of the user's. The sort and the new window size
            // that follow would otherwise work it out afresh.
            header->resizeSection(3, 333);  // as the user's drag does
            app.tallwick->didClickTableColumn("filepath");
            app.window.resize(1100, 600);
            QCoreApplication::processEvents();
            QCOMPARE(header->sectionSize(3), 333);
            QCOMPARE(header->sectionResizeMode(2), QHeaderView::Interactive);
            QCOMPARE(header->sectionResizeMode(1), QHeaderView::Interactive);
            app.window.close();
        }
        App again;
        QCoreApplication::processEvents();
        // Read by a second window in the same test, as the settings are emptied before each one.
        QCOMPARE(again.window.tableView()->horizontalHeader()->sectionSize(3), 333);
    }

    // Tab and Shift+Tab move between the window's controls, the algorithm pop-up among them;
    // the arrows move within the table.
    void tabMovesBetweenControlsAndArrowsWithinTheTable() {
        App app;
        app.append("/a", "A", "A");
        app.append("/b", "A", "A");
        app.append("/c", "A", "A");
        app.window.refreshDisplay();
        app.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app.window));
        QTableView* table = app.window.tableView();
        table->setFocus();
        table->setCurrentIndex(app.window.tableModel()->index(0, 1));
        QTest::keyClick(table, Qt::Key_Down);
        QCOMPARE(table->currentIndex().row(), 1);
        // Right may move between the cells of a row but has to stay in it.
        QTest::keyClick(table, Qt::Key_Right);
        QCOMPARE(table->currentIndex().row(), 1);

        QTest::keyClick(table, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != table);
        QCOMPARE(table->currentIndex().row(), 1);
        bool reachedPopUp = false;
        // Follows Tab round the window until it is back at the table. The limit of twelve steps
        // keeps a focus that never returns from looping without end; the check after the loop then
        // fails.
        for (int i = 0; i < 12 && QApplication::focusWidget() != table; ++i) {
            reachedPopUp |=
                QApplication::focusWidget() == app.find<QComboBox>("popUpButton_checksum");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QVERIFY(reachedPopUp);
        QCOMPARE(QApplication::focusWidget(), table);
        // Qt reports Shift+Tab as a key of its own, Key_Backtab.
        QTest::keyClick(table, Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(QApplication::focusWidget() != table);
        QCOMPARE(table->currentIndex().row(), 1);
    }

    // A column's title stays whole when it is the sort column (bold, with the indicator).
    void sortColumnTitlesAreNotClipped() {
        App app;
        app.append("/a", "A", "A");
        QHeaderView* header = app.window.tableView()->horizontalHeader();
        for (const char* column : {"status", "expected", "result"}) {
            app.tallwick->didClickTableColumn(column);
            app.window.refreshDisplay();
            QCoreApplication::processEvents();
            // Sections 0, 2 and 3 are the columns named in the outer loop. Just the one sorted by
            // is checked, as its title has the bold type and the indicator to make room for.
            for (int section : {0, 2, 3}) {
                if (header->sortIndicatorSection() == section) {
                    QVERIFY2(header->sectionSize(section) >= header->sectionSizeHint(section),
                             column);
                }
            }
        }
    }

    // The progress row has its place whether it shows or not: nothing moves when it comes
    // and goes.
    void progressRowMovesNothing() {
        App app;
        auto tableGeometry = [&] {
            app.window.refreshDisplay();
            QCoreApplication::processEvents();
            return app.window.tableView()->geometry();
        };
        const QRect before = tableGeometry();
        app.tallwick->initProgress("Performing CRC32 on a.bin", 0, 100);
        // Two empty rectangles would compare equal, so the table must have a real size before the
        // comparison means anything.
        QVERIFY(!tableGeometry().isNull());
        QCOMPARE(tableGeometry(), before);
        QVERIFY(app.find<QProgressBar>("progressBar_progress")->isVisible());
        app.tallwick->endProgress();
        QCOMPARE(tableGeometry(), before);
        QVERIFY(!app.find<QProgressBar>("progressBar_progress")->isVisible());
    }

    // While a pass works the whole job's progress shows beside the per-file status, elided
    // like it and read by assistive technology under its own name; it goes with the pass,
    // and the row keeps its place throughout.
    void overallProgressShowsBesideTheStatusWhileAPassWorks() {
        App app;
        auto* job = app.find<ElidingLabel>("textField_jobProgress");
        QVERIFY(job != nullptr);
        auto* status = app.find<QLabel>("textField_status");
        QVERIFY(job->parentWidget() == status->parentWidget());
        app.window.refreshDisplay();
        QCoreApplication::processEvents();
        QVERIFY(!job->isVisible());
        const QRect table = app.window.tableView()->geometry();
        const int width = app.window.width();

        // The second of three files takes long enough over its first piece for the worker to
        // tell the job's figures again, then holds its second until the test lets it go.
        std::atomic<bool> release{false};
        const auto holdSecondFile = [&](std::uint64_t piece) {
            if (piece == 1) {
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
            }
            // The wait ends by itself after 20 seconds. A check that fails leaves the test before
            // the release is given, and the worker would otherwise be held for good.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (piece == 2 && !release && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        };
        ScriptedOpener opener;
        opener.serve("/job/a", {.size = 3000, .onPiece = nullptr});
        opener.serve("/job/b", {.size = 3000, .onPiece = holdSecondFile});
        opener.serve("/job/c", {.size = 3000, .onPiece = nullptr});
        app.tallwick->setFileOpener(&opener);
        // All three are queued before the worker is woken, so its figures say "of 3 files" from
        // the start.
        for (const char* path : {"/job/a", "/job/b", "/job/c"}) {
            app.tallwick->pendingFiles->enqueue(TWFileEntry::make(images::pending(), path, "", ""));
        }
        app.tallwick->wakeWorker();
        // Ten seconds at most, well inside the 20 for which the second file is held, so the job is
        // still under way during the checks that follow.
        QTRY_VERIFY_WITH_TIMEOUT(app.text("textField_jobProgress").startsWith("1 of 3 files"),
                                 10000);
        QCoreApplication::processEvents();
        QVERIFY(job->isVisible());
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(job);
        QCOMPARE(spoken->text(QAccessible::Name), QStringLiteral("Overall progress"));
        QCOMPARE(spoken->text(QAccessible::Description), job->text());
        // A file name with angle brackets would be taken for markup in a rich text label.
        QCOMPARE(job->textFormat(), Qt::PlainText);
        QCOMPARE(app.window.tableView()->geometry(), table);
        QCOMPARE(app.window.width(), width);
        QVERIFY(job->geometry().left() >= status->geometry().right());

        // Lets the second file finish, and with it the pass. The job's line then goes and is
        // emptied, while the table keeps the place it had before.
        release = true;
        QTRY_COMPARE(app.rows(), 3);
        QTRY_VERIFY(!job->isVisible());
        QVERIFY(job->text().isEmpty());
        QCOMPARE(app.window.tableView()->geometry(), table);
        // The opener is declared after the window and so ends before it; the controller lets go of
        // it here.
        app.tallwick->setFileOpener(nullptr);
    }

    // The whole job's line, however long, is elided and leaves the window's width alone.
    void longOverallProgressNeverWidensTheWindow() {
        App app;
        QCoreApplication::processEvents();
        const int width = app.window.width();
        JobFigures figures;
        figures.filesDone = 123456789;
        figures.filesQueued = 987654321;
        figures.bytesDone = 1;
        // 2 to the power of 60 bytes with one byte done: as large a remainder as the line is
        // likely to be asked to put into words.
        figures.bytesKnown = std::uint64_t{1} << 60;
        app.tallwick->showJobProgress(figures);
        app.window.refreshDisplay();
        QCoreApplication::processEvents();
        QCOMPARE(app.window.width(), width);
        auto* job = app.find<ElidingLabel>("textField_jobProgress");
        QVERIFY(job != nullptr);
        QVERIFY(job->isVisible());
        QVERIFY(job->text().startsWith("123456789 of 987654321 files"));
        QVERIFY(job->fontMetrics().horizontalAdvance(job->shownText()) <=
                job->contentsRect().width());
    }

    // The open and save panels open large enough to show their list's columns whole.
    void panelsOpenLargeEnoughForTheirColumns() {
        App app;
        writeFile(files_.path(), "sized/a-list-with-a-long-enough-name.sfv", "x");
        // Saving needs a row in the list, or its panel wouldn't come.
        app.append("/x/first.bin", "0000000A", "0000000A");
        // The same checks for both panels, with the command given as a pointer to a member
        // function.
        for (void (TWTallwick::*command)() : {&TWTallwick::addClicked, &TWTallwick::saveClicked}) {
            (app.tallwick.get()->*command)();
            QFileDialog* dialog = nullptr;
            QTRY_VERIFY((dialog = app.window.findChild<QFileDialog*>()) != nullptr);
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            dialog->setDirectory(files_.path() + "/sized");
            auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
            QVERIFY(details != nullptr);
            dialog->setViewMode(QFileDialog::Detail);
            // The folder is read in the background; the widths mean something once its one file is
            // listed.
            QTRY_COMPARE(details->model()->rowCount(details->rootIndex()), 1);
            QCoreApplication::processEvents();
            QHeaderView* header = details->header();
            QVERIFY(header->length() <= details->viewport()->width());
            for (int section = 0; section < header->count(); ++section) {
                // The cast is needed because QTreeView makes sizeHintForColumn() protected, while
                // it is public in its base class.
                QVERIFY2(header->sectionSize(section) >=
                             static_cast<QAbstractItemView*>(details)->sizeHintForColumn(section),
                         qPrintable(QString::number(section)));
                QVERIFY2(header->sectionSize(section) >= header->sectionSizeHint(section),
                         qPrintable(QString::number(section)));
            }
            dialog->reject();
            // Waits for the panel to be gone, so that the next turn of the loop doesn't find this
            // one again.
            QTRY_VERIFY(app.window.findChild<QFileDialog*>() == nullptr);
        }
    }

    // The failed-save message says what failed in its heading, not again in its title bar, and
    // says its reason in few lines.
    void failedSaveMessageHasRoomForItsText() {
        App app;
        app.append("/x/first.bin", "0000000A", "0000000A");
        // One answer, for the save panel. The failure message that follows has none queued and so
        // comes as a real box, which is what is measured.
        app.window.sheets().answerNext({1, {"/nonexistent-folder/list.sfv"}});
        app.click("button_save");
        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = app.window.findChild<QMessageBox*>()) != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QCOMPARE(box->text(), QStringLiteral("The list could not be saved"));
        const QString title = box->windowTitle();
        QCOMPARE(title, QStringLiteral("Tallwick"));
        // A title bar shows the title beside its buttons.
        QVERIFY2(box->width() >= box->fontMetrics().horizontalAdvance(title) + 150,
                 qPrintable(QString::number(box->width())));
        QLabel* reason = nullptr;
        // The reason is shown in a label without a name known to the test, so it is found by the
        // folder it mentions.
        for (QLabel* label : box->findChildren<QLabel*>()) {
            if (label->text().contains(QStringLiteral("nonexistent-folder"))) {
                reason = label;
            }
        }
        QVERIFY(reason != nullptr);
        // At most two lines of text, with four pixels to spare for the label's own edges.
        QVERIFY2(reason->height() <= 2 * reason->fontMetrics().lineSpacing() + 4,
                 qPrintable(QString::number(reason->height())));
        box->accept();
    }

    // In "Icon and Text" mode the Checksum item's caption stands in line with the buttons'
    // labels: the lowest row of text pixels is the same under both.
    void checksumCaptionIsInLineWithTheButtonLabels() {
        App app;
        app.window.toolbar()->setDisplayMode(TWToolbar::DisplayMode::iconAndText);
        QCoreApplication::processEvents();
        QWidget* add = app.find<QWidget>("button_add");
        QLabel* caption = nullptr;
        // Other labels can have the same text while hidden, so the visible one is taken.
        for (QLabel* label : app.window.toolbar()->findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("Checksum") && label->isVisible()) {
                caption = label;
            }
        }
        QVERIFY(add != nullptr && caption != nullptr);
        QToolBar* bar = app.window.toolbar();
        const QImage image = bar->grab().toImage();
        // Goes up from the widget's lower edge and stops at the first row with a dark pixel, a
        // grey value below 96. The row is in the toolbar's coordinates. The image can have more
        // pixels than the bar, so positions are scaled: at double density x = 10 is read at 20.
        // Without a dark pixel it gives -1.
        auto lowestTextRow = [&](const QWidget* widget) {
            const QRect area(widget->mapTo(bar, QPoint(0, 0)), widget->size());
            for (int y = area.bottom(); y >= area.top(); --y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    if (qGray(image.pixel(x * image.width() / bar->width(),
                                          y * image.height() / bar->height())) < 96) {
                        return y;
                    }
                }
            }
            return -1;
        };
        const int underButton = lowestTextRow(add);
        const int underCaption = lowestTextRow(caption);
        QVERIFY(underButton > 0 && underCaption > 0);
        // One row of difference is allowed, for rounding in the drawing and the scaling.
        QVERIFY2(
            std::abs(underButton - underCaption) <= 1,
            qPrintable(QStringLiteral("button %1, caption %2").arg(underButton).arg(underCaption)));
    }

    // The empty table says how to begin, on screen and to assistive technology, until the
    // first row comes, and again once the list is empty.
    void emptyTableSaysHowToBegin() {
        App app;
        const QString hint = QStringLiteral("Drop files or folders here, or click Add");
        QTableView* table = app.window.tableView();
        // Counts the pixels that differ from the table's background in the 21 rows around its
        // middle, where the hint stands. More than 20 of them is taken for text. A single row of
        // data lies at the top and doesn't reach this band.
        auto hintDrawn = [&] {
            app.window.refreshDisplay();
            QCoreApplication::processEvents();
            const QImage image = table->viewport()->grab().toImage();
            const QRgb base = table->palette().color(QPalette::Base).rgb();
            int differing = 0;
            const int middle = image.height() / 2;
            for (int y = middle - 10; y <= middle + 10; ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    differing += image.pixel(x, y) != base ? 1 : 0;
                }
            }
            return differing > 20;
        };
        QCOMPARE(table->accessibleDescription(), hint);
        QVERIFY(hintDrawn());
        app.append("/first", "A", "A");
        QCOMPARE(app.rows(), 1);
        // With a row in the table the hint goes from the accessible description too, so that it
        // isn't read out over a filled list.
        QVERIFY(table->accessibleDescription().isEmpty());
        QVERIFY(!hintDrawn());
        app.select({0});
        QTest::keyClick(table, Qt::Key_Delete);
        QCOMPARE(app.rows(), 0);
        QCOMPARE(table->accessibleDescription(), hint);
        QVERIFY(hintDrawn());
    }

    void selectionSurvivesRecordsArriving() {
        App app;
        app.append("/first", "A", "A");
        app.select({0});
        // Comes through the worker, so the table takes in the new row while another one is
        // selected.
        app.tallwick->openFile(writeFile(files_.path(), "s/late", "late"));
        QTRY_COMPARE(app.rows(), 2);
        const QModelIndexList selected = app.window.tableView()->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected[0].row(), 0);
    }

    // With a file missing, Save first asks in a box of two buttons; Save goes on to the panel.
    void saveAsksFirstWhenAFileIsMissing() {
        App app;
        app.append("/x/first.bin", "0000000A", "0000000A");
        // The result "Missing" is what makes the row count as a missing file.
        app.append("/x/gone.bin", "0000000B", "Missing");
        app.click("button_save");
        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = app.window.findChild<QMessageBox*>()) != nullptr);
        QCOMPARE(box->text(), QStringLiteral("1 file is missing. The saved list will leave the "
                                             "missing one out."));
        QStringList buttons;
        for (QAbstractButton* button : box->buttons()) {
            buttons.append(button->text());
        }
        // The order of the buttons in a box depends on the platform's style, so they are compared
        // sorted.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Save")}));
        QVERIFY(app.window.findChild<QFileDialog*>() == nullptr);
        // The default button is Save: pressing it leads on to the file panel, which had not been
        // opened before the answer.
        box->defaultButton()->click();
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = app.window.findChild<QFileDialog*>()) != nullptr);
        dialog->reject();
        QTRY_VERIFY(app.window.findChild<QFileDialog*>() == nullptr);
    }

    void saveWritesTheListAndShowsAFailure() {
        App app;
        // Given without an extension; the list is CRC-32, and ".sfv" is added to the name.
        const std::string target = files_.path().toStdString() + "/saved";
        app.append(files_.path().toStdString() + "/first.bin", "0000000A", "0000000A");
        app.window.sheets().answerNext({1, {target}});
        app.click("button_save");
        QTRY_VERIFY(contentsOfFile(target + ".sfv").has_value());
        // The whole file is compared: a comment line first, then the entry with its name relative
        // to the list's folder, and no line break at the end.
        QCOMPARE(*contentsOfFile(target + ".sfv"), "; Created using Tallwick v" +
                                                       TWTallwick::buildVersion() +
                                                       " on Mac OS X\nfirst.bin 0000000A");
        app.window.sheets().answerNext({1, {"/nonexistent-folder/list.sfv"}});
        app.window.sheets().answerNext({1, {}});  // the message sheet
        app.click("button_save");
        // Three sheets in all: the two save panels and the message about the failure.
        QTRY_COMPARE(app.window.sheets().asked.size(), std::size_t{3});
        QCOMPARE(app.window.sheets().asked[2].kind, std::string("message"));
    }

    void progressBarIsExactBeyondTwoGiB() {
        QProgressBar bar;
        // The bar is tested without a window, so it has a refresh of its own. Values set on the
        // progress object reach the bar when refreshNow() is called.
        DisplayRefresh display;
        ScaledProgress progress(display, &bar);
        // 5 GiB is 5,368,709,120, beyond the 2,147,483,647 an int can hold, and QProgressBar
        // counts in ints. The values are therefore scaled, and the check looks at the share of the
        // bar filled and not at the numbers.
        const double size = 5.0 * 1024 * 1024 * 1024;
        progress.setMinValue(0);
        progress.setMaxValue(size);
        progress.setDoubleValue(size / 4);
        display.refreshNow();
        QCOMPARE(static_cast<double>(bar.value()) / bar.maximum(), 0.25);
        progress.setDoubleValue(size);
        display.refreshNow();
        QCOMPARE(bar.value(), bar.maximum());
        // QProgressBar shows a busy indicator when its minimum and maximum are both 0, so the
        // range must not be empty here.
        progress.setMaxValue(0);  // an empty file: an empty bar, not a busy one
        display.refreshNow();
        QVERIFY(bar.maximum() > bar.minimum());
    }
};

int main(int argc, char** argv) {
    return runWindowTest<MainWindowTest>(argc, argv);
}

#include "main_window_test.moc"
