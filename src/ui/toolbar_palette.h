#pragma once

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <functional>

#include "ui/toolbar.h"

// One of the palette's two lists of toolbar items. Entries are dragged between the lists and
// within the toolbar's list; each list tells the palette what was dropped where and leaves
// the change to it.
class TWToolbarItemList : public QListWidget {
    Q_OBJECT
public:
    enum class Kind { allowed, toolbar };
    // A dropped entry: its identifier, the list it came from and its row there, and the row
    // before which it was dropped.
    struct Drop {
        QString identifier;
        Kind from = Kind::allowed;
        int fromRow = -1;
        int toRow = -1;
    };

    TWToolbarItemList(Kind kind, QWidget* parent = nullptr);
    Kind kind() const { return kind_; }
    std::function<void(const Drop&)> onDrop;

    // What dragging these entries carries (one entry at a time).
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;

protected:
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool accepts(const QMimeData* dragged) const;
    const Kind kind_;
};

// The customization palette: a sheet over the window that shows the items the toolbar allows,
// in their order, beside the items it holds. The user adds, removes and reorders items by
// dragging or with the buttons, goes back to the default set, and chooses how the items show.
// Every change applies to the toolbar at once and is saved with it.
class TWToolbarPalette : public QDialog {
    Q_OBJECT
public:
    TWToolbarPalette(TWToolbar* toolbar, QWidget* parent);

    TWToolbarItemList* allowedList() const { return allowed_; }
    TWToolbarItemList* toolbarList() const { return current_; }

private:
    // Shows the toolbar's state; `selectRow` is the toolbar list's row to select (-1: none).
    void refresh(int selectRow);
    void updateButtons();
    void apply(QStringList items, int selectRow);
    void addItem(const QString& identifier, int row);
    void moveItem(int from, int to);
    void removeItem(int row);
    void dropped(const TWToolbarItemList::Drop& drop, TWToolbarItemList::Kind onto);
    void restoreDefaults();

    QPointer<TWToolbar> toolbar_;
    TWToolbarItemList* allowed_ = nullptr;
    TWToolbarItemList* current_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    QComboBox* mode_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};
