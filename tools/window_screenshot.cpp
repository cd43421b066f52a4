// Pictures of the window for the README: a list of realistic length verified, a pass at work,
// the list filtered to its failures, the table's context menu open over a changed file's
// row, or Verify Against a Checksum's dialog with its verdict on one file, in the light or a
// dark palette, at the scale QT_SCALE_FACTOR sets. Runs offscreen.
//   tallwick_window_screenshot OUT.png [--dark] [--progress | --context-menu | --verify-dialog]
//                              [--filtered] [--computed] [--screen WxH] [--window NAME]
//       [--long-names [--columns] [--header-menu]] [--print-page N]
// --screen gives the offscreen screen's size in device pixels (the platform's own is 800x600);
// --window pictures the whole screen with one of the other windows open over the main window:
// about, license, shortcuts, folder-unopened, manual-unopened.
// --long-names: a 1600 x 1000 window over a SHA-512 list of long names, some alike in two
// folders; --columns shows the Folder, Size and Modified columns; --header-menu opens the
// header's menu; --print-page N writes page N (from 1) of the printout instead of the window.
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPrinter>
#include <QScreen>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "checksum/checksum.h"
#include "controller/tallwick.h"
#include "ui/about_window.h"
#include "ui/file_list_print.h"
#include "ui/header_menu.h"
#include "ui/main_window.h"
#include "ui/manual.h"
#include "ui/qt_main_thread.h"
#include "ui/verify_dialog.h"
#include "worker/file_reader.h"

namespace {

// The Fusion style's colours for a dark desktop.
QPalette darkPalette() {
    QPalette dark;
    const QColor window(0x2d, 0x2f, 0x33), base(0x1f, 0x21, 0x24), text(0xe8, 0xea, 0xed);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, QColor(0x28, 0x2a, 0x2e));
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::ToolTipBase, base);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::PlaceholderText, QColor(0x9a, 0xa0, 0xa6));
    dark.setColor(QPalette::Highlight, QColor(0x3d, 0x7e, 0xd6));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::Light, QColor(0x44, 0x47, 0x4c));
    dark.setColor(QPalette::Midlight, QColor(0x3a, 0x3d, 0x42));
    dark.setColor(QPalette::Mid, QColor(0x25, 0x27, 0x2a));
    dark.setColor(QPalette::Dark, QColor(0x18, 0x19, 0x1b));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x86, 0x8b));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x86, 0x8b));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x86, 0x8b));
    return dark;
}

// Serves the real files, but reads one of them slowly, so the picture can catch a pass at work.
class SlowSource : public FileSource {
public:
    explicit SlowSource(std::unique_ptr<FileSource> real) : real_(std::move(real)) {}
    Read next(const unsigned char*& piece, std::size_t& length) override {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        return real_->next(piece, length);
    }

private:
    std::unique_ptr<FileSource> real_;
};

class SlowOpener : public FileOpener {
public:
    explicit SlowOpener(std::string slow) : slow_(std::move(slow)) {}
    Opened open(const std::string& path) override {
        Opened opened = real_.open(path);
        if (path == slow_ && opened.source) {
            opened.source = std::make_unique<SlowSource>(std::move(opened.source));
        }
        return opened;
    }

private:
    std::string slow_;
    PosixFileOpener real_;
};

const char* const kNames[] = {
    "DSC_0412.jpg",      "DSC_0413.jpg",     "DSC_0414.jpg", "DSC_0415.jpg", "DSC_0418.jpg",
    "DSC_0421.jpg",      "DSC_0422.jpg",     "DSC_0430.jpg", "DSC_0431.jpg", "DSC_0437.jpg",
    "DSC_0440.jpg",      "DSC_0441.jpg",     "DSC_0452.jpg", "DSC_0455.jpg", "DSC_0460.jpg",
    "DSC_0461.jpg",      "DSC_0470.jpg",     "DSC_0472.jpg", "DSC_0479.jpg", "DSC_0483.jpg",
    "video/harbour.mp4", "video/market.mp4", "notes.txt",    "itinerary.pdf"};

// The file Verify Against a Checksum checks in its picture.
constexpr const char* kVerifiedName = "itinerary.pdf";

std::string write(const QString& folder, const std::string& name, std::size_t size, int seed) {
    const std::string path = folder.toStdString() + "/" + name;
    QDir().mkpath(QString::fromStdString(path.substr(0, path.rfind('/'))));
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 31 + static_cast<std::size_t>(seed) * 7) & 0xff);
    }
    std::ofstream(path, std::ios::binary) << bytes;
    return bytes;
}

// Selects the row of the file named `name`; returns its row.
int selectFile(TWMainWindow& window, const TWTallwick& tallwick, const std::string& name) {
    int row = 0;
    while (static_cast<std::size_t>(row) < tallwick.records.size() &&
           !tallwick.records[static_cast<std::size_t>(row)]->filepath().ends_with("/" + name)) {
        ++row;
    }
    TWTableView* table = window.tableView();
    const QModelIndex at = window.tableModel()->index(row, 1);
    table->selectionModel()->select(
        at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table->setCurrentIndex(at);
    return row;
}

// Selects the row of the file named `name` and opens the table's context menu over it.
QMenu* openContextMenuOver(TWMainWindow& window, const TWTallwick& tallwick,
                           const std::string& name) {
    TWTableView* table = window.tableView();
    const QRect place =
        table->visualRect(window.tableModel()->index(selectFile(window, tallwick, name), 1));
    table->onContextMenu(table->viewport()->mapToGlobal(place.center()));
    return table->findChild<QMenu*>(QStringLiteral("menu_table"));
}

// Opens Verify Against a Checksum on the row of `name` and checks it against its SHA-256 as
// a download page gives it, in a BSD line.
TWVerifyDialog* verifyInDialog(TWMainWindow& window, TWTallwick& tallwick, const std::string& name,
                               const std::string& bytes) {
    selectFile(window, tallwick, name);
    window.openVerifyDialog();
    TWVerifyDialog* dialog = window.verifyDialog();
    std::string sha256 = checksumOf(ChecksumAlgorithm::SHA256, bytes);
    for (char& c : sha256) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    dialog->findChild<QLineEdit*>(QStringLiteral("field_checksum"))
        ->setText(QString::fromStdString("SHA256 (" + name + ") = " + sha256));
    dialog->verify();
    QTest::qWait(800);
    return dialog;
}

// The window with its open menu or dialog painted where it stands: each is a window of its
// own. A dialog gets the thin frame a desktop would draw round it (offscreen draws none).
QPixmap windowWith(TWMainWindow& window, QWidget* over, bool framed) {
    QPixmap shot = window.grab();
    QPainter painter(&shot);
    const QPoint at = window.mapFromGlobal(over->pos());
    painter.drawPixmap(at, over->grab());
    if (framed) {
        painter.setPen(window.palette().color(QPalette::Dark));
        painter.drawRect(QRect(at, over->size()).adjusted(-1, -1, 0, 0));
    }
    return shot;
}

// The value after `option` among the arguments, or "".
QString optionValue(int argc, char** argv, const char* option) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == option) {
            return QString::fromLocal8Bit(argv[i + 1]);
        }
    }
    return QString();
}

// The offscreen platform with a screen of `size` ("1600x1000") device pixels, described in a
// configuration file in `folder`.
QByteArray platformWithScreen(const QString& size, const QString& folder) {
    const QStringList sides = size.split(QLatin1Char('x'));
    if (sides.size() != 2) {
        return "offscreen";
    }
    const QString config = folder + QStringLiteral("/screens.json");
    std::ofstream(config.toStdString())
        << R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": )" << sides[0].toInt()
        << R"(, "height": )" << sides[1].toInt()
        << R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    return "offscreen:configfile=" + config.toLocal8Bit();
}

// The whole screen as the user sees it: every shown window painted where it stands, the
// main window first, on the desktop's grey.
QPixmap wholeScreen(QWidget& main) {
    const QRect area = main.screen()->geometry();
    QPixmap shot(area.size() * main.devicePixelRatio());
    shot.setDevicePixelRatio(main.devicePixelRatio());
    shot.fill(QColor(0x5a, 0x60, 0x68));
    QPainter painter(&shot);
    const auto paint = [&](QWidget* window) {
        const QRect frame = window->frameGeometry();
        painter.fillRect(frame.translated(-area.topLeft()), QColor(0x30, 0x33, 0x38));
        painter.drawPixmap(window->geometry().topLeft() - area.topLeft(), window->grab());
    };
    // A window above the one it belongs to (a panel above its window), as a window manager
    // stacks them.
    const auto depth = [](const QWidget* window) {
        int steps = 0;
        for (; window->parentWidget() != nullptr; window = window->parentWidget()->window()) {
            ++steps;
        }
        return steps;
    };
    QList<QWidget*> others;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != &main && window->isVisible() && qobject_cast<QMenu*>(window) == nullptr) {
            others.append(window);
        }
    }
    std::stable_sort(others.begin(), others.end(),
                     [&](QWidget* a, QWidget* b) { return depth(a) < depth(b); });
    paint(&main);
    for (QWidget* window : others) {
        paint(window);
    }
    return shot;
}

// Opens the window `name` over the main window; false for a name that is none of them.
bool openWindow(const QString& name, TWMainWindow& window, TWAboutWindow& about) {
    if (name == QLatin1String("about") || name == QLatin1String("license")) {
        about.showAbout();
        if (name == QLatin1String("license")) {
            about.showLicense();
        }
    } else if (name == QLatin1String("shortcuts")) {
        window.findChild<QAction*>(QStringLiteral("action_keyboardShortcuts"))->trigger();
    } else if (name == QLatin1String("folder-unopened")) {
        // No file manager is registered offscreen.
        TWTableView* table = window.tableView();
        table->selectRow(3);
        table->findChild<QMenu*>(QStringLiteral("menu_table"))
            ->findChild<QAction*>(QStringLiteral("action_openFolder"))
            ->trigger();
    } else if (name == QLatin1String("manual-unopened")) {
        openManual(&window, QApplication::applicationDirPath());
    } else {
        return false;
    }
    return true;
}

// Long names, alike at both ends, each in two folders of the same names; a SHA-512 list
// of them beside the folders, two of the files changed since. Returns the list's path.
std::string writeLongNames(const QString& folder) {
    std::string list;
    for (int i = 0; i < 15; ++i) {
        for (const char* part : {"2025", "2026"}) {
            const std::string name = std::string(part) + "/Очень длинное имя файла, номер " +
                                     std::to_string(i + 1) + ", чтобы проверить столбец.txt";
            const std::string bytes = write(folder, name, 2000 + 7919 * i, i);
            std::string listed = checksumOf(ChecksumAlgorithm::SHA512, bytes);
            if ((i == 4 || i == 11) && part[3] == '6') {
                listed[100] = listed[100] == '0' ? '1' : '0';
            }
            list += listed + "  " + name + "\n";
        }
    }
    const std::string path = folder.toStdString() + "/archive.sha512";
    std::ofstream(path) << list;
    return path;
}

// Page `page` of the printout, at 110 dots per inch, on white.
bool savePrintPage(TWMainWindow& window, int page, const QString& out) {
    QImage sheet(1, 1, QImage::Format_RGB32);
    const int dotsPerMetre = qRound(110 / 0.0254);
    sheet.setDotsPerMeterX(dotsPerMetre);
    sheet.setDotsPerMeterY(dotsPerMetre);
    const std::unique_ptr<FileListPrint> print = window.fileListPrint();
    print->layOut(sheet, QPageSize(QPageSize::A4));
    if (page < 1 || page > print->pageCount()) {
        std::fprintf(stderr, "the printout has %d pages\n", print->pageCount());
        return false;
    }
    const QRect paper = print->pageLayout().fullRectPixels(110);
    QImage image(paper.size(), QImage::Format_RGB32);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    print->paintPage(painter, page - 1);
    painter.end();
    std::fprintf(
        stderr, "page %d of %d, %s\n", page, print->pageCount(),
        print->pageLayout().orientation() == QPageLayout::Landscape ? "landscape" : "portrait");
    return image.save(out);
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir platformFolder;
    qputenv("QT_QPA_PLATFORM",
            platformWithScreen(optionValue(argc, argv, "--screen"), platformFolder.path()));
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr,
                     "usage: tallwick_window_screenshot OUT.png [--dark] "
                     "[--progress | --context-menu | --verify-dialog] [--filtered] "
                     "[--computed] [--screen WxH] "
                     "[--window about|license|shortcuts|folder-unopened|manual-unopened] "
                     "[--long-names [--columns] [--header-menu]] [--print-page N]\n");
        return 2;
    }
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    if (arguments.contains(QStringLiteral("--dark"))) {
        QApplication::setPalette(darkPalette());
    }
    QApplication::setOrganizationName(QStringLiteral("Tallwick"));
    QApplication::setApplicationName(QStringLiteral("Tallwick"));
    const bool progress = arguments.contains(QStringLiteral("--progress"));
    const bool contextMenu = arguments.contains(QStringLiteral("--context-menu"));

    QTemporaryDir files;
    const QString folder = files.path() + QStringLiteral("/holiday");
    std::string list;
    int seed = 0;
    std::string verifiedBytes;  // the file the dialog's picture verifies
    for (const char* name : kNames) {
        const std::string bytes = write(folder, name, 40000 + 3000 * seed, seed);
        if (std::string(name) == kVerifiedName) {
            verifiedBytes = bytes;
        }
        std::string listed = checksumOf(ChecksumAlgorithm::CRC32, bytes);
        if (seed == 9 || seed == 17) {
            listed[7] = listed[7] == '0' ? '1' : '0';  // a changed file
        }
        list += std::string(name) + " " + listed + "\n";
        ++seed;
    }
    list += "DSC_0490.jpg 1A2B3C4D\n";  // gone since the list was made
    std::ofstream(folder.toStdString() + "/holiday.sfv") << list;
    const std::string big = folder.toStdString() + "/video/ferry.mp4";
    if (progress) {
        write(folder, "video/ferry.mp4", 24 << 20, 3);
    }

    QtMainThread mainThread;
    TWMainWindow window;
    TWTallwick tallwick(window.outlets(), mainThread);
    window.connectController(&tallwick);
    tallwick.applicationWillFinishLaunching();
    SlowOpener slow(big);
    tallwick.setFileOpener(&slow);
    const bool longNames = arguments.contains(QStringLiteral("--long-names"));
    if (longNames) {
        window.resize(1600, 1000);
        if (arguments.contains(QStringLiteral("--columns"))) {
            for (int column : {columns::folder, columns::size, columns::modified}) {
                window.headerMenu()->entry(column)->setChecked(true);
            }
        }
        tallwick.openFile(writeLongNames(files.path() + QStringLiteral("/Документы")));
    } else {
        tallwick.openFile(folder.toStdString() + "/holiday.sfv");
    }
    QTest::qWait(1500);
    tallwick.didClickTableColumn("filepath");  // sorted by name: the header shows it
    if (progress) {
        tallwick.openFile(big);
        QTest::qWait(2600);
    }
    if (arguments.contains(QStringLiteral("--computed"))) {
        // Files that no list names: checksummed, with nothing to compare them with.
        for (const char* name : {"new/DSC_0501.jpg", "new/DSC_0502.jpg"}) {
            write(folder, name, 52000, seed++);
            tallwick.openFile(folder.toStdString() + "/" + name);
        }
        QTest::qWait(1000);
        tallwick.didClickTableColumn("filepath");
        tallwick.didClickTableColumn("filepath");  // descending: the new files on top
    }
    if (arguments.contains(QStringLiteral("--filtered"))) {
        window.findChild<QToolButton*>(QStringLiteral("button_filterFailed"))->click();
    }
    window.refreshDisplay();
    QTest::qWait(100);
    const qsizetype printPage = arguments.indexOf(QStringLiteral("--print-page"));
    if (printPage > 0 && printPage + 1 < arguments.size()) {
        const bool printed =
            savePrintPage(window, arguments.at(printPage + 1).toInt(), arguments.at(1));
        tallwick.setFileOpener(nullptr);
        tallwick.applicationWillTerminate();
        return printed ? 0 : 1;
    }
    QWidget* over = nullptr;
    if (arguments.contains(QStringLiteral("--header-menu"))) {
        QHeaderView* header = window.tableView()->horizontalHeader();
        const int folderAt = header->sectionViewportPosition(columns::folder);
        window.headerMenu()->popup(
            header->mapToGlobal(QPoint(folderAt + 30, header->height() / 2)));
        over = window.headerMenu()->menu();
        QTest::qWait(300);
    } else if (contextMenu) {
        over = openContextMenuOver(window, tallwick, "DSC_0437.jpg");
        QTest::qWait(300);
    } else if (arguments.contains(QStringLiteral("--verify-dialog"))) {
        over = verifyInDialog(window, tallwick, kVerifiedName, verifiedBytes);
    }
    const QString other = optionValue(argc, argv, "--window");
    TWAboutWindow about;
    if (!other.isEmpty()) {
        if (!openWindow(other, window, about)) {
            std::fprintf(stderr, "tallwick_window_screenshot: no window %s\n", qPrintable(other));
            return 2;
        }
        QTest::qWait(300);
    }
    const bool menuOver = contextMenu || arguments.contains(QStringLiteral("--header-menu"));
    const bool saved = (!other.isEmpty()  ? wholeScreen(window)
                        : over != nullptr ? windowWith(window, over, !menuOver)
                                          : window.grab())
                           .save(arguments.at(1));
    if (progress) {
        tallwick.stopClicked();
        QTest::qWait(200);
    }
    tallwick.setFileOpener(nullptr);
    tallwick.applicationWillTerminate();
    return saved ? 0 : 1;
}
