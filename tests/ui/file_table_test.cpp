// The file table's columns on the real widgets, offscreen: their widths beside long names,
// the header's menu that shows and hides them, the columns that tell files of one name apart.
#include <fcntl.h>
#include <sys/stat.h>
#include <QAccessible>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "checksum/checksum.h"
#include "ui/column_widths.h"
#include "ui/file_columns.h"
#include "ui/header_menu.h"
#include "window_test_main.h"

namespace {

// Sets the file's time of last change, in seconds since the epoch.
void setModified(const std::string& path, std::int64_t seconds) {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

QString longName(int number) {
    return QStringLiteral("Очень длинное имя файла, номер %1, чтобы проверить столбец.txt")
        .arg(number);
}

}  // namespace

class FileTableTest : public QObject {
    Q_OBJECT

    struct App : RunningWindow {
        QHeaderView* header() { return window.tableView()->horizontalHeader(); }
        QString cell(int row, int column, int role = Qt::DisplayRole) {
            window.refreshDisplay();
            return window.tableModel()->index(row, column).data(role).toString();
        }
        QStringList columnCells(int column) {
            QStringList cells;
            window.refreshDisplay();
            for (int row = 0; row < window.tableModel()->rowCount(); ++row) {
                cells.append(cell(row, column));
            }
            return cells;
        }
        void append(const std::string& path, const std::string& expected,
                    const std::string& result) {
            tallwick->appendRecord(TWFileEntry::make(images::ok(), path, expected, result));
            tallwick->updateUI();
        }
        void clickHeader(int section) {
            const QPoint centre(
                header()->sectionViewportPosition(section) + header()->sectionSize(section) / 2,
                header()->height() / 2);
            QTest::mouseClick(header()->viewport(), Qt::LeftButton, {}, centre);
        }
        QMenu* columnsMenu() { return window.findChild<QMenu*>(QStringLiteral("menu_columns")); }
    };

    QTemporaryDir files_;

private slots:
    void init() { QSettings().clear(); }

    // Fifteen long names beside SHA-512 checksums: in a window of 1600 pixels, and in one of
    // 1000, every name shows whole and the checksums are elided in the middle, down to ten
    // digits at each end; in a narrow window the checksums keep that much and the names take
    // what is left. The full values stay in the tooltips.
    void longNamesHaveRoomBesideLongChecksums_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("namesWhole");
        QTest::newRow("maximised on 1600") << 1600 << true;
        QTest::newRow("1000 wide") << 1000 << true;
        QTest::newRow("640 wide") << 640 << false;
    }
    void longNamesHaveRoomBesideLongChecksums() {
        QFETCH(int, width);
        QFETCH(bool, namesWhole);
        App app;
        std::vector<std::string> checksums;
        for (int number = 1; number <= 15; ++number) {
            checksums.push_back(
                checksumOf(ChecksumAlgorithm::SHA512, longName(number).toStdString()));
            app.append("/docs/" + longName(number).toStdString(), checksums.back(),
                       checksums.back());
        }
        app.window.resize(width, 800);
        app.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app.window));
        QCoreApplication::processEvents();
        QTableView* view = app.window.tableView();
        QHeaderView* header = app.header();
        const QFontMetrics names(view->font());
        const QFontMetrics digits(app.window.tableModel()
                                      ->index(0, 2)
                                      .data(Qt::FontRole)
                                      .value<QFont>()
                                      .resolve(view->font()));
        const int least = digits.horizontalAdvance(QString(20, QLatin1Char('0')) + QChar(0x2026));
        const int whole = digits.horizontalAdvance(QString::fromStdString(checksums[0]));
        QCOMPARE(header->length(), view->viewport()->width());
        for (int row = 0; row < 15; ++row) {
            const QString name = app.cell(row, columns::file);
            QCOMPARE(name, longName(row + 1));
            // The cell's text as the view draws it: elided in the middle to the room left
            // beside the item's margins.
            const int room = header->sectionSize(columns::file) - 8;
            QCOMPARE(names.elidedText(name, Qt::ElideMiddle, room) == name, namesWhole);
            QCOMPARE(app.cell(row, columns::expected, Qt::ToolTipRole),
                     QString::fromStdString(checksums[static_cast<std::size_t>(row)]));
        }
        for (int section : {columns::expected, columns::result}) {
            QVERIFY2(header->sectionSize(section) < whole,
                     qPrintable(QString::number(header->sectionSize(section))));
            QVERIFY2(header->sectionSize(section) >= least,
                     qPrintable(QString::number(header->sectionSize(section))));
        }
        QVERIFY(header->sectionSize(columns::file) >= ColumnWidths::kMinimumNameWidth);
    }

    // The header's menu opens on a right click and on the Menu key with the header focused;
    // it shows and hides columns (File always stays). The columns shown and their order come
    // back at the next start.
    void headerMenuShowsAndHidesColumnsAndTheSettingsKeepThem() {
        {
            App app;
            app.append("/a/b.txt", "0000000A", "0000000A");
            app.window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&app.window));
            QHeaderView* header = app.header();
            for (int column :
                 {columns::folder, columns::size, columns::algorithm, columns::modified}) {
                QVERIFY(header->isSectionHidden(column));
            }
            const QPoint at(header->sectionViewportPosition(columns::result) + 4, 4);
            QContextMenuEvent click(QContextMenuEvent::Mouse, at, header->mapToGlobal(at));
            QApplication::sendEvent(header, &click);
            QMenu* menu = app.columnsMenu();
            QTRY_VERIFY(menu->isVisible());
            QStringList entries;
            for (QAction* entry : menu->actions()) {
                entries.append(entry->text() + (entry->isChecked() ? "+" : "-") +
                               (entry->isEnabled() ? "" : " (fixed)"));
            }
            QCOMPARE(entries.join(", "),
                     QStringLiteral("Status+, File+ (fixed), Folder-, Expected+, Result+, "
                                    "Algorithm-, Size-, Modified-"));
            app.window.headerMenu()->entry(columns::folder)->trigger();
            menu->hide();
            QVERIFY(!header->isSectionHidden(columns::folder));
            QCOMPARE(header->visualIndex(columns::folder), header->visualIndex(columns::file) + 1);
            QCOMPARE(app.cell(0, columns::folder), QString());  // the only folder: shared

            header->setFocus();
            QVERIFY(header->hasFocus());
            QTest::keyClick(header, Qt::Key_Menu);
            QTRY_VERIFY(menu->isVisible());
            app.window.headerMenu()->entry(columns::status)->trigger();
            menu->hide();
            QTest::keyClick(header, Qt::Key_F10, Qt::ShiftModifier);
            QTRY_VERIFY(menu->isVisible());
            menu->hide();
            QVERIFY(header->isSectionHidden(columns::status));
            QCOMPARE(header->length(), app.window.tableView()->viewport()->width());
            header->moveSection(header->visualIndex(columns::result),
                                header->visualIndex(columns::expected));  // as a drag does
            app.window.close();
        }
        App again;
        QHeaderView* header = again.header();
        QVERIFY(!header->isSectionHidden(columns::folder));
        QVERIFY(header->isSectionHidden(columns::status));
        QVERIFY(header->isSectionHidden(columns::size));
        QVERIFY(header->visualIndex(columns::result) < header->visualIndex(columns::expected));
        QVERIFY(again.window.headerMenu()->entry(columns::folder)->isChecked());
        QVERIFY(!again.window.headerMenu()->entry(columns::status)->isChecked());
    }

    // Files of one name in different folders: Folder shows each one's folder from the folder
    // all rows share, Size and Modified what the file system says, Algorithm the checksum's,
    // the same to assistive technology; each sorts by a click on its header, both ways, rows
    // of equal values keeping their order.
    void addedColumnsTellFilesOfOneNameApart() {
        App app;
        const QString base = files_.path() + QStringLiteral("/apart");
        const struct {
            const char* path;
            std::size_t size;
            std::int64_t modified;
        } kFiles[] = {{"2026/same.txt", 300, 1'700'000'300},
                      {"2025/same.txt", 100, 1'700'000'100},
                      {"2026/deeper/same.txt", 300, 1'700'000'200},
                      {"2024/same.txt", 200, 1'700'000'000}};
        std::string list;
        for (const auto& file : kFiles) {
            const std::string bytes(file.size, 'x');
            setModified(writeFile(base, file.path, bytes), file.modified);
            list +=
                std::string(file.path) + " " + checksumOf(ChecksumAlgorithm::CRC32, bytes) + "\n";
        }
        const std::string sfv = writeFile(base, "list.sfv", list);
        for (int column : {columns::folder, columns::size, columns::algorithm, columns::modified}) {
            app.window.headerMenu()->entry(column)->setChecked(true);
        }
        app.tallwick->openFile(sfv);
        QTRY_COMPARE(app.columnCells(columns::file).size(), 4);
        app.clickHeader(columns::folder);
        QCOMPARE(app.columnCells(columns::folder),
                 (QStringList{"2024", "2025", "2026", "2026/deeper"}));
        QCOMPARE(app.columnCells(columns::size),
                 (QStringList{fileSizeText(200), fileSizeText(100), fileSizeText(300),
                              fileSizeText(300)}));
        QCOMPARE(app.cell(1, columns::size, Qt::ToolTipRole), exactSizeText(100));
        QCOMPARE(app.cell(2, columns::folder, Qt::ToolTipRole), base + "/2026");
        QCOMPARE(app.cell(0, columns::modified), modifiedText(std::int64_t{1'700'000'000} * 1000));
        QCOMPARE(app.cell(0, columns::algorithm), QStringLiteral("CRC32"));
        QCOMPARE(app.window.tableModel()
                     ->headerData(columns::folder, Qt::Horizontal, Qt::ToolTipRole)
                     .toString(),
                 "Each file's folder within " + base);
        for (int column : {columns::folder, columns::size, columns::algorithm, columns::modified}) {
            for (int row = 0; row < 4; ++row) {
                QCOMPARE(app.cell(row, column, Qt::AccessibleTextRole), app.cell(row, column));
            }
        }

        app.clickHeader(columns::size);
        QCOMPARE(app.columnCells(columns::folder),
                 (QStringList{"2025", "2024", "2026", "2026/deeper"}));
        QCOMPARE(app.header()->sortIndicatorSection(), int{columns::size});
        QCOMPARE(app.header()->sortIndicatorOrder(), Qt::AscendingOrder);
        app.clickHeader(columns::size);
        QCOMPARE(app.columnCells(columns::folder),
                 (QStringList{"2026", "2026/deeper", "2024", "2025"}));
        QCOMPARE(app.header()->sortIndicatorOrder(), Qt::DescendingOrder);
        app.clickHeader(columns::modified);
        QCOMPARE(app.columnCells(columns::folder),
                 (QStringList{"2024", "2025", "2026/deeper", "2026"}));
        app.clickHeader(columns::folder);
        QCOMPARE(app.header()->sortIndicatorOrder(), Qt::AscendingOrder);
        QCOMPARE(app.columnCells(columns::folder),
                 (QStringList{"2024", "2025", "2026", "2026/deeper"}));
        app.clickHeader(columns::file);  // the controller's own column takes the indicator
        QCOMPARE(app.header()->sortIndicatorSection(), int{columns::file});

        // A row from elsewhere: the shared folder is now the one above.
        app.append(files_.path().toStdString() + "/other/same.txt", "00000001", "00000001");
        QCOMPARE(app.cell(0, columns::folder).left(6), QStringLiteral("apart/"));
        QCOMPARE(app.cell(4, columns::folder), QStringLiteral("other"));
    }

    // The folder all rows share, component by component, and each folder from it.
    void sharedFolderIsCommonByWholeComponents() {
        const struct {
            std::vector<const char*> paths;
            const char* shared;
            const char* firstFromShared;
        } kCases[] = {
            {{"/a/b/x", "/a/c/y"}, "/a", "b"},
            {{"/a/b/x", "/a/bc/y"}, "/a", "b"},
            {{"/a/bc/x", "/a/b/y"}, "/a", "bc"},
            {{"/a/b/c/x", "/a/b/y"}, "/a/b", "c"},
            {{"/a/b/x", "/a/b/c/d/y"}, "/a/b", ""},
            {{"/ab/x", "/ac/y"}, "/", "ab"},
            {{"/x", "/a/y"}, "/", ""},
            {{"/a/b/dir/", "/a/b/z"}, "/a/b", ""},
        };
        for (const auto& c : kCases) {
            SharedFolder shared;
            for (const char* path : c.paths) {
                shared.take(folderOfPath(path));
            }
            QCOMPARE(shared.shown(), QString::fromLatin1(c.shared));
            QCOMPARE(QString::fromUtf8(shared.relative(folderOfPath(c.paths[0]))),
                     QString::fromLatin1(c.firstFromShared));
        }
        QCOMPARE(QString::fromUtf8(nameOfPath("/a/b/dir/")), QStringLiteral("dir"));
    }

    // Size and Modified are read once per record, when its row first shows them: a file
    // that changes afterwards keeps its figures until its record is made afresh.
    void fileFactsAreReadOncePerRecord() {
        App app;
        app.window.headerMenu()->entry(columns::size)->setChecked(true);
        const std::string path = writeFile(files_.path(), "once/file.bin", std::string(10, 'x'));
        app.append(path, "00000001", "00000002");
        QCOMPARE(app.cell(0, columns::size), fileSizeText(10));
        writeFile(files_.path(), "once/file.bin", std::string(5000, 'x'));
        QCOMPARE(app.cell(0, columns::size), fileSizeText(10));
        app.tallwick->records.clear();
        app.tallwick->updateUI();
        app.append(path, "00000001", "00000002");
        QCOMPARE(app.cell(0, columns::size), fileSizeText(5000));
    }
};

int main(int argc, char** argv) {
    return runWindowTest<FileTableTest>(argc, argv);
}

#include "file_table_test.moc"
