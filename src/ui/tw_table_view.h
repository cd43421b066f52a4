#pragma once

#include <QMimeData>
#include <QTableView>
#include <functional>
#include <string>
#include <vector>

// The file table. Backspace and Delete post the remove notification, Copy goes to `onCopy`, the
// Menu key and Shift+F10 open the context menu; every other key gets the table's own handling.
// Lists of files and folders dropped anywhere on it go to `onDrop` as exact byte paths.
//
// The table follows its end as a terminal does: while its last row is in view, rows that
// arrive keep the new last row in view; once the user scrolls up, the view stays where they
// put it, until they scroll back to the end.
class TWTableView : public QTableView {
    Q_OBJECT
public:
    explicit TWTableView(QWidget* parent = nullptr);
    std::function<void(std::vector<std::string>)> onDrop;
    // Shows the context menu at a point of the screen: where the mouse was pressed, or for
    // the Menu key and Shift+F10 beside the row the user is on.
    std::function<void(QPoint)> onContextMenu;
    // Copy (Ctrl+C) in the table.
    std::function<void()> onCopy;
    // What dragging the selected rows out of the table carries: their files and their lines;
    // null for nothing to drag.
    std::function<QMimeData*()> onDragOut;

    // What the empty table shows in its middle, and gives as its accessible description.
    void setPlaceholderText(const QString& text);
    const QString& placeholderText() const { return placeholder_; }
    void setModel(QAbstractItemModel* model) override;

    // Whether the view follows its end (its last row was in view when it last scrolled).
    bool followsEnd() const { return followsEnd_; }
    // Brings the last row into view now if the view follows its end, with the scroll range
    // brought up to date first (Qt lays out appended rows only later).
    void keepEndInView();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // While the table has the focus, a focus frame goes round the whole current row (Qt sets
    // the first row current when the focus comes by the keyboard and none is).
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool isEmpty() const;
    void drawFocusRow();
    QPoint keyboardMenuPoint() const;
    void describeContents();

    bool followsEnd_ = true;
    QString placeholder_;
};
