#include "ui/tw_table_view.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>

#include "platform/notification_center.h"
#include "platform/uri_list.h"

namespace {

const QString kUriList = QStringLiteral("text/uri-list");

bool carriesFiles(const QMimeData* mime) {
    return mime != nullptr && mime->hasFormat(kUriList);
}

}  // namespace

TWTableView::TWTableView(QWidget* parent) : QTableView(parent) {
    QScrollBar* bar = verticalScrollBar();
    // The user's scrolling (or a shorter list) decides whether the view follows its end...
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int value) { followsEnd_ = value >= bar->maximum(); });
    // ...and a longer list, or a horizontal bar taking room, moves the end while it does.
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (followsEnd_) {
            bar->setValue(maximum);
        }
    });
}

void TWTableView::setPlaceholderText(const QString& text) {
    placeholder_ = text;
    describeContents();
    viewport()->update();
}

void TWTableView::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    if (model == nullptr) {
        return;
    }
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(model, signal, this, &TWTableView::describeContents);
    }
    connect(model, &QAbstractItemModel::modelReset, this, &TWTableView::describeContents);
    describeContents();
}

bool TWTableView::isEmpty() const {
    return model() == nullptr || model()->rowCount() == 0;
}

void TWTableView::describeContents() {
    const QString description = isEmpty() ? placeholder_ : QString();
    if (accessibleDescription() != description) {
        setAccessibleDescription(description);
    }
}

void TWTableView::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    drawFocusRow();
    if (!isEmpty() || placeholder_.isEmpty()) {
        return;
    }
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const QRect room = viewport()->rect().adjusted(12, 12, -12, -12);
    painter.drawText(room, Qt::AlignCenter | Qt::TextWordWrap, placeholder_);
}

void TWTableView::drawFocusRow() {
    const QModelIndex current = currentIndex();
    if (!hasFocus() || !current.isValid()) {
        return;
    }
    const QModelIndex first = model()->index(current.row(), 0);
    const QModelIndex last = model()->index(current.row(), model()->columnCount() - 1);
    const QRect row = visualRect(first).united(visualRect(last));
    if (row.isEmpty()) {
        return;
    }
    QStyleOptionFocusRect frame;
    frame.initFrom(this);
    frame.rect = row.adjusted(0, 0, -1, -1);
    frame.backgroundColor = palette().color(QPalette::Base);
    frame.state |= QStyle::State_KeyboardFocusChange;
    QPainter painter(viewport());
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, this);
}

void TWTableView::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    viewport()->update();  // the row's frame
}

void TWTableView::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void TWTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    viewport()->update();  // the frame moves with the row, not the cell
}

void TWTableView::keepEndInView() {
    if (followsEnd_) {
        updateGeometries();
        scrollToBottom();
    }
}

void TWTableView::keyPressEvent(QKeyEvent* event) {
    // Backspace, the key the Mac labels Delete, and Delete, the key Linux file lists remove
    // with, do the same.
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        NotificationCenter::defaultCenter().postNotificationName(kRemoveRecordNotification);
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Copy) && onCopy) {
        onCopy();
        event->accept();
        return;
    }
    // Some platforms send the Menu key as a context menu event too; the menu opens once.
    const bool menuKey = event->key() == Qt::Key_Menu ||
                         (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
    if (menuKey && onContextMenu) {
        onContextMenu(keyboardMenuPoint());
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TWTableView::contextMenuEvent(QContextMenuEvent* event) {
    if (!onContextMenu) {
        QTableView::contextMenuEvent(event);
        return;
    }
    onContextMenu(event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                              : keyboardMenuPoint());
    event->accept();
}

QPoint TWTableView::keyboardMenuPoint() const {
    QRect row = visualRect(currentIndex());
    if (!row.isValid() || !viewport()->rect().intersects(row)) {
        row = QRect(viewport()->rect().topLeft(), QSize(0, 0));
    }
    return viewport()->mapToGlobal(QPoint(viewport()->rect().left() + 8, row.bottom()));
}

void TWTableView::dragEnterEvent(QDragEnterEvent* event) {
    if (carriesFiles(event->mimeData()) && event->source() != this) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void TWTableView::dragMoveEvent(QDragMoveEvent* event) {
    // Every place on the table takes the drop, on a row or between rows.
    if (carriesFiles(event->mimeData()) && event->source() != this) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void TWTableView::startDrag(Qt::DropActions) {
    QMimeData* carried = onDragOut ? onDragOut() : nullptr;
    if (carried == nullptr) {
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(carried);
    drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
}

void TWTableView::dropEvent(QDropEvent* event) {
    const QMimeData* mime = event->mimeData();
    // Rows dragged out and let go over the table itself add nothing.
    if (!carriesFiles(mime) || event->source() == this) {
        event->ignore();
        return;
    }
    // The raw bytes of the list, not QUrl's decoding: names that are not UTF-8 stay exact.
    const QByteArray bytes = mime->data(kUriList);
    std::vector<std::string> paths = filePathsFromUriList(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    event->acceptProposedAction();
    if (onDrop) {
        onDrop(std::move(paths));
    }
}
