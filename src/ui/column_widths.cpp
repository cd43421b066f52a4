#include "ui/column_widths.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QVariant>
#include <algorithm>

#include "ui/file_table_model.h"

namespace {

constexpr const char* kWidthsSetting = "window/columnWidths";
constexpr int kChecksumSections[] = {2, 3};
// Room around a cell's text: the item's margins and the sort indicator's place.
constexpr int kCellPadding = 16;

}  // namespace

ColumnWidths::ColumnWidths(QTableView* view)
    : QObject(view), view_(view), model_(qobject_cast<FileTableModel*>(view->model())) {
    Q_ASSERT(model_ != nullptr);
    header_ = view->horizontalHeader();
    header_->setStretchLastSection(false);
    header_->setSectionResizeMode(QHeaderView::Interactive);
    header_->setSectionResizeMode(0, QHeaderView::Fixed);
    header_->setMinimumSectionSize(48);
    statusWidth_ = std::max(kStatusWidth, titleWidth(0));
    header_->resizeSection(0, statusWidth_);
    // Records taken in, shown or hidden, are measured as they come...
    connect(model_, &FileTableModel::countsChanged, this, [this] {
        if (model_->recordCount() > measuredRows_) {
            measureRows(measuredRows_, model_->recordCount() - 1);
            fit();
        }
    });
    // ...and a sort or a change of the filter shows the same records: their widths stand.
    // Any other reset may have taken the widest away.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        if (model_->recordCount() != measuredRows_) {
            measureAll();
        }
        fit();
    });
    connect(header_, &QHeaderView::sectionResized, this,
            [this](int section, int, int size) { userResized(section, size); });
    viewport_ = view->viewport();
    viewport_->installEventFilter(this);
    restore();
    measureAll();
    fit();
}

bool ColumnWidths::eventFilter(QObject* watched, QEvent* event) {
    // Compared with the pointer kept: while the table is destroyed, its viewport still sends
    // events, and the table is no scroll area any more to ask.
    if (event->type() == QEvent::Resize && watched == viewport_) {
        fit();
    }
    return QObject::eventFilter(watched, event);
}

// The room a column's title takes as the sort column: bold, beside the sort indicator (as
// QHeaderView measures a section).
int ColumnWidths::titleWidth(int section) const {
    QStyleOptionHeader option;
    option.initFrom(header_);
    option.section = section;
    option.text = view_->model()->headerData(section, Qt::Horizontal).toString();
    option.sortIndicator = QStyleOptionHeader::SortDown;
    QFont bold = header_->font();
    bold.setBold(true);
    option.fontMetrics = QFontMetrics(bold);
    const QSize size =
        header_->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header_);
    const int margin = header_->style()->pixelMetric(QStyle::PM_HeaderMargin, &option, header_);
    return size.width() + size.height() + margin;
}

// A font the model gives, completed as the view completes it when it draws.
QFont ColumnWidths::fontOf(const QVariant& font) const {
    return font.isValid() ? font.value<QFont>().resolve(view_->font()) : view_->font();
}

// The cells of a column share one font (the model gives the checksums theirs). A text that
// cannot be wider than the widest so far, at the font's widest character, is not measured:
// in a long list of checksums of one length, nearly every text.
void ColumnWidths::measureRows(std::size_t first, std::size_t last) {
    if (last < first || last >= model_->recordCount()) {
        return;
    }
    for (int section : kChecksumSections) {
        int widest = std::max(needed_[section], titleWidth_[section]);
        const QFontMetrics cell(fontOf(model_->recordData(first, section, Qt::FontRole)));
        const int widestCharacter = std::max(1, cell.maxWidth());
        for (std::size_t row = first; row <= last; ++row) {
            const auto bytes = static_cast<int>(model_->recordTextBytes(row, section));
            if (bytes * widestCharacter + kCellPadding <= widest) {
                continue;  // no text of so few characters is wider
            }
            const QString text = model_->recordData(row, section, Qt::DisplayRole).toString();
            widest = std::max(widest, cell.horizontalAdvance(text) + kCellPadding);
        }
        needed_[section] = widest;
    }
    measuredRows_ = std::max(measuredRows_, last + 1);
}

void ColumnWidths::measureAll() {
    measuredRows_ = 0;
    const QFontMetrics digits(fontOf(QFont(QStringLiteral("monospace"))));
    for (int section : kChecksumSections) {
        needed_[section] = digits.horizontalAdvance(QStringLiteral("00000000")) + kCellPadding;
        titleWidth_[section] = titleWidth(section);
    }
    if (model_->recordCount() > 0) {
        measureRows(0, model_->recordCount() - 1);
    }
}

// Each checksum column gets its widest value's width if the name column keeps its least
// room beside both, and an equal share of what the name column leaves otherwise.
int ColumnWidths::fittedChecksumWidth(int section, int room) const {
    return std::max(header_->minimumSectionSize(), std::min(needed_[section], room));
}

void ColumnWidths::fit() {
    fitting_ = true;
    const int width = view_->viewport()->width();
    int fixed = statusWidth_;
    int autoChecksums = 0;
    for (int section : kChecksumSections) {
        if (userWidth_[section] > 0) {
            fixed += userWidth_[section];
        } else {
            ++autoChecksums;
        }
    }
    const int name = userWidth_[1] > 0 ? userWidth_[1] : kMinimumNameWidth;
    const int room = autoChecksums == 0 ? 0 : (width - fixed - name) / autoChecksums;
    int used = fixed;
    for (int section : kChecksumSections) {
        const int size =
            userWidth_[section] > 0 ? userWidth_[section] : fittedChecksumWidth(section, room);
        header_->resizeSection(section, size);
        if (userWidth_[section] == 0) {
            used += size;
        }
    }
    header_->resizeSection(
        1, userWidth_[1] > 0 ? userWidth_[1] : std::max(kMinimumNameWidth, width - used));
    fitting_ = false;
}

void ColumnWidths::userResized(int section, int size) {
    if (fitting_ || section == 0) {
        return;
    }
    userWidth_[static_cast<std::size_t>(section)] = size;
    save();
    fit();
}

void ColumnWidths::restore() {
    const QVariantList stored = QSettings().value(kWidthsSetting).toList();
    for (int section = 1; section < 4 && section < stored.size(); ++section) {
        userWidth_[static_cast<std::size_t>(section)] = std::max(0, stored[section].toInt());
    }
}

void ColumnWidths::save() const {
    QVariantList stored;
    for (int width : userWidth_) {
        stored.append(width);
    }
    QSettings().setValue(kWidthsSetting, stored);
}
