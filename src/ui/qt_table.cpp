#include "ui/qt_table.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <algorithm>
#include <utility>

#include "ui/frame_budget.h"

namespace {
// Rows are shown a lot at a time, as many lots as the frame's share of the window's work has
// time for: each lot costs the view a round of bookkeeping.
constexpr std::size_t kRowsALot = 128;
}  // namespace

QtTable::QtTable(DisplayRefresh& display, TWTableView* view, FileTableModel* model)
    : display_(display), view_(view), model_(model) {
    rest_.setSingleShot(true);
    QObject::connect(&rest_, &QTimer::timeout, [this] { refresh(); });
}

void QtTable::refresh() {
    showWaitingRows();
    if (waitingRows_ > 0) {
        rest_.start(FrameBudget::ofMainLoop().msUntilNextFrame());
        return;  // the row to bring into view may be among those still waiting
    }
    const auto records = static_cast<std::int64_t>(model_->recordCount());
    if (scrollTo_ >= 0 && scrollTo_ == records - 1) {
        view_->keepEndInView();  // the last row: only while the user has not scrolled away
    } else if (scrollTo_ >= 0 && scrollTo_ < records) {
        // A record the filter hides is not scrolled to.
        if (const int row = model_->rowOf(static_cast<std::size_t>(scrollTo_)); row >= 0) {
            view_->scrollTo(model_->index(row, 0));
        }
    }
    scrollTo_ = -1;
    selectWaitingRow();
}

void QtTable::selectWaitingRow() {
    const std::optional<std::size_t> record = std::exchange(selectTo_, std::nullopt);
    const int row = record ? model_->rowOf(*record) : -1;
    if (row < 0 || view_->selectionModel() == nullptr) {
        return;
    }
    const QModelIndex index = model_->index(row, 0);
    view_->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view_->scrollTo(index);
}

// Shows rows that wait, as many as this frame's share of the window's work has time for, and
// one lot at least, so that the table moves on while records pour in.
void QtTable::showWaitingRows() {
    FrameBudget& frame = FrameBudget::ofMainLoop();
    const FrameBudget::Clock::duration share = frame.timeLeft();
    const auto began = FrameBudget::Clock::now();
    // Every row that came is counted at once, so that the filter row's counts say what the
    // counters say; their rows follow as the frame's share allows.
    model_->takeIn(model_->recordCount() + waitingRows_);
    bool first = true;
    while (waitingRows_ > 0 && (first || FrameBudget::Clock::now() - began < share)) {
        first = false;
        const std::size_t shown = std::min(waitingRows_, kRowsALot);
        model_->appendRows(shown);
        waitingRows_ -= shown;
    }
    frame.spend(FrameBudget::Clock::now() - began);
}

std::vector<std::size_t> QtTable::selectedRowIndexes() const {
    // The records of the rows selected: only rows in view can be.
    if (view_->selectionModel() == nullptr) {
        return {};
    }
    return model_->recordsAt(view_->selectionModel()->selection());
}

std::vector<std::string> QtTable::columnIdentifiers() const {
    // In display order: the user may have moved the columns.
    std::vector<std::string> ids;
    const QHeaderView* header = view_->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        ids.push_back(FileTableModel::columnKeys()[static_cast<std::size_t>(logical)]);
    }
    return ids;
}

int QtTable::sectionOf(const std::string& column) const {
    const auto& keys = FileTableModel::columnKeys();
    const auto found = std::find(keys.begin(), keys.end(), column);
    return found == keys.end() ? -1 : static_cast<int>(found - keys.begin());
}

SortIndicator QtTable::indicatorInColumn(const std::string& column) const {
    const auto found = indicators_.find(column);
    return found == indicators_.end() ? SortIndicator::none : found->second;
}

void QtTable::setIndicatorInColumn(const std::string& column, SortIndicator indicator) {
    indicators_[column] = indicator;
    showIndicators();
}

// Qt's header shows one indicator at most, which is all the table ever has.
void QtTable::showIndicators() {
    QHeaderView* header = view_->horizontalHeader();
    for (const auto& [column, indicator] : indicators_) {
        if (indicator != SortIndicator::none && sectionOf(column) >= 0) {
            const Qt::SortOrder order =
                indicator == SortIndicator::ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
            header->setSortIndicator(sectionOf(column), order);
            header->setSortIndicatorShown(true);
            model_->setSortedColumn(sectionOf(column), order);
            return;
        }
    }
    header->setSortIndicatorShown(false);
    model_->setSortedColumn(-1, Qt::AscendingOrder);
}

void QtTable::setHighlightedColumn(const std::string& column) {
    model_->setHighlightedColumn(sectionOf(column));
}

void QtTable::rowsInserted(std::size_t first, std::size_t count) {
    if (first != model_->recordCount() + waitingRows_) {
        reloadData();  // the list changed in other ways since: show it afresh
        return;
    }
    waitingRows_ += count;
    display_.schedule(this);
}

void QtTable::reloadData() {
    if (model_->reload()) {
        waitingRows_ = 0;
    }
}

void QtTable::selectRow(std::size_t row) {
    selectTo_ = row;
    display_.schedule(this);
}

std::optional<std::vector<std::size_t>> QtTable::rowsShownByFilter() {
    if (model_->filter().showsEveryRow()) {
        return std::nullopt;
    }
    if (waitingRows_ > 0) {  // the rows on their way are asked about too
        model_->appendRows(waitingRows_);
        waitingRows_ = 0;
    }
    return model_->shownRecords();
}

void QtTable::scrollRowToVisible(std::int64_t row) {
    if (row < 0) {
        return;
    }
    scrollTo_ = row;  // with the next refresh, when the row is on screen
    display_.schedule(this);
}
