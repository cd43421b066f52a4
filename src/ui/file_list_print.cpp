/*
 * Prints the file table as pages of ruled rows, with a heading on each page and the list's counts
 * after the last row. layOut measures in a fixed order: it reads the rows, chooses orientation and
 * column widths, counts each row's lines, then cuts the rows into pages. paintPage and pageText
 * give one page as paint and as plain text from that result, so both need layOut first. Row
 * heights agree with what is painted because counting and painting both break text through
 * cellLines. Positions are in device pixels, converted from points by the device's resolution.
 */
#include "ui/file_list_print.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "ui/file_columns.h"
#include "ui/file_table_model.h"

namespace {

constexpr qreal kMarginMm = 12;
// The names keep at least this share of the body's width beside the checksums.
constexpr qreal kNameShare = 0.22;
// Checksums break after a multiple of this many digits.
constexpr int kDigitGroup = 8;

// A point is 1/72 inch: 2.5 points at 600 dpi are about 20.8 pixels.
qreal pointsToPixels(qreal points, qreal dpi) {
    return points * dpi / 72.0;
}

QFont fontOfSize(const QFont& base, qreal points, bool bold = false) {
    QFont font = base;
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

}  // namespace

// The model is held by reference and must outlive this object; its rows are read only in layOut.
// The order of `columns` is the order on paper, from left to right.
FileListPrint::FileListPrint(const FileTableModel& model, std::vector<int> columns, QString title,
                             QDateTime printed)
    : model_(model),
      columns_(std::move(columns)),
      title_(std::move(title)),
      printed_(std::move(printed)),
      counts_(model.counts()) {}

// Takes a position in columns_, not a columns::Column value; row.cells and widths_ are indexed by
// the same position.
bool FileListPrint::isDigits(int column) const {
    return columns_[static_cast<std::size_t>(column)] == columns::expected ||
           columns_[static_cast<std::size_t>(column)] == columns::result;
}

void FileListPrint::layOut(const QPaintDevice& device, const QPageSize& paper, bool landscape) {
    // Kept as a pointer because cellLines and paintHeader measure with it again while painting, so
    // the device must live until the last page is painted.
    device_ = &device;
    dpi_ = device.logicalDpiY();
    const QFont base;
    text_ = fontOfSize(base, 8);
    bold_ = fontOfSize(base, 8, true);
    heading_ = fontOfSize(base, 11, true);
    small_ = fontOfSize(base, 7);
    digits_ = fontOfSize(QFont(QStringLiteral("monospace")), 7);
    digits_.setStyleHint(QFont::Monospace);
    pad_ = pointsToPixels(2.5, dpi_);
    // One line height serves every cell, so the taller of the two fonts decides it and neither
    // overlaps its next line.
    lineHeight_ = std::max(QFontMetricsF(text_, &device).lineSpacing(),
                           QFontMetricsF(digits_, &device).lineSpacing());
    readRows();
    chooseLayout(paper, landscape);
    for (Row& row : rows_) {
        // Counting lines needs the final widths_ and digitsPerLine_, so it comes after
        // chooseLayout and before paginate, which turns the counts into heights.
        row.lines = linesOf(row);
    }
    paginate();
}

void FileListPrint::readRows() {
    rows_.clear();
    rows_.reserve(model_.recordCount());
    longestDigits_ = 0;
    for (std::size_t record = 0; record < model_.recordCount(); ++record) {
        Row row;
        for (int column : columns_) {
            const int role = column == columns::status ? Qt::AccessibleTextRole : Qt::DisplayRole;
            row.cells.append(model_.recordData(record, column, role).toString());
            // Found while reading because chooseLayout starts from the longest checksum of either
            // column.
            if (column == columns::expected || column == columns::result) {
                longestDigits_ =
                    std::max(longestDigits_, static_cast<int>(row.cells.back().size()));
            }
        }
        const RecordState state = model_.recordState(record);
        row.stands = state == RecordState::failed || state == RecordState::error;
        rows_.push_back(std::move(row));
    }
}

// Fills widths_ for lines of `digitsPerLine` digits and tells whether the file names keep their
// share. With a width of 1000 and 700 taken by the fixed columns, 300 are left; a long folder
// takes 100 of them, and the remaining 200 are below the 220 required, so the answer is false.
// widths_ is overwritten either way, so the last call decides what is printed.
bool FileListPrint::fitColumns(qreal width, int digitsPerLine) {
    const QFontMetricsF text(text_, device_);
    const QFontMetricsF bold(bold_, device_);
    const QFontMetricsF digits(digits_, device_);
    widths_.assign(columns_.size(), 0);
    qreal fixed = 0;
    for (std::size_t index = 0; index < columns_.size(); ++index) {
        const int column = columns_[index];
        const QString title = model_.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        qreal widest = bold.horizontalAdvance(title);
        if (isDigits(static_cast<int>(index))) {
            // The digits' font is monospaced, so a row of zeros is as wide as any checksum line of
            // that length.
            widest = std::max(widest,
                              digits.horizontalAdvance(QString(digitsPerLine, QLatin1Char('0'))));
        } else if (column != columns::file && column != columns::folder) {
            for (const Row& row : rows_) {
                // Rows that stand out are measured in bold because paintRow sets their status in
                // bold.
                widest = std::max(widest,
                                  (row.stands ? bold : text)
                                      .horizontalAdvance(row.cells[static_cast<qsizetype>(index)]));
            }
        } else {
            continue;  // the names share what is left
        }
        widths_[index] = std::ceil(widest + 2 * pad_ + 1);
        fixed += widths_[index];
    }
    const qreal names = width - fixed;
    const auto folder = std::find(columns_.begin(), columns_.end(), int{columns::folder});
    const auto file = std::find(columns_.begin(), columns_.end(), int{columns::file});
    qreal folderWidth = 0;
    if (folder != columns_.end()) {
        qreal widest = bold.horizontalAdvance(
            model_.headerData(columns::folder, Qt::Horizontal, Qt::DisplayRole).toString());
        const auto index = static_cast<qsizetype>(folder - columns_.begin());
        for (const Row& row : rows_) {
            widest = std::max(widest, text.horizontalAdvance(row.cells[index]));
        }
        // The folder gets its widest value's width but at most a third of what the names share;
        // longer folders wrap in cellLines.
        folderWidth = std::min(std::ceil(widest + 2 * pad_ + 1), names / 3);
        widths_[static_cast<std::size_t>(index)] = folderWidth;
    }
    if (file != columns_.end()) {
        widths_[static_cast<std::size_t>(file - columns_.begin())] = names - folderWidth;
    }
    return names - folderWidth >= kNameShare * width;
}

// Portrait if the checksums fit unbroken; else landscape, with the longest lines of digits
// that leave the names their share, balanced so that a checksum's lines are alike.
void FileListPrint::chooseLayout(const QPageSize& paper, bool landscape) {
    const QMarginsF margins(kMarginMm, kMarginMm, kMarginMm, kMarginMm);
    // Never below one group, so that `most` below starts at 8 or more and can be divided by, even
    // when no record has a checksum.
    const int longest = std::max(longestDigits_, kDigitGroup);
    for (auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        // A printer already set to landscape is not turned back to portrait.
        if (landscape && orientation == QPageLayout::Portrait) {
            continue;
        }
        layout_ = QPageLayout(paper, orientation, margins, QPageLayout::Millimeter);
        const QRectF paintable = layout_.paintRectPixels(static_cast<int>(dpi_));
        if (fitColumns(paintable.width(), longest)) {
            digitsPerLine_ = longest;
            break;
        }
        // 0 marks that unbroken checksums did not fit. If no orientation takes them, the loop ends
        // with layout_ in landscape, which the breaking below then works with.
        digitsPerLine_ = 0;
    }
    const qreal width = layout_.paintRectPixels(static_cast<int>(dpi_)).width();
    if (digitsPerLine_ == 0) {
        // Tries ever shorter lines, 8 digits fewer each time. At 8 the search stops whether or not
        // the names have their share, since a group is not split.
        int most = (longest / kDigitGroup) * kDigitGroup;
        while (most > kDigitGroup && !fitColumns(width, most)) {
            most -= kDigitGroup;
        }
        // Evens out the lines: if 128 digits fit 96 to a line, they need 2 lines, and 64 on each
        // replaces 96 and 32. The result is rounded up to whole groups: 40 digits at 32 a line
        // need 2 lines of 20, which becomes 24 and 16. It cannot exceed `most`, itself a multiple
        // of 8.
        const int lines = (longest + most - 1) / most;
        const int even = (longest + lines - 1) / lines;
        digitsPerLine_ = ((even + kDigitGroup - 1) / kDigitGroup) * kDigitGroup;
        // The search left widths_ measured for `most` digits; the balanced count may be smaller,
        // and the names gain the difference.
        fitColumns(width, digitsPerLine_);
    }
    const QRectF paintable = layout_.paintRectPixels(static_cast<int>(dpi_));
    // Must match what paintHeader draws: the heading, 6 points with the rule in their middle, then
    // the column titles with their padding.
    const qreal header = QFontMetricsF(heading_, device_).lineSpacing() + pointsToPixels(6, dpi_) +
                         lineHeight_ + 2 * pad_;
    const qreal footer = QFontMetricsF(small_, device_).lineSpacing() + pointsToPixels(4, dpi_);
    body_ = QRectF(paintable.left(), paintable.top() + header, paintable.width(),
                   paintable.height() - header - footer);
}

QStringList FileListPrint::cellLines(int index, const QString& text) const {
    QStringList lines;
    if (isDigits(index)) {
        // digitsPerLine_ is the step and must be above 0, which chooseLayout sees to. With 24 to a
        // line, 40 digits give lines of 24 and 16.
        for (qsizetype at = 0; at < text.size(); at += digitsPerLine_) {
            lines.append(text.mid(at, digitsPerLine_));
        }
        return lines.isEmpty() ? QStringList{QString()} : lines;
    }
    const int column = columns_[static_cast<std::size_t>(index)];
    if (column != columns::file && column != columns::folder) {
        return {text};
    }
    QTextLayout layout(text, text_, const_cast<QPaintDevice*>(device_));
    QTextOption option;
    // File names often have no spaces, so a line may break inside a word rather than run out of
    // its column.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The same width and font that paintRow draws with; a difference would make lines that fit
        // here too wide on paper.
        line.setLineWidth(widths_[static_cast<std::size_t>(index)] - 2 * pad_);
        lines.append(text.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return lines.isEmpty() ? QStringList{QString()} : lines;
}

int FileListPrint::linesOf(const Row& row) const {
    int lines = 1;
    for (int index = 0; index < static_cast<int>(columns_.size()); ++index) {
        lines = std::max(lines, static_cast<int>(cellLines(index, row.cells[index]).size()));
    }
    return lines;
}

qreal FileListPrint::rowHeight(const Row& row) const {
    // The two insets are the space above the first line, which paintRow adds, and the space below
    // the last. row.lines must have been set by layOut.
    return row.lines * lineHeight_ + 2 * pointsToPixels(1.5, dpi_);
}

void FileListPrint::paginate() {
    pages_.clear();
    Page page;
    qreal top = body_.top();
    for (std::size_t at = 0; at < rows_.size(); ++at) {
        const qreal height = rowHeight(rows_[at]);
        // A page is closed only if it holds a row, so a row taller than the body does not leave an
        // empty page before it.
        if (top + height > body_.bottom() && page.end > page.first) {
            pages_.push_back(page);
            page = Page{at, at, false};
            top = body_.top();
        }
        page.end = at + 1;
        top += height;
    }
    const qreal counts = 2 * lineHeight_;
    // The counts are kept whole: without two free lines below the last row they go to a page of
    // their own, whose row range is empty.
    if (top + counts > body_.bottom() && page.end > page.first) {
        pages_.push_back(page);
        page = Page{rows_.size(), rows_.size(), false};
    }
    page.counts = true;
    // The last page is added outside the loop, so an empty list still prints one page with its
    // counts.
    pages_.push_back(page);
}

QString FileListPrint::dateText() const {
    return QObject::tr("Printed %1").arg(QLocale().toString(printed_, QLocale::LongFormat));
}

QString FileListPrint::pageNumberText(int page) const {
    // Pages are counted from 0 in the code and from 1 on paper.
    return QObject::tr("Page %1 of %2").arg(page + 1).arg(pageCount());
}

QString FileListPrint::countsText() const {
    return QObject::tr("Files: %1   Computed: %2   Verified: %3   Failed: %4   Errors: %5")
        .arg(counts_.files)
        .arg(counts_.computed)
        .arg(counts_.verified)
        .arg(counts_.failed)
        .arg(counts_.errors);
}

void FileListPrint::paintHeader(QPainter& painter, int page) const {
    const QRectF paintable = layout_.paintRectPixels(static_cast<int>(dpi_));
    const qreal headingHeight = QFontMetricsF(heading_, device_).lineSpacing();
    painter.setPen(Qt::black);
    painter.setFont(heading_);
    // The title is held to 60% of the width because the date is drawn right-aligned on the same
    // line.
    painter.drawText(
        QRectF(paintable.left(), paintable.top(), paintable.width() * 0.6, headingHeight),
        Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(heading_, device_)
            .elidedText(title_, Qt::ElideMiddle, paintable.width() * 0.6));
    painter.setFont(small_);
    painter.drawText(QRectF(paintable.left(), paintable.top(), paintable.width(), headingHeight),
                     Qt::AlignRight | Qt::AlignVCenter, dateText());
    const qreal rule = paintable.top() + headingHeight + pointsToPixels(3, dpi_);
    painter.setPen(QPen(Qt::black, pointsToPixels(0.8, dpi_)));
    painter.drawLine(QPointF(paintable.left(), rule), QPointF(paintable.right(), rule));
    // The column titles, above the body.
    painter.setFont(bold_);
    qreal left = body_.left();
    // Counted back from the body's top, which puts the titles 6 points below the heading and 3
    // below the rule.
    const qreal titleTop = body_.top() - lineHeight_ - 2 * pad_;
    for (std::size_t index = 0; index < columns_.size(); ++index) {
        painter.drawText(
            QRectF(left + pad_, titleTop, widths_[index] - 2 * pad_, lineHeight_ + 2 * pad_),
            Qt::AlignLeft | Qt::AlignVCenter,
            model_.headerData(columns_[index], Qt::Horizontal, Qt::DisplayRole).toString());
        left += widths_[index];
    }
    painter.setPen(QPen(Qt::black, pointsToPixels(0.5, dpi_)));
    painter.drawLine(QPointF(body_.left(), body_.top()), QPointF(body_.right(), body_.top()));
    // The page's number, below the body.
    painter.setFont(small_);
    painter.drawText(QRectF(paintable.left(), body_.bottom(), paintable.width(),
                            paintable.bottom() - body_.bottom()),
                     Qt::AlignHCenter | Qt::AlignBottom, pageNumberText(page));
}

void FileListPrint::paintRow(QPainter& painter, const Row& row, qreal top) const {
    const qreal inset = pointsToPixels(1.5, dpi_);
    qreal left = body_.left();
    // Set for each row because the row before left the painter with the grey pen of its rule.
    painter.setPen(Qt::black);
    for (int index = 0; index < static_cast<int>(columns_.size()); ++index) {
        const int column = columns_[static_cast<std::size_t>(index)];
        painter.setFont(isDigits(index)                             ? digits_
                        : (column == columns::status && row.stands) ? bold_
                                                                    : text_);
        const Qt::Alignment align =
            (column == columns::size ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
        qreal y = top + inset;
        // Broken again rather than stored; with widths_ and digitsPerLine_ unchanged since layOut,
        // this gives no more lines than row.lines allows for.
        for (const QString& line : cellLines(index, row.cells[index])) {
            painter.drawText(
                QRectF(left + pad_, y, widths_[static_cast<std::size_t>(index)] - 2 * pad_,
                       lineHeight_),
                align | Qt::TextSingleLine, line);
            y += lineHeight_;
        }
        left += widths_[static_cast<std::size_t>(index)];
    }
    // The same height by which paintPage moves on, so the rule lies where the next row begins.
    const qreal bottom = top + rowHeight(row);
    painter.setPen(QPen(QColor(0xb0, 0xb4, 0xba), pointsToPixels(0.3, dpi_)));
    painter.drawLine(QPointF(body_.left(), bottom), QPointF(body_.right(), bottom));
}

void FileListPrint::paintPage(QPainter& painter, int page) const {
    const Page& shown = pages_[static_cast<std::size_t>(page)];
    paintHeader(painter, page);
    qreal top = body_.top();
    for (std::size_t at = shown.first; at < shown.end; ++at) {
        paintRow(painter, rows_[at], top);
        top += rowHeight(rows_[at]);
    }
    if (shown.counts) {
        // The last row's grey pen is still set here. The text ends 1.6 lines below the rows,
        // within the two lines that paginate kept free.
        painter.setPen(Qt::black);
        painter.setFont(bold_);
        painter.drawText(QRectF(body_.left(), top + lineHeight_ * 0.6, body_.width(), lineHeight_),
                         Qt::AlignLeft | Qt::AlignVCenter, countsText());
    }
}

// Follows the pagination of paintPage, but cells are separated by tabs and stay unbroken, so a
// checksum that spans lines on paper is whole here.
QString FileListPrint::pageText(int page) const {
    const Page& shown = pages_[static_cast<std::size_t>(page)];
    QStringList lines{title_, dateText()};
    QStringList titles;
    for (int column : columns_) {
        titles.append(model_.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    }
    lines.append(titles.join(QLatin1Char('\t')));
    for (std::size_t at = shown.first; at < shown.end; ++at) {
        lines.append(rows_[at].cells.join(QLatin1Char('\t')));
    }
    if (shown.counts) {
        lines.append(countsText());
    }
    lines.append(pageNumberText(page));
    return lines.join(QLatin1Char('\n'));
}

bool FileListPrint::print(QPrinter& printer) {
    printer.setFullPage(true);
    layOut(printer, printer.pageLayout().pageSize(),
           printer.pageLayout().orientation() == QPageLayout::Landscape);
    // The orientation is known only once the rows are laid out, and it has to be set before the
    // painter begins the first page.
    printer.setPageLayout(layout_);
    QPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    for (int page = 0; page < pageCount(); ++page) {
        // begin() has already opened the first page, so a new one is asked for only from the
        // second on. A refusal ends the printing and is reported as failure.
        if (page > 0 && !printer.newPage()) {
            return false;
        }
        paintPage(painter, page);
    }
    return painter.end();
}
