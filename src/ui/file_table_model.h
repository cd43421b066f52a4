#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

class TWTallwick;

// The table's rows over the controller's records: row i is record i. Appends arrive as row
// insertions, so the view keeps its selection; any other change of the list resets the
// model. Nothing is cached: each cell is read from the record when the view asks.
class FileTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The columns, by the record key each shows.
    static const std::vector<std::string>& columnKeys();

    explicit FileTableModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    void setController(const TWTallwick* controller) { controller_ = controller; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;

    // Shows `count` more records as rows at the end.
    void appendRows(std::size_t count);
    // Shows the records afresh if the list changed other than by appends; true if it did.
    bool reload();
    void setHighlightedColumn(int column);
    // The column the list is sorted by (-1: none) and its order, which each header gives
    // assistive technology as its description ("sorted ascending").
    void setSortedColumn(int column, Qt::SortOrder order);

private:
    // What cell (row, section) shows in `role`, the record's reason aside.
    QVariant cellData(std::size_t row, std::size_t section, int role) const;
    static QVariant withReason(const QString& tip, const std::string& reason);

    const TWTallwick* controller_ = nullptr;
    int rows_ = 0;
    std::uint64_t revision_ = 0;
    int highlighted_ = -1;
    int sorted_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

// Text from the file system's bytes; invalid UTF-8 shows as U+FFFD.
QString displayText(const std::string& bytes);
