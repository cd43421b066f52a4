#pragma once

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QString>
#include <vector>

#include "model/file_entry.h"

class QMimeData;
class TWTableView;

// The setting of Edit > Copy Checksums in Lower Case.
inline constexpr const char* kCopyLowerCaseSetting = "copy_checksums_lower_case";
class TWTallwick;

// What the file table offers for its selected rows, in its context menu (the right mouse
// button, the Menu key or Shift+F10): Copy (also Ctrl+C in the table), which puts them on the
// clipboard as checksum-list lines named as a saved list names them, each in the form the tool
// of its kind reads; Copy Checksum (in lower case while the setting kCopyLowerCaseSetting, on
// by default, says so); Copy Path; Open Containing Folder in the desktop's file manager (or,
// with none, a sheet that gives the folder's path to copy); Recalculate Selected; Recalculate
// Failed and Errors, which takes every failed and error row whatever is selected; Remove.
class TableMenu : public QObject {
    Q_OBJECT
public:
    explicit TableMenu(TWTableView* table);
    void setController(TWTallwick* controller) { controller_ = controller; }

    // What each copy command puts on the clipboard for the present selection.
    QString selectionAsListLines() const;
    QString selectionChecksums() const;
    QString selectionPaths() const;
    // What dragging the selection out carries: the files as a text/uri-list and their lines
    // as text, as Copy makes them; null when nothing is selected.
    QMimeData* selectionForDragging() const;

    // The menu, its entries enabled for the present selection.
    QMenu* menu();

private:
    // The selected rows' records, in the table's order.
    std::vector<FileEntryRef> selectedRecords() const;
    void toClipboard(const QString& text) const;
    QAction* entry(const QString& title, const char* objectName, void (TableMenu::*run)());
    void copy();
    void copyChecksums();
    void copyPaths();
    void openFolder();
    void recalculate();
    void recalculateFailed();
    void remove();

    TWTableView* table_;
    TWTallwick* controller_ = nullptr;
    QMenu* menu_;
    QAction* copy_ = nullptr;
    QAction* recalculateFailed_ = nullptr;
};
