#pragma once

#include <map>

#include "controller/outlets.h"
#include "ui/file_table_model.h"
#include "ui/tw_table_view.h"

// The controller's table outlet over the model and the view.
class QtTable : public TableView {
public:
    QtTable(TWTableView* view, FileTableModel* model) : view_(view), model_(model) {}

    std::vector<std::size_t> selectedRowIndexes() const override;
    std::vector<std::string> columnIdentifiers() const override;
    SortIndicator indicatorInColumn(const std::string& column) const override;
    void setIndicatorInColumn(const std::string& column, SortIndicator indicator) override;
    void setHighlightedColumn(const std::string& column) override;
    void rowsInserted(std::size_t first, std::size_t count) override;
    void reloadData() override;
    void scrollRowToVisible(std::int64_t row) override;

private:
    int sectionOf(const std::string& column) const;
    void showIndicators();

    TWTableView* view_;
    FileTableModel* model_;
    std::map<std::string, SortIndicator> indicators_;
};
