#pragma once

#include <QLineEdit>
#include <QWidget>
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "ui/row_filter.h"

class FileTableModel;
class QPushButton;
class QToolButton;
class TWTableView;

// The name field of the filter bar: Escape clears it while it holds text (and only then
// reaches the window, where it stops a pass).
class FilterNameField : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// "Show only…" above the file table: toggles for All, Failed, Errors, Verified and Computed,
// each with its count, and a field that keeps the files whose name holds its text (any case). It
// hides rows, never removes them; selected rows that it hides leave the selection, so a command on
// the selection acts only on rows in view. Every start shows every row. While the filter hides
// every row of a list that has some, the table says so and offers Show All.
class FilterBar : public QWidget {
    Q_OBJECT
public:
    FilterBar(TWTableView* table, FileTableModel* model, QWidget* parent = nullptr);

    // Shows the rows `filter` keeps, as if the user had chosen it.
    void setFilter(const RowFilter& filter);
    QLineEdit* nameField() const { return name_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The table's words and the Show All button for a filter that hides every row.
    void buildEmptyHint();
    void showEmptyHint();
    void placeShowAll();
    void addToggle(RowFilter::Show show, const QString& title, const char* objectName,
                   const QString& toolTip);
    // The toggles' titles and spoken names with the model's counts.
    void showCounts();
    // The widgets as `filter` has them, without their signals.
    void showFilter(const RowFilter& filter);
    // Selects again those of `records` that are in view, and makes `current` the current row
    // if it is.
    void reselect(const std::vector<std::size_t>& records, std::optional<std::size_t> current);

    TWTableView* table_;
    FileTableModel* model_;
    struct Toggle {
        QToolButton* button = nullptr;
        QString title;  // with its mnemonic
        QString spoken;
    };
    std::array<Toggle, 5> toggles_;  // by RowFilter::Show
    FilterNameField* name_;
    QPushButton* showAll_ = nullptr;
    QString emptyPlaceholder_;  // what the empty table says when nothing hides its rows
};
