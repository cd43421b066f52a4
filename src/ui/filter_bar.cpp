/*
 * Narrows a file table to the rows that match a chosen state and a name text, and keeps buttons,
 * field and model in step. A click or an edit copies the model's filter, changes one part and
 * hands it to setFilter, which updates the widgets, then the model, then the selection. The model
 * holds the filter in force and the widgets mirror it. Counts flow the other way, from the model's
 * countsChanged to the button texts and to the hint for a table left without rows.
 */
#include "ui/filter_bar.h"

#include <QHBoxLayout>
#include <QItemSelection>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QToolButton>

#include "ui/file_table_model.h"
#include "ui/tw_table_view.h"

namespace {

// The name field's width: room for a name's telling part, not the whole bar.
constexpr int kNameFieldWidth = 220;
constexpr int kNameFieldMinimumWidth = 120;

// The enumerator's value is the slot in toggles_, so the five values must be 0 to 4; showCounts
// casts a slot number back in the same way.
std::size_t indexOf(RowFilter::Show show) {
    return static_cast<std::size_t>(show);
}

std::size_t countOf(const Counts& counts, RowFilter::Show show) {
    switch (show) {
        case RowFilter::Show::all:
            return counts.files;
        case RowFilter::Show::failed:
            return counts.failed;
        case RowFilter::Show::errors:
            return counts.errors;
        case RowFilter::Show::verified:
            return counts.verified;
        case RowFilter::Show::computed:
            return counts.computed;
    }
    // Reached only by a value that no case names. With no default label, a compiler can warn when
    // a new enumerator lacks its case.
    return 0;
}

}  // namespace

bool FilterNameField::event(QEvent* event) {
    // Qt sends ShortcutOverride before it tries the shortcuts. Accepting it makes Escape arrive as
    // a plain key press, which keyPressEvent needs to clear the text; while the field is empty, a
    // window shortcut can take the key.
    if (event->type() == QEvent::ShortcutOverride && !text().isEmpty() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept();  // the field's Escape, not the window's Stop
        return true;
    }
    return QLineEdit::event(event);
}

void FilterNameField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && !text().isEmpty()) {
        // clear() emits textChanged, and through that signal the bar drops the name from the
        // model's filter too.
        clear();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

FilterBar::FilterBar(TWTableView* table, FileTableModel* model, QWidget* parent)
    : QWidget(parent), table_(table), model_(model), name_(new FilterNameField) {
    setObjectName(QStringLiteral("view_filter"));
    setAccessibleName(tr("Filter bar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The toggles are exclusive: one is on at a time, as showFilter keeps them. They are no
    // QButtonGroup, which would make them one stop of Tab: each is a stop of its own.
    // The mnemonics leave out the menu bar's letters (F, E, V, H).
    addToggle(RowFilter::Show::all, tr("&All"), "button_filterAll", tr("Show every file"));
    addToggle(RowFilter::Show::failed, tr("Fai&led"), "button_filterFailed",
              tr("Show only the files that failed"));
    addToggle(RowFilter::Show::errors, tr("E&rrors"), "button_filterErrors",
              tr("Show only the files that could not be checked"));
    addToggle(RowFilter::Show::verified, tr("Ver&ified"), "button_filterVerified",
              tr("Show only the files that matched their list or checksum"));
    addToggle(RowFilter::Show::computed, tr("Co&mputed"), "button_filterComputed",
              tr("Show only the files checksummed with nothing to compare them with"));
    layout->addStretch(1);

    name_->setObjectName(QStringLiteral("searchField_filterName"));
    name_->setPlaceholderText(tr("Filter by name"));
    name_->setAccessibleName(tr("Filter by name"));
    name_->setAccessibleDescription(
        tr("Shows only the files whose name holds this text; Escape clears it"));
    name_->setToolTip(tr("Show only the files whose name holds this text (Ctrl+F)"));
    name_->setClearButtonEnabled(true);
    // Its full width while there is room for it; narrower before the window grows wider than
    // the screen.
    name_->setMinimumWidth(kNameFieldMinimumWidth);
    name_->setMaximumWidth(kNameFieldWidth);
    name_->setSizePolicy(QSizePolicy::Expanding, name_->sizePolicy().verticalPolicy());
    layout->addWidget(name_);
    auto* find = new QShortcut(QKeySequence::Find, this);
    find->setContext(Qt::WindowShortcut);
    find->setWhatsThis(tr("Go to the filter by name"));
    connect(find, &QShortcut::activated, this, [this] {
        name_->setFocus(Qt::ShortcutFocusReason);
        name_->selectAll();
    });

    // Starts from the model's filter, so the chosen toggle stays as it is while the name changes.
    connect(name_, &QLineEdit::textChanged, this, [this](const QString& text) {
        RowFilter filter = model_->filter();
        filter.name = text;
        setFilter(filter);
    });
    connect(model_, &FileTableModel::countsChanged, this, &FilterBar::showCounts);

    // Every start shows every row: a filter kept from another day would hide today's rows.
    showFilter(model_->filter());
    // Like showFilter, this uses the button of every toggle, so the addToggle calls must come
    // first.
    showCounts();
    buildEmptyHint();
}

void FilterBar::buildEmptyHint() {
    // Read before showEmptyHint can replace it; read later, it could be the filter's own message,
    // which would then stand for a list that is really empty.
    emptyPlaceholder_ = table_->placeholderText();
    showAll_ = new QPushButton(tr("Show All"), table_->viewport());
    showAll_->setObjectName(QStringLiteral("button_filterShowAll"));
    showAll_->setToolTip(tr("Show every file again"));
    showAll_->hide();
    connect(showAll_, &QPushButton::clicked, this, [this] { setFilter(RowFilter()); });
    // The button lies on the viewport outside any layout, so eventFilter has to place it again
    // after each resize.
    table_->viewport()->installEventFilter(this);
    connect(model_, &QAbstractItemModel::modelReset, this, &FilterBar::showEmptyHint);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &FilterBar::showEmptyHint);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &FilterBar::showEmptyHint);
    // The row signals are not enough: a record that the filter hides can raise the file count
    // without any row being inserted.
    connect(model_, &FileTableModel::countsChanged, this, &FilterBar::showEmptyHint);
    showEmptyHint();
}

void FilterBar::showEmptyHint() {
    // Rows there are, and the filter hides every one of them: the table says so, not "drop
    // files here".
    const bool allHidden = model_->rowCount() == 0 && model_->counts().files > 0;
    // With 0 rows and 12 files the filter hides them all; with 0 rows and 0 files the list is
    // empty and the table keeps its own text.
    const QString placeholder = allHidden ? tr("No rows match the filter") : emptyPlaceholder_;
    if (table_->placeholderText() != placeholder) {
        table_->setPlaceholderText(placeholder);
    }
    if (showAll_->isVisible() != allHidden) {
        showAll_->setVisible(allHidden);
    }
    placeShowAll();
}

void FilterBar::placeShowAll() {
    const QSize size = showAll_->sizeHint();
    const QRect room = table_->viewport()->rect();
    const int below = table_->fontMetrics().height();
    // Centred across, with its top one text line below the middle. In a viewport of 400 by 300 the
    // centre is (199, 149); a button 80 wide and a line height of 16 put its top left corner at
    // (159, 165).
    showAll_->setGeometry(room.center().x() - size.width() / 2, room.center().y() + below,
                          size.width(), size.height());
}

bool FilterBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_->viewport() && event->type() == QEvent::Resize) {
        placeShowAll();
    }
    // The base class returns false, so the viewport still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void FilterBar::addToggle(RowFilter::Show show, const QString& title, const char* objectName,
                          const QString& toolTip) {
    Toggle& toggle = toggles_[indexOf(show)];
    toggle.button = new QToolButton;
    toggle.button->setObjectName(QString::fromLatin1(objectName));
    toggle.button->setCheckable(true);
    toggle.button->setAutoRaise(true);
    toggle.button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toggle.button->setFocusPolicy(Qt::StrongFocus);
    toggle.button->setToolTip(toolTip);
    toggle.button->setAccessibleDescription(toolTip);
    toggle.title = title;
    // remove() works in place, hence the copy: "Fai&led" stays as the title and "Failed" is what a
    // screen reader gets.
    toggle.spoken = QString(title).remove(QLatin1Char('&'));
    connect(toggle.button, &QToolButton::clicked, this, [this, show] {
        RowFilter filter = model_->filter();
        filter.show = show;
        setFilter(filter);
    });
    layout()->addWidget(toggle.button);
}

void FilterBar::showCounts() {
    for (std::size_t show = 0; show < toggles_.size(); ++show) {
        const Toggle& toggle = toggles_[show];
        const std::size_t count = countOf(model_->counts(), static_cast<RowFilter::Show>(show));
        const QString figure = QString::number(count);
        // A count of 12 turns "&All" into "&All (12)", with "All, 12 records" as the spoken name.
        const QString title = toggle.title + QStringLiteral(" (") + figure + QLatin1Char(')');
        if (toggle.button->text() == title) {
            continue;
        }
        toggle.button->setText(title);
        toggle.button->setAccessibleName(
            toggle.spoken + QStringLiteral(", ") +
            (count == 1 ? tr("1 record") : tr("%1 records").arg(figure)));
    }
}

void FilterBar::showFilter(const RowFilter& filter) {
    // Only the field needs this: setText would emit textChanged and enter setFilter again, while
    // the toggles answer to clicked, which setChecked does not emit.
    const QSignalBlocker blockName(name_);
    for (std::size_t show = 0; show < toggles_.size(); ++show) {
        toggles_[show].button->setChecked(show == indexOf(filter.show));
    }
    // Setting even the same text would send the cursor to the end, which would disturb typing in
    // the middle of a name.
    if (name_->text() != filter.name) {
        name_->setText(filter.name);
    }
}

void FilterBar::setFilter(const RowFilter& filter) {
    // Must come before the early return: a click on the toggle that is already on unchecks it, and
    // this checks it again although the filter has not changed.
    showFilter(filter);
    if (filter == model_->filter()) {
        return;
    }
    QItemSelectionModel* selection = table_->selectionModel();
    // Selection and current row are noted as records before the filter changes, because afterwards
    // the same row numbers can stand for other records.
    const std::vector<std::size_t> selected = model_->recordsAt(selection->selection());
    const QModelIndex current = table_->currentIndex();
    const std::optional<std::size_t> currentRecord =
        current.isValid() ? std::optional(model_->recordAt(current.row())) : std::nullopt;
    model_->setFilter(filter);
    reselect(selected, currentRecord);
    if (table_->followsEnd()) {
        table_->keepEndInView();
    } else if (table_->currentIndex().isValid()) {
        table_->scrollTo(table_->currentIndex());
    }
}

void FilterBar::reselect(const std::vector<std::size_t>& records,
                         std::optional<std::size_t> current) {
    QItemSelectionModel* selection = table_->selectionModel();
    const int lastColumn = model_->columnCount() - 1;
    QItemSelection kept;
    int first = -1;
    int last = -1;
    // Adds the run from first to last as one range across all columns. first stays -1 until a
    // record in view is found, so a selection that is wholly hidden adds nothing.
    const auto keepRun = [&] {
        if (first >= 0) {
            kept.select(model_->index(first, 0), model_->index(last, lastColumn));
        }
    };
    // The records come in the list's order, so the rows that show them ascend: runs of
    // neighbours make one range each.
    for (std::size_t record : records) {
        const int row = model_->rowOf(record);
        if (row < 0) {
            continue;
        }
        // Rows 2, 3, -1, 4, 7 give the ranges 2 to 4 and 7 to 7; a hidden record between
        // neighbours does not break their run.
        if (first >= 0 && row == last + 1) {
            last = row;
            continue;
        }
        keepRun();
        first = last = row;
    }
    // The last run is still open when the loop ends.
    keepRun();
    if (current) {
        if (const int row = model_->rowOf(*current); row >= 0) {
            // NoUpdate moves the current index without touching the selection, which the call
            // below sets as a whole.
            selection->setCurrentIndex(model_->index(row, 0), QItemSelectionModel::NoUpdate);
        }
    }
    // Replaces whatever selection is left; an empty `kept` clears it.
    selection->select(kept, QItemSelectionModel::ClearAndSelect);
}
