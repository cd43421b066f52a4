#pragma once

#include <QTimer>
#include <map>
#include <optional>

#include "controller/outlets.h"
#include "ui/display_refresh.h"
#include "ui/file_table_model.h"
#include "ui/tw_table_view.h"

// The controller's table outlet over the model and the view. Appended records are shown
// with the display's next refresh, many rows at once: the view's cost of an insertion grows
// with the rows it has, so a row at a time would slow a long list down to a crawl. Rows that
// arrive faster than the display refreshes are shown in each frame as many as what is left of
// the frame's share of the window's work has time for (FrameBudget), the rest in the frames
// after, so that input and painting are never held up long.
class QtTable : public TableView, public Refreshable {
public:
    QtTable(DisplayRefresh& display, TWTableView* view, FileTableModel* model);
    ~QtTable() override { display_.forget(this); }
    QtTable(const QtTable&) = delete;
    QtTable& operator=(const QtTable&) = delete;
    // Shows the rows still waiting, and brings the last one asked for into view.
    void refresh() override;

    std::vector<std::size_t> selectedRowIndexes() const override;
    std::vector<std::string> columnIdentifiers() const override;
    SortIndicator indicatorInColumn(const std::string& column) const override;
    void setIndicatorInColumn(const std::string& column, SortIndicator indicator) override;
    void setHighlightedColumn(const std::string& column) override;
    void rowsInserted(std::size_t first, std::size_t count) override;
    void reloadData() override;
    void scrollRowToVisible(std::int64_t row) override;
    void selectRow(std::size_t row) override;
    std::optional<std::vector<std::size_t>> rowsShownByFilter() override;

private:
    void showWaitingRows();
    // Selects the record selectRow asked for, if a row shows it.
    void selectWaitingRow();
    int sectionOf(const std::string& column) const;
    void showIndicators();

    DisplayRefresh& display_;
    TWTableView* view_;
    FileTableModel* model_;
    std::map<std::string, SortIndicator> indicators_;
    std::size_t waitingRows_ = 0;          // appended, not shown yet
    QTimer rest_;                          // shows the rows one refresh left waiting
    std::int64_t scrollTo_ = -1;           // the row to bring into view once it is shown
    std::optional<std::size_t> selectTo_;  // the record to select once it is shown
};
