/*
 * Lets the user show, hide and reorder a table's columns, and stores both choices. A menu entry's
 * toggled signal leads to setShown, which hides or shows the column through the ColumnWidths
 * object and saves; dragging a column saves too. At the start, restore replays the stored state
 * through the same entries, with restoring_ set so that the replay does not write the settings.
 */
#include "ui/header_menu.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QSettings>
#include <QTableView>

#include "ui/column_widths.h"
#include "ui/file_table_model.h"

namespace {

constexpr const char* kOrderSetting = "window/columnOrder";
constexpr const char* kHiddenSetting = "window/hiddenColumns";

// The columns as they first stand: Folder beside File, the others after the checksums;
// those beyond the record's values hidden.
constexpr int kFirstOrder[] = {columns::status,   columns::file,    columns::folder,
                               columns::expected, columns::result,  columns::algorithm,
                               columns::size,     columns::modified};
// The constructor makes entries only for the columns listed here, and restore uses every slot of
// entries_, so a new column must be added to this list as well.
static_assert(std::size(kFirstOrder) == columns::count);

QString keyOf(int column) {
    return QString::fromStdString(FileTableModel::columnKeys()[static_cast<std::size_t>(column)]);
}

// Gives -1 for a key that no column has, which restore skips.
int columnOfKey(const QString& key) {
    for (int column = 0; column < columns::count; ++column) {
        if (keyOf(column) == key) {
            return column;
        }
    }
    return -1;
}

}  // namespace

HeaderMenu::HeaderMenu(QTableView* view, ColumnWidths* widths)
    : QObject(view), header_(view->horizontalHeader()), widths_(widths) {
    menu_ = new QMenu(tr("Col&umns"), view);
    menu_->setObjectName(QStringLiteral("menu_columns"));
    for (int column : kFirstOrder) {  // the entries in the columns' first order
        const QString title = view->model()->headerData(column, Qt::Horizontal).toString();
        QAction* entry = menu_->addAction(title);
        entry->setObjectName(QStringLiteral("action_column_") + keyOf(column));
        entry->setCheckable(true);
        entry->setChecked(true);
        entry->setEnabled(column != columns::file);  // a table of no column shows nothing
        // Connected after setChecked(true), so filling the menu does not call setShown.
        connect(entry, &QAction::toggled, this, [this, column](bool on) { setShown(column, on); });
        entries_[static_cast<std::size_t>(column)] = entry;
    }
    header_->setSectionsMovable(true);
    // Tab reaches the header, where the Menu key opens this menu; a click sorts and leaves
    // the focus in the table.
    header_->setFocusPolicy(Qt::TabFocus);
    header_->setContextMenuPolicy(Qt::DefaultContextMenu);
    header_->installEventFilter(this);
    // Needs the entries made above, since it checks and unchecks them. sectionMoved is connected
    // only afterwards, so putting the columns in order here saves nothing.
    restore();
    connect(header_, &QHeaderView::sectionMoved, this, [this] { save(); });
}

void HeaderMenu::popup(QPoint global) {
    menu_->popup(global);
}

QPoint HeaderMenu::keyboardPoint() const {
    const int first = header_->logicalIndexAt(0);
    // logicalIndexAt gives -1 when no section lies at the left edge; the menu then opens from x =
    // 0.
    const int x = first < 0 ? 0 : header_->sectionViewportPosition(first);
    return header_->mapToGlobal(QPoint(x + 8, header_->height()));
}

bool HeaderMenu::eventFilter(QObject* watched, QEvent* event) {
    if (watched != header_) {
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::ContextMenu) {
        auto* asked = static_cast<QContextMenuEvent*>(event);
        // A right click opens the menu at the pointer; a request from the keyboard opens it under
        // the header's leftmost column.
        popup(asked->reason() == QContextMenuEvent::Mouse ? asked->globalPos() : keyboardPoint());
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Some platforms send the Menu key as a context menu event too; the menu opens once.
        if (key->key() == Qt::Key_Menu ||
            (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier)) {
            popup(keyboardPoint());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void HeaderMenu::setShown(int column, bool shown) {
    // Already as asked, so there is nothing to change or save.
    if (header_->isSectionHidden(column) == !shown) {
        return;
    }
    widths_->setColumnHidden(column, !shown);
    if (!restoring_) {
        save();
    }
}

void HeaderMenu::restore() {
    restoring_ = true;
    QSettings settings;
    QList<int> order;
    for (const QString& key : settings.value(kOrderSetting).toStringList()) {
        const int column = columnOfKey(key);
        // Unknown and repeated keys are dropped, so that `order` ends up with each column exactly
        // once.
        if (column >= 0 && !order.contains(column)) {
            order.append(column);
        }
    }
    for (int column : kFirstOrder) {  // a column the settings do not name yet: in its place
        if (!order.contains(column)) {
            order.append(column);
        }
    }
    // Fills the places from left to right; a move to `visual` shifts only sections to its right,
    // so finished places stay. From 0, 1, 2 to the order 2, 0, 1, the first step moves 2 to the
    // front and the other two find their columns in place.
    for (int visual = 0; visual < order.size(); ++visual) {
        header_->moveSection(header_->visualIndex(order[visual]), visual);
    }
    // A missing setting calls for the first defaults, while a stored empty list means that no
    // column is hidden; contains() tells the two apart.
    const QStringList hidden =
        settings.contains(kHiddenSetting)
            ? settings.value(kHiddenSetting).toStringList()
            : QStringList{keyOf(columns::folder), keyOf(columns::size), keyOf(columns::algorithm),
                          keyOf(columns::modified)};
    for (int column = 0; column < columns::count; ++column) {
        // The entries start checked, so only those unchecked here emit toggled and hide their
        // column. File stays checked even if the settings name it as hidden.
        entries_[static_cast<std::size_t>(column)]->setChecked(column == columns::file ||
                                                               !hidden.contains(keyOf(column)));
    }
    restoring_ = false;
}

void HeaderMenu::save() const {
    QStringList order;
    QStringList hidden;
    // count() includes hidden sections, so a hidden column keeps its place in the saved order.
    for (int visual = 0; visual < header_->count(); ++visual) {
        order.append(keyOf(header_->logicalIndex(visual)));
    }
    for (int column = 0; column < columns::count; ++column) {
        if (header_->isSectionHidden(column)) {
            hidden.append(keyOf(column));
        }
    }
    QSettings settings;
    settings.setValue(kOrderSetting, order);
    settings.setValue(kHiddenSetting, hidden);
}
