#pragma once

#include <QDateTime>
#include <QFont>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

#include "controller/counts.h"

class FileTableModel;
class QPainter;
class QPaintDevice;
class QPrinter;

// The file list as it is printed: every record (those the filter hides too), in the list's
// order, in the columns the window shows, in their order, with whole values: names wrap, and
// checksums break into lines of a fixed number of digits when the page is too narrow for
// them. No row is split between pages. Pages are portrait, or landscape when the checksum
// columns need it. Each page has a header (the list's name or "Tallwick", and the date), the
// column titles and its number of the whole; the last ends with the counts.
class FileListPrint {
public:
    // `columns`: the model's columns to print, in their order. `title`: the list's name.
    FileListPrint(const FileTableModel& model, std::vector<int> columns, QString title,
                  QDateTime printed);

    // Lays the printout out on `paper` for `device` (whose resolution and fonts it takes):
    // portrait if the checksums fit across it unbroken beside a name column of fair width,
    // else landscape; landscape whatever they need if `landscape`.
    void layOut(const QPaintDevice& device, const QPageSize& paper, bool landscape = false);
    QPageLayout pageLayout() const { return layout_; }
    int pageCount() const { return static_cast<int>(pages_.size()); }
    // Paints page `page` with `painter`, on the device the printout was laid out for, the
    // paper's corner at (0, 0).
    void paintPage(QPainter& painter, int page) const;
    // The text page `page` shows, line by line (cells separated by tabs).
    QString pageText(int page) const;
    // Lays the printout out for the printer's paper, turns the printer to the orientation
    // chosen (landscape stays landscape: the user chose it) and prints every page; false if
    // the printer could not begin.
    bool print(QPrinter& printer);

private:
    struct Row {
        QStringList cells;
        int lines = 1;        // of its tallest cell
        bool stands = false;  // failed or an error: its status is printed in bold
    };
    struct Page {
        std::size_t first = 0;  // rows [first, end)
        std::size_t end = 0;
        bool counts = false;  // ends with the counts
    };
    bool isDigits(int column) const;
    void readRows();
    // The widths of the columns for a body `width` wide, with the checksums broken into
    // lines of at most `digitsPerLine` digits; false if the names are left less than their
    // fair share.
    bool fitColumns(qreal width, int digitsPerLine);
    void chooseLayout(const QPageSize& paper, bool landscape);
    int linesOf(const Row& row) const;
    QStringList cellLines(int index, const QString& text) const;
    void paginate();
    qreal rowHeight(const Row& row) const;
    void paintHeader(QPainter& painter, int page) const;
    void paintRow(QPainter& painter, const Row& row, qreal top) const;
    QString countsText() const;
    QString pageNumberText(int page) const;
    QString dateText() const;

    const FileTableModel& model_;
    std::vector<int> columns_;
    QString title_;
    QDateTime printed_;
    Counts counts_;
    std::vector<Row> rows_;
    std::vector<Page> pages_;
    QPageLayout layout_;
    const QPaintDevice* device_ = nullptr;
    QFont text_, digits_, bold_, heading_, small_;
    qreal dpi_ = 72;
    qreal pad_ = 0;              // around a cell's text, across
    qreal lineHeight_ = 0;       // of a line of a cell
    int digitsPerLine_ = 0;      // in the checksum columns
    int longestDigits_ = 0;      // the longest value of the checksum columns, in characters
    std::vector<qreal> widths_;  // of the columns printed
    QRectF body_;                // the rows' room on a page
};
