#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Sheets;

// The window's controls as the controller sees them: small interfaces that the window
// implements with its widgets, the batch front end with its terminal display, and the tests
// with recording doubles. Every call is made on the main thread.

class Control {
public:
    virtual ~Control() = default;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
    virtual void setHidden(bool hidden) = 0;
    virtual bool isHidden() const = 0;
};

class TextField : public Control {
public:
    virtual void setIntValue(std::int64_t value) = 0;  // shown as decimal text
    virtual void setStringValue(const std::string& text) = 0;
    virtual std::string stringValue() const = 0;
};

class ProgressIndicator : public Control {
public:
    virtual void setMinValue(double value) = 0;
    virtual void setMaxValue(double value) = 0;
    virtual void setDoubleValue(double value) = 0;
};

// The algorithm pop-up: its item index is a ChecksumAlgorithm.
class PopUpButton : public Control {
public:
    virtual int indexOfSelectedItem() const = 0;
    virtual std::string itemTitleAtIndex(int index) const = 0;
};

// A column header's sort indicator.
enum class SortIndicator { none, ascending, descending };

// The file table over the controller's records. Columns are named by their identifiers
// ("status", "filepath", "expected", "result").
class TableView {
public:
    virtual ~TableView() = default;
    // The rows the user selected, in any order.
    virtual std::vector<std::size_t> selectedRowIndexes() const = 0;
    // The columns' identifiers in display order.
    virtual std::vector<std::string> columnIdentifiers() const = 0;
    virtual SortIndicator indicatorInColumn(const std::string& column) const = 0;
    virtual void setIndicatorInColumn(const std::string& column, SortIndicator indicator) = 0;
    virtual void setHighlightedColumn(const std::string& column) = 0;
    // Rows [first, first + count) were appended to the records; the rest is unchanged.
    virtual void rowsInserted(std::size_t first, std::size_t count) = 0;
    // Ask for every row again.
    virtual void reloadData() = 0;
    // Scroll so that `row` is in view; a row that does not exist (-1 when empty) is ignored.
    virtual void scrollRowToVisible(std::int64_t row) = 0;
    // Select the record `row` alone and scroll it into view, wherever the user has scrolled,
    // once it is shown; a row that does not exist, or that a filter hides, is not selected.
    virtual void selectRow(std::size_t row) = 0;
    // The records of the rows shown, ascending, while a filter hides some (rows still to be
    // shown included); nothing while every row is shown.
    virtual std::optional<std::vector<std::size_t>> rowsShownByFilter() = 0;
};

// The steps of start-up that belong to the window alone, called in their place in the order.
class WindowSetup {
public:
    virtual ~WindowSetup() = default;
    virtual void setup_toolbar() = 0;
    virtual void installStatusCell() = 0;        // the status column draws images
    virtual void registerForDraggedTypes() = 0;  // file lists may be dropped on the table
    virtual void showMainWindow() = 0;           // centred, key window, in front
    // How far the job has come, in per cent, at the head of the window's title ("42% –
    // Tallwick"), or none once it is over. A front end without a title shows nothing.
    virtual void showProgressInTitle(std::optional<int> percent) { (void)percent; }
};

// The controller's outlets. A front end fills in the controls it has; every pointer the
// controller uses must be set (the batch front end and the tests give doubles for all).
struct Outlets {
    Control* button_recalculate = nullptr;
    Control* button_remove = nullptr;
    Control* button_save = nullptr;
    Control* button_stop = nullptr;
    PopUpButton* popUpButton_checksum = nullptr;
    ProgressIndicator* progressBar_progress = nullptr;
    TextField* textField_computedCount = nullptr;
    TextField* textField_errorCount = nullptr;
    TextField* textField_failedCount = nullptr;
    TextField* textField_fileCount = nullptr;
    TextField* textField_status = nullptr;
    TextField* textField_verifiedCount = nullptr;
    TableView* tableView_fileList = nullptr;
    WindowSetup* window_main = nullptr;
    Sheets* sheets = nullptr;  // the sheets of the main window
    // How far the whole job has come, beside the status line; a front end may have none.
    TextField* textField_jobProgress = nullptr;
};
