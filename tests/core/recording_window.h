/*
 * Stands in for the real window in controller tests. A test owns a RecordingWindow, passes the
 * pointers from outlets() to the controller, runs one action, and then checks what the controller
 * did. The doubles share one CallLog, so the order of calls across different outlets can be
 * checked too. Some state is kept without a log line, such as the table's sort indicators and
 * highlighted column, and is read from the fields directly. Sheets return at once and keep their
 * callbacks, so the test decides when and how a sheet is answered.
 */
#pragma once

// Recording doubles of the window's outlets: every call lands, in order, in one log of
// lines such as "button_stop.setEnabled 1" or "progressBar_progress.setDoubleValue 1024".

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "controller/outlets.h"
#include "controller/sheets.h"

// Tests read and clear `calls` directly, for instance to drop the lines written while launching
// before the step under test runs.
struct CallLog {
    std::vector<std::string> calls;
    void add(const std::string& call) { calls.push_back(call); }
    // The calls that begin with `prefix`, in order.
    std::vector<std::string> startingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& call : calls) {
            // rfind with position 0 tries a match only at the start of the line, so this is a
            // starts-with test. The prefix "tableView_fileList.row" picks the rowsInserted lines
            // and leaves out reloadData; an empty prefix matches each line.
            if (call.rfind(prefix, 0) == 0) {
                out.push_back(call);
            }
        }
        return out;
    }
};

// Uses the stream's default format of six significant digits: 1024 gives "1024" and 0.5 gives
// "0.5", but 1234567 gives "1.23457e+06". Large values that differ late in their digits can
// therefore log the same text.
inline std::string number(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// Supplies the enabled and hidden half of a control once, so a subclass adds just the methods
// particular to its own interface and logs them through record().
template <typename Base>
class Recording : public Base {
public:
    Recording(CallLog& log, std::string name) : log_(log), name_(std::move(name)) {}
    void setEnabled(bool enabled) override {
        enabled_ = enabled;
        record("setEnabled", enabled ? "1" : "0");
    }
    bool isEnabled() const override { return enabled_; }
    void setHidden(bool hidden) override {
        hidden_ = hidden;
        record("setHidden", hidden ? "1" : "0");
    }
    bool isHidden() const override { return hidden_; }

protected:
    void record(const std::string& call, const std::string& argument) {
        log_.add(name_ + "." + call + " " + argument);
    }

private:
    // A reference, not a copy: the log must be built before this object and outlive it.
    CallLog& log_;
    std::string name_;
    // Both flags start true, so isEnabled() or isHidden() returning false proves that the matching
    // setter was called with false.
    bool enabled_ = true;
    bool hidden_ = true;
};

class RecordingTextField : public Recording<TextField> {
public:
    using Recording::Recording;
    void setIntValue(std::int64_t value) override {
        // Both setters write the same text_, so stringValue() gives whichever came last, with a
        // number as decimal text: setIntValue(2) reads back as "2".
        text_ = std::to_string(value);
        record("setIntValue", text_);
    }
    void setStringValue(const std::string& text) override {
        text_ = text;
        record("setStringValue", text);
    }
    std::string stringValue() const override { return text_; }

private:
    std::string text_;
};

class RecordingProgress : public Recording<ProgressIndicator> {
public:
    using Recording::Recording;
    void setMinValue(double value) override { record("setMinValue", number(value)); }
    void setMaxValue(double value) override { record("setMaxValue", number(value)); }
    void setDoubleValue(double value) override {
        // Stored before logValues is looked at, so the latest progress can still be checked when
        // the lines are switched off.
        lastValue = value;
        if (logValues) {
            record("setDoubleValue", number(value));
        }
    }
    bool logValues = true;  // off for files of millions of pieces
    double lastValue = 0;
};

class RecordingPopUp : public Recording<PopUpButton> {
public:
    using Recording::Recording;
    // Set directly by a test to stand for the user's choice; it is an index into `titles`, so 2
    // reads as "SHA1".
    int selected = 0;
    std::vector<std::string> titles{"CRC32", "MD5", "SHA1"};
    int indexOfSelectedItem() const override { return selected; }
    std::string itemTitleAtIndex(int index) const override {
        // at() throws std::out_of_range for an index past the end. A negative index throws as
        // well, because the cast turns -1 into a huge unsigned value.
        return titles.at(static_cast<std::size_t>(index));
    }
};

// Holds no rows of its own: changes to rows are logged, while selection, indicators and highlight
// are plain fields that a test sets or inspects.
class RecordingTable : public TableView {
public:
    explicit RecordingTable(CallLog& log) : log_(log) {}
    std::vector<std::size_t> selection;  // what the user selected
    std::map<std::string, SortIndicator> indicators;
    std::string highlighted;

    std::vector<std::size_t> selectedRowIndexes() const override { return selection; }
    std::vector<std::string> columnIdentifiers() const override {
        return {"status", "filepath", "expected", "result"};
    }
    SortIndicator indicatorInColumn(const std::string& column) const override {
        auto it = indicators.find(column);
        // A column that was never given an indicator reads as none. find() is used because
        // operator[] would insert an entry and cannot be called in a const method.
        return it == indicators.end() ? SortIndicator::none : it->second;
    }
    void setIndicatorInColumn(const std::string& column, SortIndicator indicator) override {
        indicators[column] = indicator;
    }
    void setHighlightedColumn(const std::string& column) override { highlighted = column; }
    void rowsInserted(std::size_t first, std::size_t count) override {
        log_.add("tableView_fileList.rowsInserted " + std::to_string(first) + " " +
                 std::to_string(count));
        // The hook runs after the line is logged, so it already sees this insertion in the log.
        // The check is needed because calling an empty std::function throws
        // std::bad_function_call.
        if (onRowsInserted) {
            onRowsInserted();
        }
    }
    std::function<void()> onRowsInserted;  // a test's hook
    void reloadData() override { log_.add("tableView_fileList.reloadData"); }
    void scrollRowToVisible(std::int64_t row) override {
        log_.add("tableView_fileList.scrollRowToVisible " + std::to_string(row));
    }
    void selectRow(std::size_t row) override {
        log_.add("tableView_fileList.selectRow " + std::to_string(row));
        // Replaces the whole selection, so a row selected by the controller is what
        // selectedRowIndexes() returns from then on.
        selection = {row};
    }
    // Empty optional means no filter. An optional that holds an empty vector is different: a
    // filter is active and shows no row.
    std::optional<std::vector<std::size_t>> shown;  // while a filter hides rows
    std::optional<std::vector<std::size_t>> rowsShownByFilter() override { return shown; }

private:
    CallLog& log_;
};

class RecordingWindowSetup : public WindowSetup {
public:
    explicit RecordingWindowSetup(CallLog& log) : log_(log) {}
    void setup_toolbar() override { log_.add("window_main.setup_toolbar"); }
    void installStatusCell() override { log_.add("window_main.installStatusCell"); }
    void registerForDraggedTypes() override { log_.add("window_main.registerForDraggedTypes"); }
    void showMainWindow() override { log_.add("window_main.showMainWindow"); }

private:
    CallLog& log_;
};

// Sheets answered by the test: each begun sheet is logged and waits in `pending` until the
// test answers it with answer().
class RecordingSheets : public Sheets {
public:
    explicit RecordingSheets(CallLog& log) : log_(log) {}
    void beginOpenSheet(const OpenPanelSettings& settings,
                        std::function<void(int, std::vector<std::string>)> end) override {
        log_.add("sheet.open " + settings.title + " / " + settings.prompt);
        // Copied, because the caller's settings need not live longer than this call while the test
        // reads them afterwards.
        openSettings = settings;
        openEnd = std::move(end);
    }
    void beginSaveSheet(const SavePanelSettings& settings,
                        std::function<void(int, std::string, std::size_t)> end) override {
        log_.add("sheet.save " + settings.title + " / " + settings.prompt + " / " +
                 settings.requiredFileType);
        saveSettings = settings;
        saveEnd = std::move(end);
    }
    void beginAlertSheet(const std::string& title, const std::string& defaultButton,
                         const std::string& alternateButton, const std::string& message,
                         std::function<void(int)> end) override {
        log_.add("sheet.alert " + title + " / " + defaultButton + " / " + alternateButton + " / " +
                 message);
        // Alert and choice sheets share alertEnd, so beginning either kind replaces the callback
        // of an earlier one, answered or not.
        alertEnd = std::move(end);
    }
    void beginChoiceSheet(const std::string& title, const std::string& defaultButton,
                          const std::string& alternateButton, const std::string& otherButton,
                          const std::string& message, std::function<void(int)> end) override {
        log_.add("sheet.choice " + title + " / " + defaultButton + " / " + alternateButton + " / " +
                 otherButton + " / " + message);
        alertEnd = std::move(end);
    }
    // Takes no callback, so there is nothing to answer; the logged line is the trace a test
    // checks.
    void beginMessageSheet(const std::string& title, const std::string& message) override {
        log_.add("sheet.message " + title + " / " + message);
    }

    // Each callback below is empty until a sheet of its kind is begun, which lets a test check
    // whether the user was asked at all. Calling it answers the sheet; that does not empty it, so
    // a set callback may belong to a sheet already answered.
    OpenPanelSettings openSettings;
    std::function<void(int, std::vector<std::string>)> openEnd;
    SavePanelSettings saveSettings;
    std::function<void(int, std::string, std::size_t)> saveEnd;
    std::function<void(int)> alertEnd;

private:
    CallLog& log_;
};

// One of each outlet, all writing to `log`.
struct RecordingWindow {
    // Must stay the first member: members are built in declaration order and destroyed in reverse,
    // so the log exists for as long as the doubles that refer to it.
    CallLog log;
    Recording<Control> button_recalculate{log, "button_recalculate"};
    Recording<Control> button_remove{log, "button_remove"};
    Recording<Control> button_save{log, "button_save"};
    Recording<Control> button_stop{log, "button_stop"};
    RecordingPopUp popUpButton_checksum{log, "popUpButton_checksum"};
    RecordingProgress progressBar_progress{log, "progressBar_progress"};
    RecordingTextField textField_computedCount{log, "textField_computedCount"};
    RecordingTextField textField_errorCount{log, "textField_errorCount"};
    RecordingTextField textField_failedCount{log, "textField_failedCount"};
    RecordingTextField textField_fileCount{log, "textField_fileCount"};
    RecordingTextField textField_status{log, "textField_status"};
    RecordingTextField textField_verifiedCount{log, "textField_verifiedCount"};
    RecordingTable tableView_fileList{log};
    RecordingWindowSetup window_main{log};
    RecordingSheets sheets{log};

    // The pointers lead into this object, so it must outlive the controller that receives them and
    // must not be moved meanwhile. A double added above also needs its line here to reach the
    // controller.
    Outlets outlets() {
        Outlets o;
        o.button_recalculate = &button_recalculate;
        o.button_remove = &button_remove;
        o.button_save = &button_save;
        o.button_stop = &button_stop;
        o.popUpButton_checksum = &popUpButton_checksum;
        o.progressBar_progress = &progressBar_progress;
        o.textField_computedCount = &textField_computedCount;
        o.textField_errorCount = &textField_errorCount;
        o.textField_failedCount = &textField_failedCount;
        o.textField_fileCount = &textField_fileCount;
        o.textField_status = &textField_status;
        o.textField_verifiedCount = &textField_verifiedCount;
        o.tableView_fileList = &tableView_fileList;
        o.window_main = &window_main;
        o.sheets = &sheets;
        return o;
    }
};
