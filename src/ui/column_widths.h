#pragma once

#include <QFont>
#include <QObject>
#include <QVariant>
#include <array>
#include <cstddef>

class FileTableModel;
class QHeaderView;
class QTableView;

// The widths of the file table's columns. The checksum columns are as wide as their widest
// value while the window leaves the name column room, and elide in the middle below that;
// the name column takes what is left. A column the user resized keeps the user's width,
// which the settings keep for the next start. The widths are of the whole list: rows the
// filter hides count too, so the columns stand still as the filter changes.
class ColumnWidths : public QObject {
    Q_OBJECT
public:
    // Sections of `view`'s model, a FileTableModel: 0 the status image, 1 the name, 2 and 3
    // the checksums.
    explicit ColumnWidths(QTableView* view);

    // The narrowest the name column is made to fit the checksums.
    static constexpr int kMinimumNameWidth = 160;
    static constexpr int kStatusWidth = 56;

    // Lays the columns out for the view's present width and contents.
    void fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Measures the records [first, last] of the list.
    void measureRows(std::size_t first, std::size_t last);
    void measureAll();
    QFont fontOf(const QVariant& font) const;
    int titleWidth(int section) const;
    void userResized(int section, int size);
    int fittedChecksumWidth(int section, int room) const;
    void restore();
    void save() const;

    QTableView* view_;
    FileTableModel* model_;
    QHeaderView* header_;
    QObject* viewport_ = nullptr;
    std::array<int, 4> needed_{};      // the widest value of each checksum column
    std::size_t measuredRows_ = 0;     // the records needed_ was measured over
    std::array<int, 4> titleWidth_{};  // of each checksum column's title, as measureAll found
    std::array<int, 4> userWidth_{};   // 0: the column is laid out by fit()
    int statusWidth_ = kStatusWidth;
    bool fitting_ = false;
};
