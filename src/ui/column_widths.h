#pragma once

#include <QFont>
#include <QObject>
#include <QVariant>
#include <array>
#include <cstddef>
#include <memory>

#include "ui/file_columns.h"

class FileTableModel;
class QHeaderView;
class QTableView;
class TextAdvances;

// The widths of the file table's columns. The name column is as wide as its widest name while
// the window has room; the checksum columns take what is left up to their widest value, and
// elide in the middle below that (first and last digits around "…"), down to a least width
// that still shows a good part of both ends. Folder, size, algorithm and time are as wide as
// their values. A column the user resized keeps the user's width, which the settings keep for
// the next start. The widths are of the whole list: rows the filter hides count too, so the
// columns stand still as the filter changes.
//
// Names are measured without laying their text out: by the sum of their characters'
// advances, each character's looked up once in a table (kerning aside, which only narrows a
// text), so that 100,000 rows are measured in milliseconds.
class ColumnWidths : public QObject {
    Q_OBJECT
public:
    // Sections of `view`'s model, a FileTableModel (file_columns.h).
    explicit ColumnWidths(QTableView* view);
    ~ColumnWidths() override;

    // The narrowest the name column is made to fit the checksums.
    static constexpr int kMinimumNameWidth = 160;
    static constexpr int kStatusWidth = 56;
    // The least a checksum column is given while names want room: this many digits at each
    // end, around the ellipsis.
    static constexpr int kChecksumEndDigits = 10;

    // Lays the columns out for the view's present width and contents.
    void fit();
    // Shows or hides a column and lays the others out anew.
    void setColumnHidden(int section, bool hidden);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using PerColumn = std::array<int, columns::count>;
    // Measures the records [first, last] of the list (their folders alone: only the
    // Folder column's width is measured anew).
    void measureRows(std::size_t first, std::size_t last, bool folderOnly = false);
    TextAdvances& advancesOf(int section) const;
    void measureAll();
    // The columns whose values have a width known without the rows: size, algorithm, time.
    void measureFixedColumns();
    QFont fontOf(const QVariant& font) const;
    int titleWidth(int section) const;
    void userResized(int section, int size);
    bool laidOutByFit(int section) const;
    // Widths of the columns fit() lays out, for `room` pixels.
    void share(PerColumn& widths, int room) const;
    void shareChecksums(PerColumn& widths, int room) const;
    void restore();
    void save() const;

    QTableView* view_;
    FileTableModel* model_;
    QHeaderView* header_;
    QObject* viewport_ = nullptr;
    std::unique_ptr<TextAdvances> nameAdvances_;   // the view's font
    std::unique_ptr<TextAdvances> digitAdvances_;  // the checksums' font
    PerColumn needed_{};            // the widest value of each column, its title included
    std::size_t measuredRows_ = 0;  // the records needed_ was measured over
    PerColumn titleWidth_{};        // of each column's title, as measureAll found
    PerColumn userWidth_{};         // 0: the column is laid out by fit()
    int checksumLeast_ = 0;         // kChecksumEndDigits at each end, and the ellipsis
    int statusWidth_ = kStatusWidth;
    bool fitting_ = false;
};
