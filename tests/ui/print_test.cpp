// The printed file list, laid out and painted offscreen: each page's painted text taken from
// a paint device that records it, and the real printer's PDF.
#include <QFile>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "checksum/checksum.h"
#include "ui/file_list_print.h"
#include "window_test_main.h"

namespace {

// A page's paint engine that keeps the text painted on it, in the order it is painted.
class TextRecorder : public QPaintEngine {
public:
    TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    // Lines and shapes leave no text.
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawLines(const QLineF*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawPath(const QPainterPath&) override {}
    void drawTextItem(const QPointF& at, const QTextItem& item) override {
        text += item.text();
        lowest = std::max(lowest, at.y());
    }
    Type type() const override { return QPaintEngine::User; }
    QString text;
    qreal lowest = 0;  // the lowest baseline
};

// A sheet at 300 dots per inch whose engine records the text.
class RecordedSheet : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine_; }
    QString text() const { return engine_.text; }
    qreal lowest() const { return engine_.lowest; }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
            case PdmHeight:
                return 3508;  // A4 at 300 dpi, either way
            case PdmWidthMM:
            case PdmHeightMM:
                return 297;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 300;
            case PdmDepth:
                return 32;
            case PdmNumColors:
                return 1 << 24;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return static_cast<int>(devicePixelRatioFScale());
            default:
                return 0;
        }
    }

private:
    mutable TextRecorder engine_;
};

// The text painted on each page of `print`, laid out on A4 at the sheet's resolution; every
// line of it within the paper's margins.
QStringList paintedPages(FileListPrint& print, bool landscape = false) {
    RecordedSheet layout;
    print.layOut(layout, QPageSize(QPageSize::A4), landscape);
    QStringList pages;
    for (int page = 0; page < print.pageCount(); ++page) {
        RecordedSheet sheet;
        QPainter painter(&sheet);
        print.paintPage(painter, page);
        painter.end();
        pages.append(sheet.text());
        const QPageLayout paper = print.pageLayout();
        const qreal bottom = paper.fullRectPixels(300).height() - paper.marginsPixels(300).bottom();
        if (sheet.lowest() > bottom) {
            qWarning("page %d runs %g pixels into the margin", page + 1, sheet.lowest() - bottom);
            return {};
        }
    }
    return pages;
}

std::string nameOf(int row) {
    return QStringLiteral("file-%1.bin").arg(row, 3, 10, QLatin1Char('0')).toStdString();
}

}  // namespace

class PrintTest : public QObject {
    Q_OBJECT

    QTemporaryDir files_;

private slots:
    // A list of 328 rows: no row is split between pages (each row's name and both its
    // checksums are painted, whole, on one page and on no other), the pages turn to landscape
    // for checksums too long for portrait, there are few pages for the rows, each page
    // has the header and its number, and the last page the counts.
    void rowsStayWholeOnTheirPage_data() {
        QTest::addColumn<int>("algorithm");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("mostPages");
        QTest::addColumn<bool>("askLandscape");  // the user turned the paper
        QTest::newRow("SHA-512") << int(ChecksumAlgorithm::SHA512) << 328 << true << 16 << false;
        QTest::newRow("SHA-256") << int(ChecksumAlgorithm::SHA256) << 328 << true << 12 << false;
        QTest::newRow("CRC-32") << int(ChecksumAlgorithm::CRC32) << 328 << false << 7 << false;
        QTest::newRow("CRC-32, landscape asked")
            << int(ChecksumAlgorithm::CRC32) << 328 << true << 10 << true;
        QTest::newRow("one row") << int(ChecksumAlgorithm::MD5) << 1 << false << 1 << false;
    }
    void rowsStayWholeOnTheirPage() {
        QFETCH(int, algorithm);
        QFETCH(int, rows);
        QFETCH(bool, landscape);
        QFETCH(int, mostPages);
        QFETCH(bool, askLandscape);
        RunningWindow app;
        std::vector<std::string> checksums;
        for (int row = 0; row < rows; ++row) {
            checksums.push_back(checksumOf(static_cast<ChecksumAlgorithm>(algorithm), nameOf(row)));
            std::string listed = checksums.back();
            if (row % 41 == 7) {
                listed[0] = listed[0] == '0' ? '1' : '0';  // a few failed
            }
            app.tallwick->appendRecord(
                TWFileEntry::make(row % 41 == 7 ? images::mismatch() : images::ok(),
                                  "/printed/" + nameOf(row), listed, checksums.back()));
        }
        app.tallwick->updateUI();
        const std::unique_ptr<FileListPrint> print = app.window.fileListPrint();
        const QStringList pages = paintedPages(*print, askLandscape);
        QCOMPARE(print->pageLayout().orientation() == QPageLayout::Landscape, landscape);
        QVERIFY(!pages.isEmpty());
        QVERIFY2(pages.size() <= mostPages, qPrintable(QString::number(pages.size())));
        for (int row = 0; row < rows; ++row) {
            const QString name = QString::fromStdString(nameOf(row));
            const QString checksum = QString::fromStdString(checksums[row]);
            int found = 0;
            for (const QString& page : pages) {
                if (page.contains(name)) {
                    ++found;
                    QVERIFY2(page.contains(checksum), qPrintable(name));
                }
            }
            QVERIFY2(found == 1, qPrintable(name + " on " + QString::number(found) + " pages"));
        }
        const QString counts = QStringLiteral("Files: %1").arg(rows);
        for (int page = 0; page < pages.size(); ++page) {
            QVERIFY(pages[page].startsWith(QStringLiteral("Tallwick")));
            QVERIFY(pages[page].contains(
                QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages.size())));
            QCOMPARE(pages[page].contains(counts), page == pages.size() - 1);
        }
        // Every page but the last is full: the first holds as many rows as any.
        for (int page = 1; page + 1 < pages.size(); ++page) {
            QVERIFY(pages[page].count(QStringLiteral(".bin")) >=
                    pages[0].count(QStringLiteral(".bin")) - 1);
        }
    }

    // Print on a real printer (a PDF file): as many pages as the layout, landscape for
    // SHA-512, titled by the list read.
    void printerPrintsTheLaidOutPages() {
        RunningWindow app;
        std::string list;
        for (int row = 0; row < 60; ++row) {
            const std::string path = files_.path().toStdString() + "/" + nameOf(row);
            QFile file(QString::fromStdString(path));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(nameOf(row).c_str());
            file.close();
            list += checksumOf(ChecksumAlgorithm::SHA512, nameOf(row)) + "  " + nameOf(row) + "\n";
        }
        const QString listPath = files_.path() + QStringLiteral("/archive.sha512");
        QFile listFile(listPath);
        QVERIFY(listFile.open(QIODevice::WriteOnly));
        listFile.write(list.c_str());
        listFile.close();
        app.tallwick->openFile(listPath.toStdString());
        QTRY_COMPARE(app.window.tableModel()->recordCount(), std::size_t{60});
        const std::unique_ptr<FileListPrint> print = app.window.fileListPrint();
        const QStringList pages = paintedPages(*print);
        QVERIFY(pages[0].startsWith(QStringLiteral("archive.sha512")));

        const QString pdf = files_.path() + QStringLiteral("/list.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        app.window.printNextWith(&printer);
        app.window.printDocument();
        QFile written(pdf);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") +
                     bytes.count("/Type /Page "),
                 pages.size());
        QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
    }
};

int main(int argc, char** argv) {
    return runWindowTest<PrintTest>(argc, argv);
}

#include "print_test.moc"
