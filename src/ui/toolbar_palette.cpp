/*
 * Lets the user arrange a toolbar's items by dragging entries between two lists or by pressing
 * buttons. The lists do not edit themselves: a drop is decoded from the drag's payload, handed
 * over through onDrop and carried out by dropped() once the drag is over. Adding, moving and
 * removing fetch the identifiers from the toolbar, alter that copy and send it back through
 * apply(), which rebuilds both lists with refresh(). The toolbar thus holds the state that counts,
 * and the lists are redrawn from it.
 */
#include "ui/toolbar_palette.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString& itemMimeType() {
    static const QString type = QStringLiteral("application/x-tallwick-toolbar-item");
    return type;
}

constexpr int kIdentifierRole = Qt::UserRole;

// The payload of a drag: "<list>\n<row>\n<identifier>".
QByteArray encodeDrag(TWToolbarItemList::Kind kind, int row, const QString& identifier) {
    const QByteArray list = kind == TWToolbarItemList::Kind::toolbar ? "toolbar" : "allowed";
    // The identifier goes last so that it needs no escaping: decodeDrag() splits at the first two
    // newlines and takes all the rest.
    return list + '\n' + QByteArray::number(row) + '\n' + identifier.toUtf8();
}

// Reads a payload back and leaves toRow for dropEvent() to fill. In "toolbar\n2\nprint" the
// newlines stand at 7 and 9, so the row is the one character at 8 and the identifier starts at 10.
// `drop` may be half filled when this returns false.
bool decodeDrag(const QMimeData* data, TWToolbarItemList::Drop& drop) {
    if (data == nullptr || !data->hasFormat(itemMimeType())) {
        return false;
    }
    const QByteArray payload = data->data(itemMimeType());
    const qsizetype first = payload.indexOf('\n');
    const qsizetype second = first < 0 ? -1 : payload.indexOf('\n', first + 1);
    if (second < 0) {
        return false;
    }
    const QByteArray list = payload.left(first);
    bool number = false;
    drop.fromRow = payload.mid(first + 1, second - first - 1).toInt(&number);
    drop.identifier = QString::fromUtf8(payload.mid(second + 1));
    // toInt() gives 0 for text that is no number, which would pass for the first row; the flag
    // tells the two apart.
    if (!number || drop.identifier.isEmpty()) {
        return false;
    }
    if (list == "toolbar") {
        drop.from = TWToolbarItemList::Kind::toolbar;
    } else if (list == "allowed") {
        drop.from = TWToolbarItemList::Kind::allowed;
    } else {
        return false;
    }
    return true;
}

}  // namespace

TWToolbarItemList::TWToolbarItemList(Kind kind, QWidget* parent)
    : QListWidget(parent), kind_(kind) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    // The row of a drop matters in the toolbar's list alone; a drop on the allowed list removes
    // the entry wherever it lands, so no place is marked there.
    setDropIndicatorShown(kind == Kind::toolbar);
    setIconSize(QSize(24, 24));
    setUniformItemSizes(true);
    setSpacing(1);
}

QStringList TWToolbarItemList::mimeTypes() const {
    return {itemMimeType()};
}

// Move is what a drag proposes by default; Copy has to be on offer too because dropEvent() answers
// with it.
Qt::DropActions TWToolbarItemList::supportedDropActions() const {
    return Qt::MoveAction | Qt::CopyAction;
}

// Returning null for anything but one entry keeps Qt from starting a drag; otherwise the caller
// owns the result. The row is recorded beside the identifier because a repeatable item can stand
// in the toolbar several times, and the identifier alone would not say which one was dragged.
QMimeData* TWToolbarItemList::mimeData(const QList<QListWidgetItem*>& items) const {
    if (items.size() != 1 || items[0] == nullptr) {
        return nullptr;
    }
    auto* payload = new QMimeData;
    payload->setData(itemMimeType(),
                     encodeDrag(kind_, row(items[0]), items[0]->data(kIdentifierRole).toString()));
    return payload;
}

// Decodes into a throwaway Drop to learn the source list. Of the four pairings one is refused:
// allowed onto allowed, which would change nothing.
bool TWToolbarItemList::accepts(const QMimeData* dragged) const {
    Drop drop;
    // The toolbar's list takes items from either list; the allowed list takes items back
    // from the toolbar, which removes them.
    return decodeDrag(dragged, drop) && (kind_ == Kind::toolbar || drop.from == Kind::toolbar);
}

void TWToolbarItemList::dragEnterEvent(QDragEnterEvent* event) {
    if (!accepts(event->mimeData())) {
        event->ignore();
        return;
    }
    QListWidget::dragEnterEvent(event);
    event->acceptProposedAction();
}

void TWToolbarItemList::dragMoveEvent(QDragMoveEvent* event) {
    if (!accepts(event->mimeData())) {
        event->ignore();
        return;
    }
    QListWidget::dragMoveEvent(event);  // scrolls and shows where the entry will go
    event->acceptProposedAction();
}

void TWToolbarItemList::dropEvent(QDropEvent* event) {
    Drop drop;
    if (!decodeDrag(event->mimeData(), drop) || !accepts(event->mimeData())) {
        event->ignore();
        return;
    }
    const QPoint where = event->position().toPoint();
    const QModelIndex index = indexAt(where);
    // The upper half of an entry means before it, the lower half after it: on row 2 the result is
    // 2 or 3. A point over no entry means the end. The row is counted with the dragged entry still
    // in place, as moveItem() expects.
    if (index.isValid()) {
        const QRect place = visualRect(index);
        drop.toRow = index.row() + (where.y() > place.center().y() ? 1 : 0);
    } else {
        drop.toRow = count();
    }
    // The base dropEvent() is not called, so the auto-scrolling, dragging state and drop indicator
    // left by the drag moves are ended here.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
    // The palette rebuilds both lists itself: nothing is left for the source to take away.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (onDrop) {
        onDrop(drop);
    }
}

TWToolbarPalette::TWToolbarPalette(TWToolbar* toolbar, QWidget* parent)
    : QDialog(parent), toolbar_(toolbar) {
    setObjectName(QStringLiteral("toolbarPalette"));
    setWindowTitle(tr("Customize Toolbar"));
    setWindowModality(Qt::WindowModal);

    auto* hint = new QLabel(
        tr("Drag an item into the toolbar's list to add it, within that list to move it, or "
           "back out to remove it."));
    hint->setWordWrap(true);

    allowed_ = new TWToolbarItemList(TWToolbarItemList::Kind::allowed);
    allowed_->setObjectName(QStringLiteral("list_allowedItems"));
    allowed_->setAccessibleName(tr("Available items"));
    current_ = new TWToolbarItemList(TWToolbarItemList::Kind::toolbar);
    current_->setObjectName(QStringLiteral("list_toolbarItems"));
    current_->setAccessibleName(tr("Items in the toolbar"));
    auto* allowedTitle = new QLabel(tr("A&vailable items:"));
    allowedTitle->setBuddy(allowed_);
    auto* currentTitle = new QLabel(tr("Items in the &toolbar:"));
    currentTitle->setBuddy(current_);

    QStyle* look = style();
    auto button = [this](const char* name, const QString& title, const QIcon& icon) {
        auto* made = new QPushButton(icon, title, this);
        made->setObjectName(QString::fromLatin1(name));
        made->setAutoDefault(false);
        return made;
    };
    add_ = button("button_addItem", tr("&Add"), look->standardIcon(QStyle::SP_ArrowRight));
    remove_ = button("button_removeItem", tr("&Remove"), look->standardIcon(QStyle::SP_ArrowLeft));
    up_ = button("button_moveUp", tr("Move &Up"), look->standardIcon(QStyle::SP_ArrowUp));
    down_ = button("button_moveDown", tr("Move &Down"), look->standardIcon(QStyle::SP_ArrowDown));

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(add_);
    middle->addWidget(remove_);
    middle->addStretch();
    auto* side = new QVBoxLayout;
    side->addStretch();
    side->addWidget(up_);
    side->addWidget(down_);
    side->addStretch();

    auto* lists = new QGridLayout;
    lists->addWidget(allowedTitle, 0, 0);
    lists->addWidget(currentTitle, 0, 2);
    lists->addWidget(allowed_, 1, 0);
    lists->addLayout(middle, 1, 1);
    lists->addWidget(current_, 1, 2);
    lists->addLayout(side, 1, 3);
    lists->setColumnStretch(0, 1);
    lists->setColumnStretch(2, 1);

    mode_ = new QComboBox;
    mode_->setObjectName(QStringLiteral("popUp_displayMode"));
    for (auto mode : {TWToolbar::DisplayMode::iconOnly, TWToolbar::DisplayMode::textOnly,
                      TWToolbar::DisplayMode::iconAndText}) {
        mode_->addItem(displayModeTitle(mode), static_cast<int>(mode));
    }
    auto* modeTitle = new QLabel(tr("&Show:"));
    modeTitle->setBuddy(mode_);
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(modeTitle);
    modeRow->addWidget(mode_);
    modeRow->addStretch();

    buttons_ = new QDialogButtonBox(QDialogButtonBox::RestoreDefaults | QDialogButtonBox::Close);
    buttons_->button(QDialogButtonBox::RestoreDefaults)
        ->setToolTip(tr("Use the default set of items, shown as icons only"));
    buttons_->button(QDialogButtonBox::RestoreDefaults)->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addLayout(lists, 1);
    layout->addLayout(modeRow);
    layout->addWidget(buttons_);

    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons_->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
            &TWToolbarPalette::restoreDefaults);
    connect(add_, &QPushButton::clicked, this, [this] {
        if (QListWidgetItem* chosen = allowed_->currentItem();
            chosen != nullptr && chosen->isSelected() && (chosen->flags() & Qt::ItemIsEnabled)) {
            // The new item goes right after the selected toolbar entry, so row 1 gives 2; with
            // nothing selected it goes to the end. A current row that is not selected does not
            // count.
            const int at = current_->currentRow() >= 0 && current_->currentItem()->isSelected()
                               ? current_->currentRow() + 1
                               : current_->count();
            addItem(chosen->data(kIdentifierRole).toString(), at);
        }
    });
    connect(allowed_, &QListWidget::itemActivated, this, [this](QListWidgetItem* chosen) {
        if (chosen->flags() & Qt::ItemIsEnabled) {
            addItem(chosen->data(kIdentifierRole).toString(), current_->count());
        }
    });
    connect(remove_, &QPushButton::clicked, this, [this] { removeItem(current_->currentRow()); });
    connect(up_, &QPushButton::clicked, this, [this] {
        const int row = current_->currentRow();
        moveItem(row, row - 1);
    });
    connect(down_, &QPushButton::clicked, this, [this] {
        // With four entries and row 1 the target is 3, and taking the entry out turns that into 2,
        // one place down. On the last row the target lies past the end and moveItem() refuses it.
        const int row = current_->currentRow();
        moveItem(row, row + 2);  // before the entry after the next
    });
    // `activated` fires for the user's choice alone, so refresh() can set the box without calling
    // back here.
    connect(mode_, &QComboBox::activated, this, [this](int index) {
        if (toolbar_) {
            toolbar_->setDisplayMode(
                static_cast<TWToolbar::DisplayMode>(mode_->itemData(index).toInt()));
        }
    });
    // The item a list shows as current is the chosen one, also when the list set it on its
    // own (as it does when reached by keyboard): Add and Remove act on what is highlighted.
    for (TWToolbarItemList* list : {allowed_, current_}) {
        connect(list, &QListWidget::currentItemChanged, this, [](QListWidgetItem* item) {
            if (item != nullptr && (item->flags() & Qt::ItemIsEnabled) && !item->isSelected()) {
                item->setSelected(true);
            }
        });
    }
    connect(allowed_, &QListWidget::itemSelectionChanged, this, &TWToolbarPalette::updateButtons);
    connect(current_, &QListWidget::itemSelectionChanged, this, &TWToolbarPalette::updateButtons);
    for (TWToolbarItemList* list : {allowed_, current_}) {
        // The drop is copied into the delayed call, since the one passed in lives only until
        // dropEvent() returns. With `this` as context, the call is cancelled if the dialog is gone
        // by then.
        list->onDrop = [this, onto = list->kind()](const TWToolbarItemList::Drop& drop) {
            // Once the drag has ended: the lists are rebuilt under it.
            QTimer::singleShot(0, this, [this, drop, onto] { dropped(drop, onto); });
        };
    }
    connect(toolbar_, &TWToolbar::layoutChanged, this, [this] {
        refresh(current_->currentItem() != nullptr && current_->currentItem()->isSelected()
                    ? current_->currentRow()
                    : -1);
    });

    refresh(-1);
    resize(sizeHint().expandedTo(QSize(620, 460)));
}

void TWToolbarPalette::refresh(int selectRow) {
    if (!toolbar_) {
        return;
    }
    const QStringList items = toolbar_->itemIdentifiers();
    const QString allowedChoice = allowed_->currentItem() != nullptr
                                      ? allowed_->currentItem()->data(kIdentifierRole).toString()
                                      : QString();
    // Clearing and filling would otherwise fire selection signals and run updateButtons() on
    // half-built lists. The signals stay blocked until the method ends, so updateButtons() is
    // called by hand as the last step.
    const QSignalBlocker quietAllowed(allowed_);
    const QSignalBlocker quietCurrent(current_);

    allowed_->clear();
    for (const QString& identifier : toolbar_->allowedItemIdentifiers()) {
        std::unique_ptr<ToolbarItem> item = toolbar_->paletteItem(identifier);
        if (item == nullptr) {
            continue;
        }
        auto* entry = new QListWidgetItem(toolbar_->paletteIcon(*item), item->paletteLabel());
        entry->setData(kIdentifierRole, identifier);
        entry->setToolTip(item->toolTip());
        if (!TWToolbar::isRepeatable(identifier) && items.contains(identifier)) {
            entry->setFlags(Qt::NoItemFlags);  // already in the toolbar, where it stands once
            entry->setToolTip(tr("Already in the toolbar"));
        }
        allowed_->addItem(entry);
        // An item that can stand once and has just been added comes back disabled, so it is not
        // selected again and Add goes grey.
        if (identifier == allowedChoice && (entry->flags() & Qt::ItemIsEnabled)) {
            allowed_->setCurrentItem(entry);
        }
    }

    current_->clear();
    for (const QString& identifier : items) {
        std::unique_ptr<ToolbarItem> item = toolbar_->paletteItem(identifier);
        if (item == nullptr) {
            continue;
        }
        auto* entry = new QListWidgetItem(toolbar_->paletteIcon(*item), item->paletteLabel());
        entry->setData(kIdentifierRole, identifier);
        entry->setToolTip(item->toolTip());
        current_->addItem(entry);
    }
    if (selectRow >= 0 && selectRow < current_->count()) {
        current_->setCurrentRow(selectRow);
    } else {
        current_->setCurrentRow(-1);
        current_->clearSelection();
    }
    mode_->setCurrentIndex(mode_->findData(static_cast<int>(toolbar_->displayMode())));
    updateButtons();
}

// A current entry that is not selected counts as no choice. With three entries, row 0 allows Down
// but not Up and row 2 Up but not Down; a lone entry can only be removed.
void TWToolbarPalette::updateButtons() {
    const QListWidgetItem* chosen = allowed_->currentItem();
    add_->setEnabled(chosen != nullptr && chosen->isSelected() &&
                     (chosen->flags() & Qt::ItemIsEnabled));
    const QListWidgetItem* entry = current_->currentItem();
    const int row = entry != nullptr && entry->isSelected() ? current_->currentRow() : -1;
    remove_->setEnabled(row >= 0);
    up_->setEnabled(row > 0);
    down_->setEnabled(row >= 0 && row < current_->count() - 1);
}

// Add, move and remove all reach the toolbar through here. refresh() comes after the change so
// that it reads the new identifiers, which makes `selectRow` a row of the new list, not the old.
void TWToolbarPalette::apply(QStringList items, int selectRow) {
    if (!toolbar_) {
        return;
    }
    toolbar_->setItemIdentifiers(items);
    refresh(selectRow);
}

// Inserts before `row`, after pulling it into the range from 0 to the item count. An item that may
// stand once is moved if already there: adding A at 3 to A, B, C becomes moveItem(0, 3) and gives
// B, C, A.
void TWToolbarPalette::addItem(const QString& identifier, int row) {
    if (!toolbar_) {
        return;
    }
    QStringList items = toolbar_->itemIdentifiers();
    row = std::clamp(row, 0, static_cast<int>(items.size()));
    if (!TWToolbar::isRepeatable(identifier)) {
        const int present = static_cast<int>(items.indexOf(identifier));
        if (present >= 0) {
            moveItem(present, row);
            return;
        }
    }
    items.insert(row, identifier);
    apply(items, row);
}

void TWToolbarPalette::moveItem(int from, int to) {
    if (!toolbar_) {
        return;
    }
    QStringList items = toolbar_->itemIdentifiers();
    // `to` is the row before which the entry goes, counted before it leaves its place.
    if (from < 0 || from >= items.size() || to < 0 || to > items.size()) {
        return;
    }
    const QString identifier = items.takeAt(from);
    // Taking an entry out shifts those after it up by one. Moving row 0 of A, B, C, D before row 3
    // inserts at 2 and gives B, C, A, D; moving row 3 before row 1 needs no correction.
    const int at = to > from ? to - 1 : to;
    items.insert(at, identifier);
    apply(items, at);
}

void TWToolbarPalette::removeItem(int row) {
    if (!toolbar_) {
        return;
    }
    QStringList items = toolbar_->itemIdentifiers();
    if (row < 0 || row >= items.size()) {
        return;
    }
    items.removeAt(row);
    // Selects the entry that moved up into the gap, or else the new last one: removing row 2 of
    // three leaves two, and min(2, 1) picks row 1.
    apply(items, items.isEmpty() ? -1 : std::min(row, static_cast<int>(items.size()) - 1));
}

// Source and target decide the edit: toolbar to toolbar moves, toolbar to allowed removes, allowed
// to toolbar adds, and allowed to allowed does nothing. The identifiers are read afresh because
// the toolbar may have changed since the drag began.
void TWToolbarPalette::dropped(const TWToolbarItemList::Drop& drop, TWToolbarItemList::Kind onto) {
    if (!toolbar_) {
        return;
    }
    const QStringList items = toolbar_->itemIdentifiers();
    if (drop.from == TWToolbarItemList::Kind::toolbar) {
        // The entry must still stand where the drag found it.
        if (drop.fromRow < 0 || drop.fromRow >= items.size() ||
            items[drop.fromRow] != drop.identifier) {
            return;
        }
        if (onto == TWToolbarItemList::Kind::toolbar) {
            moveItem(drop.fromRow, drop.toRow);
        } else {
            removeItem(drop.fromRow);
        }
        return;
    }
    if (onto == TWToolbarItemList::Kind::toolbar &&
        toolbar_->allowedItemIdentifiers().contains(drop.identifier)) {
        addItem(drop.identifier, drop.toRow);
    }
}

// Does not use apply() because two settings change, the items and the display mode; the refresh at
// the end shows both with nothing selected.
void TWToolbarPalette::restoreDefaults() {
    if (!toolbar_) {
        return;
    }
    toolbar_->setItemIdentifiers(toolbar_->defaultItemIdentifiers());
    toolbar_->setDisplayMode(toolbar_->defaultDisplayMode());
    refresh(-1);
}
