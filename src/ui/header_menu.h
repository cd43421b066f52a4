#pragma once

#include <QObject>
#include <QPoint>
#include <array>

#include "ui/file_columns.h"

class ColumnWidths;
class QAction;
class QHeaderView;
class QMenu;
class QTableView;

// The file table header's menu: an entry for each column that shows or hides it (File always
// shows). It opens on a right click on the header, and with the Menu key or Shift+F10 while
// the header has the focus (Tab reaches it). The user may drag the columns into another order.
// The columns shown and their order are kept in the settings, by the columns' keys.
class HeaderMenu : public QObject {
    Q_OBJECT
public:
    HeaderMenu(QTableView* view, ColumnWidths* widths);

    // The menu, which the window's View menu also holds.
    QMenu* menu() const { return menu_; }
    // Opens the menu at a point of the screen.
    void popup(QPoint global);
    // The entry that shows or hides `column`.
    QAction* entry(int column) const { return entries_[static_cast<std::size_t>(column)]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setShown(int column, bool shown);
    void restore();
    void save() const;
    QPoint keyboardPoint() const;

    QHeaderView* header_;
    ColumnWidths* widths_;
    QMenu* menu_;
    std::array<QAction*, columns::count> entries_{};
    bool restoring_ = false;
};
