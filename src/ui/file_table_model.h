#pragma once

#include <QAbstractTableModel>
#include <QItemSelection>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "controller/counts.h"
#include "ui/file_columns.h"
#include "ui/row_filter.h"

class TWTallwick;

// The table's rows over the controller's records: the records the filter keeps, in the
// list's order (with every row shown, row i is record i). Appends arrive as row insertions of
// the records kept, so the view keeps its selection; a change of the filter, or any other
// change of the list, resets the model. Cells are not cached: each is read from the record
// when the view asks; the model keeps each record's state, for the filter and the counts, the
// folder all records share, and the size and time of the files whose rows showed them.
class FileTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The columns (file_columns.h), by the key each is known by: the record key for the
    // columns of the record's own values.
    static const std::vector<std::string>& columnKeys();
    // The rows of `records` (the controller's) in the order of `column` (one the controller
    // does not sort by), stably: rows of equal values keep their order, either way. The size
    // and time of every record's file are read first, once each.
    std::vector<std::size_t> orderOf(const RecordList& records, int column, bool ascending) const;
    // The name the File column shows, and the folder the Folder column shows (relative to
    // the shared folder), as views into the record's path: the widths are measured by them.
    static std::string_view recordName(const TWFileEntry& record);
    std::string_view recordFolder(const TWFileEntry& record) const;
    // The folder of `path` from the shared folder, as the Folder column shows it.
    std::string_view relativeFolder(std::string_view path) const;
    // The record taken in at `record`.
    const TWFileEntry& recordEntry(std::size_t record) const;

    explicit FileTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    void setController(const TWTallwick* controller) { controller_ = controller; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;

    // Takes in `count` more records, showing those the filter keeps as rows at the end.
    void appendRows(std::size_t count);
    // Shows the records afresh if the list changed other than by appends; true if it did.
    bool reload();
    void setHighlightedColumn(int column);
    // The column the list is sorted by (-1: none) and its order, which each header gives
    // assistive technology as its description ("sorted ascending").
    void setSortedColumn(int column, Qt::SortOrder order);

    // The rows shown: the records `filter` keeps.
    void setFilter(const RowFilter& filter);
    const RowFilter& filter() const { return filter_; }
    // The records whose rows are settled (shown, or hidden by the filter).
    std::size_t recordCount() const { return shownEnd_; }
    // The counts by state of every record taken in, those whose rows still wait included:
    // the same figures as the window's counters in the same frame.
    const Counts& counts() const { return counts_; }
    // Classifies and counts the records up to `end` that are not yet, without showing their
    // rows (appendRows does, a lot at a time).
    void takeIn(std::size_t end);
    // The state of a record taken in.
    RecordState recordState(std::size_t record) const { return states_[record]; }
    // The record that `row` shows, and the row that shows `record` (-1 while it is hidden).
    std::size_t recordAt(int row) const { return visible_[static_cast<std::size_t>(row)]; }
    int rowOf(std::size_t record) const;
    // The records the rows show, ascending.
    const std::vector<std::size_t>& shownRecords() const { return visible_; }
    // The records of the rows that `selection` (of this model) holds, in the list's order.
    std::vector<std::size_t> recordsAt(const QItemSelection& selection) const;
    // What the cell of `record` in `column` holds in `role`, shown or hidden (the whole
    // list is printed).
    QVariant recordData(std::size_t record, int column, int role) const;
    // The length in bytes of the text the cell of `record` in `column` shows: never fewer
    // than its characters, and far cheaper to learn than the text itself.
    std::size_t recordTextBytes(std::size_t record, int column) const;
    // The text the cell of `record` shows in the File, Folder, Expected or Result column, as
    // a view into the record's own text (UTF-8 bytes); "" in the other columns.
    std::string_view recordText(std::size_t record, int column) const;

signals:
    // The counts changed: records came or the list changed.
    void countsChanged();
    // The folder all records share changed: every Folder cell may have.
    void sharedFolderChanged();

private:
    // Classifies and counts every record anew and keeps those the filter keeps.
    void rebuild();
    // Keeps the records the filter keeps, of those taken in.
    void keepFiltered();
    // What cell (row, section) shows in `role`, the record's reason aside.
    QVariant cellData(std::size_t row, std::size_t section, int role) const;
    // What the record's state rests on, for its tooltip and assistive technology: its reason,
    // and for a computed record that nothing was compared; "" for none.
    static QString recordNote(const TWFileEntry& record);
    static QVariant withNote(const QString& tip, const QString& note);
    // The cells of the columns the window adds to the record's values.
    QVariant addedCellData(std::size_t row, int column, int role) const;
    // The file's facts, read the first time they are asked for.
    const FileFacts& factsOf(std::size_t row) const;
    // Takes the folders of records [first, end) into the shared folder.
    void shareFolders(std::size_t first, std::size_t end);

    const TWTallwick* controller_ = nullptr;
    RowFilter filter_;
    std::vector<RecordState> states_;   // of each record taken in
    std::size_t shownEnd_ = 0;          // the records before it have their rows settled
    std::vector<std::size_t> visible_;  // the records shown, ascending
    Counts counts_;
    SharedFolder sharedFolder_;
    // By record; the reference keeps a record that left the list from being mistaken for a
    // new one at its address until the next reset lets it go.
    mutable std::unordered_map<const TWFileEntry*, std::pair<FileEntryRef, FileFacts>> facts_;
    std::uint64_t revision_ = 0;
    int highlighted_ = -1;
    int sorted_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

// Text from the file system's bytes; invalid UTF-8 shows as U+FFFD.
QString displayText(const std::string& bytes);
