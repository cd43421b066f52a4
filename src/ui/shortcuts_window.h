#pragma once

#include <QDialog>
#include <QKeySequence>
#include <QString>
#include <vector>

class QLineEdit;
class QTreeWidget;

// One key that does something in a window: the keys, the command's name, and where it lives
// (a menu's title, "Files context menu", "Filter bar").
struct KeyboardShortcut {
    QString group;
    QString command;
    QString keys;  // in the platform's words ("Ctrl+O"), several separated by ", "
};

// Every shortcut `window` offers, gathered from the things themselves: the actions of its menus
// (the menu bar's and the context menus'), its QShortcuts, and the buttons' mnemonics (Alt and
// the underlined letter). In the menus' order, then the window's.
std::vector<KeyboardShortcut> shortcutsOf(const QWidget& window);

// Help → Keyboard Shortcuts: the shortcuts of a window in a list by group, with a search field
// that keeps the entries whose command, keys or group hold its words. Gathered afresh each
// time it is shown; a window of its own beside its parent, read by assistive technology as a
// tree of groups and entries.
class ShortcutsWindow : public QDialog {
    Q_OBJECT
public:
    explicit ShortcutsWindow(QWidget* window);

    // Gathers the window's shortcuts again, clears the search, fits the screen and shows.
    void showShortcuts();
    // Keeps the entries that `text` matches, every one when it is empty.
    void search(const QString& text);

private:
    void fill();

    QWidget* window_;
    QLineEdit* searchField_ = nullptr;
    QTreeWidget* list_ = nullptr;
};
