/*
 * Collects the keys that work in a window by walking its menus, shortcut objects and buttons, and
 * lists them in a searchable dialog. The collectors append to one vector, menus first, and the
 * dialog puts a heading over each run of entries with the same group. Showing the dialog rebuilds
 * the tree from the window as it is at that moment. Searching only hides and unhides rows of the
 * tree already built.
 */
#include "ui/shortcuts_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/screen_fit.h"

namespace {

constexpr QSize kWindowSize(700, 600);

// A command's title as the user reads it: without the mnemonic's "&" and the "…" that
// promises a dialog.
QString plain(const QString& title) {
    // "&Open…" becomes "Open" and "Cut && Paste" becomes "Cut & Paste"; an "&" that ends the title
    // marks nothing and is kept.
    QString text;
    for (qsizetype i = 0; i < title.size(); ++i) {
        if (title[i] == QLatin1Char('&') && i + 1 < title.size()) {
            ++i;  // "&&" is one "&"; "&x" is "x"
        }
        text.append(title[i]);
    }
    if (text.endsWith(QChar(0x2026))) {
        text.chop(1);
    }
    return text.trimmed();
}

// Empty sequences are dropped, so a command without keys gives "", which the callers take as the
// sign to leave it out.
QString keysText(const QList<QKeySequence>& keys) {
    QStringList words;
    for (const QKeySequence& key : keys) {
        if (!key.isEmpty()) {
            words.append(key.toString(QKeySequence::NativeText));
        }
    }
    return words.join(QStringLiteral(", "));
}

// The name of the part of the window that `widget` stands in, for the group of its keys.
QString groupOf(const QWidget* widget) {
    // Climbs from `widget` itself to the nearest named ancestor and stops before the window, whose
    // own accessible name is therefore not used. A null `widget` gets the general name too.
    for (; widget != nullptr && !widget->isWindow(); widget = widget->parentWidget()) {
        if (!widget->accessibleName().isEmpty()) {
            return widget->accessibleName();
        }
    }
    return QObject::tr("Window");
}

void addMenu(std::vector<KeyboardShortcut>& out, QSet<const QMenu*>& seen, const QMenu& menu,
             const QString& group) {
    // Noted before going deeper, so that addMenus(), which later goes through the QMenu children
    // of the window, does not list this menu twice.
    seen.insert(&menu);
    for (const QAction* action : menu.actions()) {
        // An entry that opens a submenu is replaced by the submenu's own entries, under a group
        // such as "File → Recent".
        if (action->menu() != nullptr) {
            addMenu(out, seen, *action->menu(),
                    group + QStringLiteral(" \u2192 ") + plain(action->menu()->title()));
            continue;
        }
        const QString keys = keysText(action->shortcuts());
        if (!action->isSeparator() && !keys.isEmpty()) {
            out.push_back({group, plain(action->text()), keys});
        }
    }
}

void addMenus(std::vector<KeyboardShortcut>& out, const QWidget& window) {
    QSet<const QMenu*> seen;
    if (const auto* main = qobject_cast<const QMainWindow*>(&window); main != nullptr) {
        // menuBar() makes an empty bar when the window has none, so the pointer can be used
        // without a test.
        for (const QAction* entry : main->menuBar()->actions()) {
            if (entry->menu() != nullptr) {
                addMenu(out, seen, *entry->menu(), plain(entry->menu()->title()));
            }
        }
    }
    // The context menus of the window's widgets.
    for (const QMenu* menu : window.findChildren<QMenu*>()) {
        const QWidget* owner = menu->parentWidget();
        // The search for children is recursive and also enters dialogs that belong to the window,
        // hence the test of the owner's window. A submenu owned by another menu fails that test,
        // as a menu is a window of its own; it is reached through its parent menu's actions
        // instead.
        if (seen.contains(menu) || owner == nullptr || owner->window() != &window ||
            qobject_cast<const QMenuBar*>(owner) != nullptr) {
            continue;
        }
        const QString title = menu->title().isEmpty()
                                  ? QObject::tr("%1 context menu").arg(groupOf(owner))
                                  : plain(menu->title());
        addMenu(out, seen, *menu, title);
    }
}

void addShortcuts(std::vector<KeyboardShortcut>& out, const QWidget& window) {
    for (const QShortcut* shortcut : window.findChildren<QShortcut*>()) {
        const QWidget* owner = qobject_cast<const QWidget*>(shortcut->parent());
        const QString keys = keysText(shortcut->keys());
        if (owner == nullptr || owner->window() != &window || keys.isEmpty() ||
            !shortcut->isEnabled()) {
            continue;
        }
        // A QShortcut has no title, so its What's This text names the command, with the tooltip of
        // its widget as the substitute.
        const QString what =
            shortcut->whatsThis().isEmpty() ? owner->toolTip() : shortcut->whatsThis();
        out.push_back({groupOf(owner), what, keys});
    }
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(button->text());
        // Text without a mnemonic gives an empty sequence. isHidden() asks about the button
        // itself, so one that is out of sight only because its parent is hidden still counts.
        if (button->window() != &window || mnemonic.isEmpty() || button->isHidden()) {
            continue;
        }
        const QString what =
            button->toolTip().isEmpty() ? plain(button->text()) : button->toolTip();
        // The search for a group starts at the parent, or a button with an accessible name would
        // become a group of its own.
        out.push_back({groupOf(button->parentWidget()), what, keysText({mnemonic})});
    }
}

}  // namespace

std::vector<KeyboardShortcut> shortcutsOf(const QWidget& window) {
    std::vector<KeyboardShortcut> out;
    addMenus(out, window);
    addShortcuts(out, window);
    return out;
}

// `window` is both the dialog's parent, which deletes it, and the window whose keys fill() reads.
ShortcutsWindow::ShortcutsWindow(QWidget* window) : QDialog(window), window_(window) {
    setObjectName(QStringLiteral("window_shortcuts"));
    setWindowTitle(tr("Keyboard Shortcuts"));
    // Beside the main window, not over it: both stay usable.
    setModal(false);

    searchField_ = new QLineEdit;
    searchField_->setObjectName(QStringLiteral("searchField_shortcuts"));
    searchField_->setPlaceholderText(tr("Search commands and keys"));
    searchField_->setAccessibleName(tr("Search the shortcuts"));
    searchField_->setClearButtonEnabled(true);
    auto* searchCaption = new QLabel(tr("&Search:"));
    // Makes the mnemonic in the caption move the focus to the field.
    searchCaption->setBuddy(searchField_);

    list_ = new QTreeWidget;
    list_->setObjectName(QStringLiteral("list_shortcuts"));
    list_->setAccessibleName(tr("Keyboard shortcuts"));
    list_->setColumnCount(2);
    list_->setHeaderLabels({tr("Command"), tr("Keys")});
    // Headings show no arrow and cannot be folded, so the list stays as open as expandAll() leaves
    // it.
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    list_->setUniformRowHeights(true);
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // Stretching the last section would override the resize mode just given to the keys column.
    list_->header()->setStretchLastSection(false);

    auto* close = new QPushButton(tr("Close"));
    close->setObjectName(QStringLiteral("button_closeShortcuts"));
    // Enter in the search field must not close the window.
    close->setAutoDefault(false);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(searchCaption);
    searchRow->addWidget(searchField_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    setTabOrder(searchField_, list_);
    setTabOrder(list_, close);

    connect(searchField_, &QLineEdit::textChanged, this, &ShortcutsWindow::search);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

void ShortcutsWindow::fill() {
    list_->clear();
    QTreeWidgetItem* group = nullptr;
    for (const KeyboardShortcut& shortcut : shortcutsOf(*window_)) {
        // Only neighbours are compared: groups that arrive as A, B, A make three headings, so the
        // order of shortcutsOf() matters here.
        if (group == nullptr || group->text(0) != shortcut.group) {
            group = new QTreeWidgetItem(list_, {shortcut.group});
            // Takes effect only on an item that is already in a tree, which passing `list_` to the
            // constructor sees to.
            group->setFirstColumnSpanned(true);
            // Without the selectable flag a heading cannot be picked like an entry.
            group->setFlags(Qt::ItemIsEnabled);
            QFont bold = list_->font();
            bold.setBold(true);
            group->setFont(0, bold);
        }
        auto* entry = new QTreeWidgetItem(group, {shortcut.command, shortcut.keys});
        entry->setData(0, Qt::AccessibleTextRole,
                       shortcut.command + QStringLiteral(", ") + shortcut.keys);
        entry->setToolTip(0, shortcut.command);  // whole, where the column cuts it short
    }
    // New items start folded, and the user has no means to open them here.
    list_->expandAll();
}

void ShortcutsWindow::search(const QString& text) {
    // Each word must occur somewhere in the group, command or keys, in any order: "ctrl file"
    // keeps an entry with Ctrl+O in the group File. Empty text gives no words, so every entry
    // stays.
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (int g = 0; g < list_->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = list_->topLevelItem(g);
        bool any = false;
        for (int e = 0; e < group->childCount(); ++e) {
            QTreeWidgetItem* entry = group->child(e);
            const QString haystack = group->text(0) + QLatin1Char(' ') + entry->text(0) +
                                     QLatin1Char(' ') + entry->text(1);
            bool shown = true;
            for (const QString& word : words) {
                shown = shown && haystack.contains(word, Qt::CaseInsensitive);
            }
            entry->setHidden(!shown);
            any = any || shown;
        }
        // A heading goes when none of its entries is left.
        group->setHidden(!any);
    }
}

void ShortcutsWindow::showShortcuts() {
    fill();
    searchField_->clear();
    searchField_->setFocus();
    resize(kWindowSize);
    // Fitted twice: first centred on the main window's screen with an assumed frame, then, once
    // shown, with the frame the window system reports, moving only as far as needed.
    fitOnScreen(*this, true, window_ != nullptr ? window_->screen() : nullptr);
    show();
    fitOnScreen(*this, false);
    raise();
    activateWindow();
}
