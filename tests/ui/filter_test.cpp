// "Show only…" above the file table, on the real window offscreen: the toggles and the name
// field against a small table of records of every state.
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>

#include <span>
#include <string>
#include <vector>

#include "controller/tallwick.h"
#include "platform/file_system.h"
#include "ui/main_window.h"
#include "ui/table_menu.h"
#include "window_test_main.h"

namespace {

// The table every test starts from: two of each state, names in mixed case.
struct Row {
    const char* path;
    const char* expected;
    const char* result;
    bool computed = false;  // checksummed with nothing to compare it with
};
const Row kRows[] = {
    {"/f/Alpha.jpg", "0000000A", "0000000A"},                 // verified
    {"/f/beta.JPG", "0000000B", "000000BB"},                  // failed
    {"/f/gamma.bin", "0000000C", "Missing"},                  // error
    {"/f/delta.jpg", "0000000D", "0000000D"},                 // verified
    {"/f/Epsilon.txt", "0000000E", "000000EE"},               // failed
    {"/f/zeta.jpg", "Unknown (not recognized)", "0000000F"},  // error
};
// Two records checksummed with nothing to compare them with, for the tests that show them.
const Row kComputedRows[] = {
    {"/f/eta.jpg", "00000001", "00000001", true},
    {"/f/Theta.txt", "00000002", "00000002", true},
};

}  // namespace

class FilterTest : public QObject {
    Q_OBJECT

    struct App : RunningWindow {
        template <typename T>
        T* find(const char* name) {
            return window.findChild<T*>(QString::fromLatin1(name));
        }
        void append(const std::string& path, const std::string& expected, const std::string& result,
                    bool computed = false) {
            tallwick->appendRecord(TWFileEntry::make(computed ? images::computed() : images::ok(),
                                                     path, expected, result));
            tallwick->updateUI();
        }
        void appendTable(bool withComputed = false) {
            for (const Row& row : kRows) {
                append(row.path, row.expected, row.result, row.computed);
            }
            for (const Row& row :
                 withComputed ? std::span<const Row>(kComputedRows) : std::span<const Row>()) {
                append(row.path, row.expected, row.result, row.computed);
            }
            window.refreshDisplay();
        }
        // The file names the table shows, top to bottom.
        QStringList shown() {
            window.refreshDisplay();
            QStringList names;
            const FileTableModel* model = window.tableModel();
            for (int row = 0; row < model->rowCount(); ++row) {
                names.append(model->index(row, 1).data().toString());
            }
            return names;
        }
        // The names of the selected rows, top to bottom.
        QStringList selectedNames() {
            QStringList names;
            for (const QModelIndex& index : window.tableView()->selectionModel()->selectedRows(1)) {
                names.append(index.data().toString());
            }
            names.sort();
            return names;
        }
        void click(const char* toggle) {
            window.refreshDisplay();
            QTest::mouseClick(find<QToolButton>(toggle), Qt::LeftButton);
        }
        void typeName(const QString& text) {
            QLineEdit* field = find<QLineEdit>("searchField_filterName");
            field->clear();
            QTest::keyClicks(field, text);
        }
        void selectShown(const QStringList& names) {
            window.refreshDisplay();
            QItemSelectionModel* selection = window.tableView()->selectionModel();
            selection->clearSelection();
            const FileTableModel* model = window.tableModel();
            for (int row = 0; row < model->rowCount(); ++row) {
                if (names.contains(model->index(row, 1).data().toString())) {
                    selection->select(model->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
                }
            }
        }
        std::vector<std::string> paths() {
            std::vector<std::string> out;
            for (const FileEntryRef& record : tallwick->records) {
                out.push_back(record->filepath());
            }
            return out;
        }
        QString counter(const char* name) {
            window.refreshDisplay();
            return find<QLabel>(name)->text();
        }
    };

    QTemporaryDir files_;

private slots:
    void init() { QSettings().clear(); }

    void togglesAndNameShowTheirRows_data() {
        QTest::addColumn<QString>("toggle");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("shown");
        const QStringList all{"Alpha.jpg",   "beta.JPG", "gamma.bin", "delta.jpg",
                              "Epsilon.txt", "zeta.jpg", "eta.jpg",   "Theta.txt"};
        QTest::newRow("all") << "button_filterAll"
                             << "" << all;
        QTest::newRow("failed") << "button_filterFailed"
                                << "" << QStringList{"beta.JPG", "Epsilon.txt"};
        QTest::newRow("errors") << "button_filterErrors"
                                << "" << QStringList{"gamma.bin", "zeta.jpg"};
        QTest::newRow("verified") << "button_filterVerified"
                                  << "" << QStringList{"Alpha.jpg", "delta.jpg"};
        QTest::newRow("computed") << "button_filterComputed"
                                  << "" << QStringList{"eta.jpg", "Theta.txt"};
        QTest::newRow("name any case")
            << "button_filterAll"
            << "jPg" << QStringList{"Alpha.jpg", "beta.JPG", "delta.jpg", "zeta.jpg", "eta.jpg"};
        QTest::newRow("name inside") << "button_filterAll"
                                     << "ps" << QStringList{"Epsilon.txt"};
        QTest::newRow("computed and name") << "button_filterComputed"
                                           << "TXT" << QStringList{"Theta.txt"};
        QTest::newRow("failed and name") << "button_filterFailed"
                                         << "jpg" << QStringList{"beta.JPG"};
        QTest::newRow("errors and name") << "button_filterErrors"
                                         << "ZETA" << QStringList{"zeta.jpg"};
        QTest::newRow("the folder is not the name") << "button_filterAll"
                                                    << "f/" << QStringList{};
        QTest::newRow("nothing matches") << "button_filterVerified"
                                         << "txt" << QStringList{};
    }

    void togglesAndNameShowTheirRows() {
        QFETCH(QString, toggle);
        QFETCH(QString, name);
        QFETCH(QStringList, shown);
        App app;
        app.appendTable(true);
        QAbstractItemModelTester tester(app.window.tableModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        app.click(qPrintable(toggle));
        app.typeName(name);
        QCOMPARE(app.shown(), shown);
        // One toggle at a time.
        int checked = 0;
        for (const char* each : {"button_filterAll", "button_filterFailed", "button_filterErrors",
                                 "button_filterVerified", "button_filterComputed"}) {
            checked += app.find<QToolButton>(each)->isChecked() ? 1 : 0;
        }
        QCOMPARE(checked, 1);
        QVERIFY(app.find<QToolButton>(qPrintable(toggle))->isChecked());
        // Hidden, not removed.
        QCOMPARE(app.tallwick->records.size(), std::size(kRows) + std::size(kComputedRows));
        QCOMPARE(app.counter("textField_fileCount"), QStringLiteral("8"));
    }

    // While rows still wait to be shown, a lot at a time, the filter row's counts already say
    // what the counters say: after each frame, for arrivals of every size.
    void countsAgreeWithTheCountersAfterEveryFrame() {
        App app;
        app.window.show();
        std::size_t appended = 0;
        for (const std::size_t arriving : {std::size_t{1}, std::size_t{127}, std::size_t{129},
                                           std::size_t{5000}, std::size_t{150000}}) {
            for (std::size_t i = 0; i < arriving; ++i, ++appended) {
                const bool failed = appended % 7 == 0;
                app.tallwick->appendRecord(TWFileEntry::make(
                    images::ok(), "/agree/f" + std::to_string(appended), "A", failed ? "B" : "A"));
            }
            app.tallwick->updateUI();
            app.window.refreshDisplay();  // one frame
            for (const auto& [toggle, counter] :
                 {std::pair{"button_filterAll", "textField_fileCount"},
                  std::pair{"button_filterFailed", "textField_failedCount"},
                  std::pair{"button_filterVerified", "textField_verifiedCount"}}) {
                QVERIFY2(app.find<QToolButton>(toggle)->text().endsWith(" (" +
                                                                        app.counter(counter) + ")"),
                         qPrintable(QString::number(arriving) + ": " +
                                    app.find<QToolButton>(toggle)->text() + " / " +
                                    app.counter(counter)));
            }
            QCOMPARE(app.counter("textField_fileCount"), QString::number(appended));
        }
        // The last arrival is too large for one frame: its rows were still on their way.
        QVERIFY(app.window.tableModel()->rowCount() < static_cast<int>(appended));
    }

    // Each toggle's count is the counter's figure as records arrive, also while the filter
    // hides them, and after a removal; its spoken name says it.
    void countsFollowTheRecordsAsTheCountersDo() {
        App app;
        app.click("button_filterFailed");
        const auto toggleText = [&app](const char* name) {
            app.window.refreshDisplay();
            return app.find<QToolButton>(name)->text();
        };
        QCOMPARE(toggleText("button_filterAll"), QStringLiteral("&All (0)"));
        app.appendTable();
        app.append("/f/late.bin", "1", "2");
        const std::pair<const char*, const char*> pairs[] = {
            {"button_filterAll", "textField_fileCount"},
            {"button_filterFailed", "textField_failedCount"},
            {"button_filterErrors", "textField_errorCount"},
            {"button_filterVerified", "textField_verifiedCount"},
            {"button_filterComputed", "textField_computedCount"}};
        for (const auto& [toggle, counter] : pairs) {
            QVERIFY2(toggleText(toggle).endsWith(" (" + app.counter(counter) + ")"),
                     qPrintable(toggleText(toggle) + " / " + app.counter(counter)));
        }
        QCOMPARE(toggleText("button_filterFailed"), QStringLiteral("Fai&led (3)"));
        QCOMPARE(app.find<QToolButton>("button_filterFailed")->accessibleName(),
                 QStringLiteral("Failed, 3 records"));
        QCOMPARE(app.find<QToolButton>("button_filterAll")->accessibleName(),
                 QStringLiteral("All, 7 records"));

        app.selectShown({"beta.JPG", "Epsilon.txt"});
        app.tallwick->removeSelectedRecords();
        QCOMPARE(toggleText("button_filterFailed"), QStringLiteral("Fai&led (1)"));
        QCOMPARE(app.find<QToolButton>("button_filterFailed")->accessibleName(),
                 QStringLiteral("Failed, 1 record"));
        QCOMPARE(toggleText("button_filterAll"), QStringLiteral("&All (5)"));
        QCOMPARE(app.counter("textField_failedCount"), QStringLiteral("1"));
    }

    // Rows that arrive while the filter is on show if it keeps them, at the end, and the
    // table keeps following its end.
    void rowsArrivingWhileFilteredShowWhenKept() {
        App app;
        QAbstractItemModelTester tester(app.window.tableModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        app.appendTable();
        app.click("button_filterFailed");
        app.typeName("new");
        QCOMPARE(app.shown(), QStringList{});
        app.append("/f/new-ok.bin", "1", "1");
        app.append("/f/new-bad.bin", "1", "2");
        app.append("/f/old-bad.bin", "1", "2");
        QCOMPARE(app.shown(), QStringList{"new-bad.bin"});

        app.typeName("");
        QTableView* view = app.window.tableView();
        for (int i = 0; i < 60; ++i) {  // one batch, more than the view holds
            app.tallwick->appendRecord(TWFileEntry::make(
                images::ok(), "/f/batch" + std::to_string(i), "1", i % 2 == 0 ? "2" : "1"));
        }
        app.tallwick->updateUI();
        app.window.refreshDisplay();
        QCoreApplication::processEvents();
        const FileTableModel* model = app.window.tableModel();
        QCOMPARE(model->rowCount(), 2 + 2 + 30);
        QCOMPARE(model->index(model->rowCount() - 1, 1).data().toString(),
                 QStringLiteral("batch58"));
        const QRect last = view->visualRect(model->index(model->rowCount() - 1, 1));
        QVERIFY(view->viewport()->rect().contains(last));
        QVERIFY(view->verticalScrollBar()->maximum() > 0);
    }

    // Selected rows that a change of the filter hides leave the selection for good; those
    // still in view stay selected.
    void hiddenRowsLeaveTheSelection() {
        App app;
        app.appendTable();
        app.selectShown({"Alpha.jpg", "beta.JPG", "Epsilon.txt", "zeta.jpg"});
        app.click("button_filterFailed");
        QCOMPARE(app.selectedNames(), (QStringList{"Epsilon.txt", "beta.JPG"}));
        app.typeName("eps");
        QCOMPARE(app.selectedNames(), QStringList{"Epsilon.txt"});
        app.typeName("");
        app.click("button_filterAll");
        QCOMPARE(app.shown().size(), 6);
        QCOMPARE(app.selectedNames(), QStringList{"Epsilon.txt"});
    }

    // Remove, Copy and Recalculate Selected take the selected rows in view; with every row
    // in view selected, the hidden ones are left alone.
    void commandsOnTheSelectionTakeOnlyRowsInView() {
        App app;
        app.appendTable();
        app.click("button_filterAll");
        app.typeName("jpg");
        QTableView* view = app.window.tableView();
        view->setFocus();
        view->selectAll();
        auto* menu = view->findChild<TableMenu*>();
        QVERIFY(menu != nullptr);
        QCOMPARE(menu->selectionPaths(),
                 QStringLiteral("/f/Alpha.jpg\n/f/beta.JPG\n/f/delta.jpg\n/f/zeta.jpg"));
        QCOMPARE(menu->selectionChecksums(),
                 QStringLiteral("0000000a\n000000bb\n0000000d\n0000000f"));

        app.click("button_filterFailed");
        view->selectAll();
        QCOMPARE(menu->selectionPaths(), QStringLiteral("/f/beta.JPG"));
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(app.paths(),
                 (std::vector<std::string>{"/f/Alpha.jpg", "/f/gamma.bin", "/f/delta.jpg",
                                           "/f/Epsilon.txt", "/f/zeta.jpg"}));
        QCOMPARE(app.shown(), QStringList{});
        app.typeName("");
        QCOMPARE(app.shown(), QStringList{"Epsilon.txt"});
    }

    // Save and Print take the whole list, in its order, whatever the filter hides.
    void saveAndPrintTakeTheWholeList() {
        App app;
        app.appendTable();
        app.click("button_filterVerified");
        app.typeName("alpha");
        QCOMPARE(app.shown(), QStringList{"Alpha.jpg"});

        const std::string target = files_.path().toStdString() + "/whole";
        app.window.sheets().answerNext({1, {}});  // Save, though files differ or are missing
        app.window.sheets().answerNext({1, {target}});
        app.window.sheets().answerNext({1, {}});  // what was left out: the missing file
        app.tallwick->saveClicked();
        QTRY_VERIFY(contentsOfFile(target + ".sfv").has_value());
        const std::string saved = *contentsOfFile(target + ".sfv");
        for (const Row& row : kRows) {
            const std::string name = std::string(row.path).substr(3);
            const bool hasChecksum = std::string(row.result) != "Missing";
            QVERIFY2((saved.find(name) != std::string::npos) == hasChecksum, row.path);
        }

        const QString printed = app.window.fileListDocument()->toPlainText();
        int last = -1;
        for (const Row& row : kRows) {
            const int at = printed.indexOf(QString::fromLatin1(row.path).mid(3));
            QVERIFY2(at > last, row.path);
            last = at;
        }
    }

    // Sorting sorts the whole list; the table shows the filter over the new order.
    void sortKeepsTheFilter() {
        App app;
        app.appendTable();
        app.click("button_filterAll");
        app.typeName("a");  // Alpha.jpg, beta.JPG, gamma.bin, delta.jpg, zeta.jpg
        QHeaderView* header = app.window.tableView()->horizontalHeader();
        header->sectionClicked(1);
        QCOMPARE(app.shown(),
                 (QStringList{"Alpha.jpg", "beta.JPG", "delta.jpg", "gamma.bin", "zeta.jpg"}));
        header->sectionClicked(1);
        QCOMPARE(app.shown(),
                 (QStringList{"zeta.jpg", "gamma.bin", "delta.jpg", "beta.JPG", "Alpha.jpg"}));
        QCOMPARE(app.paths().front(), std::string("/f/zeta.jpg"));
        QCOMPARE(app.paths().size(), std::size(kRows));  // Epsilon.txt sorted too, hidden
        app.typeName("");
        QCOMPARE(app.shown().indexOf("Epsilon.txt"), 2);  // letters of either case together
    }

    // Every start shows every row, whatever the filter was when the window last closed.
    void everyStartShowsEveryRow() {
        {
            App app;
            app.click("button_filterErrors");
            app.typeName("Ze");
        }
        App again;
        QVERIFY(again.find<QToolButton>("button_filterAll")->isChecked());
        QCOMPARE(again.find<QLineEdit>("searchField_filterName")->text(), QString());
        again.appendTable();
        QCOMPARE(again.shown().size(), qsizetype(std::size(kRows)));
    }

    // A filter that hides every row says so in the table, with Show All, instead of the empty
    // table's invitation to drop files; an empty list keeps the invitation.
    void aFilterThatHidesEveryRowSaysSoAndOffersShowAll() {
        App app;
        app.window.show();
        TWTableView* table = app.window.tableView();
        auto* showAll = app.find<QPushButton>("button_filterShowAll");
        QVERIFY(showAll != nullptr);
        const QString invitation = table->placeholderText();
        QVERIFY(!showAll->isVisible());
        app.click("button_filterFailed");  // nothing to hide yet
        QCOMPARE(table->placeholderText(), invitation);
        QVERIFY(!showAll->isVisible());
        app.appendTable();
        app.typeName("no such name");
        QCOMPARE(app.shown(), QStringList());
        QCOMPARE(table->placeholderText(), QStringLiteral("No rows match the filter"));
        QCOMPARE(table->accessibleDescription(), QStringLiteral("No rows match the filter"));
        QVERIFY(showAll->isVisible());
        QVERIFY(table->viewport()->rect().contains(showAll->geometry()));
        QTest::mouseClick(showAll, Qt::LeftButton);
        QCOMPARE(app.shown().size(), qsizetype(std::size(kRows)));
        QVERIFY(app.find<QToolButton>("button_filterAll")->isChecked());
        QCOMPARE(app.find<QLineEdit>("searchField_filterName")->text(), QString());
        QVERIFY(!showAll->isVisible());
        QCOMPARE(table->placeholderText(), invitation);
    }

    // Every toggle and the field take the focus by Tab; Ctrl+F goes to the field, Escape
    // there clears it, and the mnemonics choose their toggles.
    void keyboardReachesEveryPart() {
        App app;
        app.appendTable();
        app.window.show();
        app.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&app.window));
        auto* field = app.find<QLineEdit>("searchField_filterName");
        QTableView* table = app.window.tableView();

        table->setFocus();
        QTest::keyClick(table, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), field);
        QTest::keyClicks(field, "eps");
        QCOMPARE(app.shown(), QStringList{"Epsilon.txt"});
        // Escape is Stop's shortcut too, enabled while a pass works: the field takes it first.
        app.window.refreshDisplay();
        app.find<QAction>("action_stop")->setEnabled(true);
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(field->text(), QString());
        QCOMPARE(app.shown().size(), 6);

        QWidgetList reached;
        table->setFocus();
        for (int i = 0; i < 16 && QApplication::focusWidget() != field; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached.append(QApplication::focusWidget());
        }
        for (const char* name : {"button_filterAll", "button_filterFailed", "button_filterErrors",
                                 "button_filterVerified"}) {
            QVERIFY2(reached.contains(app.find<QToolButton>(name)), name);
        }
        QCOMPARE(QApplication::focusWidget(), field);

        const std::pair<Qt::Key, QStringList> mnemonics[] = {
            {Qt::Key_L, {"beta.JPG", "Epsilon.txt"}},
            {Qt::Key_R, {"gamma.bin", "zeta.jpg"}},
            {Qt::Key_I, {"Alpha.jpg", "delta.jpg"}},
            {Qt::Key_A,
             {"Alpha.jpg", "beta.JPG", "gamma.bin", "delta.jpg", "Epsilon.txt", "zeta.jpg"}}};
        for (const auto& [key, shown] : mnemonics) {
            QTest::keyClick(&app.window, key, Qt::AltModifier);
            QTRY_COMPARE(app.shown(), shown);  // a mnemonic clicks as the eye can follow
        }
    }
};

int main(int argc, char** argv) {
    return runWindowTest<FilterTest>(argc, argv);
}

#include "filter_test.moc"
