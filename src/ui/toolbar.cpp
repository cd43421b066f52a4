/*
 * Builds a toolbar from a list of item identifiers and lets the user rearrange it. Each identifier
 * is resolved first among the built-in items and then by the delegate; the resulting item is
 * turned into an action, which a slot owns while the toolbar shows it. A change to the items or
 * the display mode throws all the actions away and makes them again, so the identifier list and
 * the mode are the real state. With autosaving on, that state and the visibility go to QSettings,
 * and setDelegate() reads them back, so autosaving must be switched on before the delegate is set.
 */
#include "ui/toolbar.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <algorithm>
#include <optional>

#include "ui/icons.h"
#include "ui/screen_fit.h"
#include "ui/toolbar_palette.h"

namespace {

// These keys stand in the settings group named after the toolbar's identifier. Renaming one makes
// layouts that are already saved look as if they had never been stored.
constexpr const char* kItemsKey = "items";
constexpr const char* kDisplayModeKey = "displayMode";
constexpr const char* kShownKey = "shown";

// The images of the items every toolbar makes, drawn like the program's own set.
constexpr const char* kPrintImage =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 48">
<defs>
<linearGradient id="b" gradientUnits="userSpaceOnUse" x1="0" y1="16" x2="0" y2="37">
<stop offset="0" stop-color="#c4cad2"/><stop offset="1" stop-color="#8b939d"/></linearGradient>
<linearGradient id="p" gradientUnits="userSpaceOnUse" x1="0" y1="3" x2="0" y2="45">
<stop offset="0" stop-color="#ffffff"/><stop offset="1" stop-color="#dde2e8"/></linearGradient>
</defs>
<path d="M13 4 H35 V17 H13 Z" fill="url(#p)" stroke="#5c636c" stroke-width="2" stroke-linejoin="round"/>
<rect x="3" y="16" width="42" height="20" rx="3.5" fill="url(#b)" stroke="#4a5059" stroke-width="2"/>
<circle cx="38.5" cy="22" r="2.2" fill="#72c656" stroke="#235c17" stroke-width="1"/>
<path d="M11 29 H37 V45 H11 Z" fill="url(#p)" stroke="#5c636c" stroke-width="2" stroke-linejoin="round"/>
<path d="M15.5 34.5 H32.5 M15.5 39.5 H27.5" fill="none" stroke="#8b939d" stroke-width="2" stroke-linecap="round"/>
</svg>)svg";

constexpr const char* kCustomizeImage =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 48">
<defs>
<linearGradient id="s" gradientUnits="userSpaceOnUse" x1="0" y1="4" x2="0" y2="22">
<stop offset="0" stop-color="#f4f6f8"/><stop offset="1" stop-color="#c4cad2"/></linearGradient>
<linearGradient id="t" gradientUnits="userSpaceOnUse" x1="0" y1="27" x2="0" y2="45">
<stop offset="0" stop-color="#ffcb45"/><stop offset="1" stop-color="#f08a00"/></linearGradient>
</defs>
<rect x="3" y="4" width="42" height="18" rx="3.5" fill="url(#s)" stroke="#4a5059" stroke-width="2"/>
<rect x="8" y="8.5" width="9" height="9" rx="2" fill="#72c656" stroke="#235c17" stroke-width="1.5"/>
<rect x="20" y="8.5" width="9" height="9" rx="2" fill="#5ea6ec" stroke="#163f78" stroke-width="1.5"/>
<rect x="32" y="8.5" width="9" height="9" rx="2" fill="none" stroke="#5c636c" stroke-width="1.5" stroke-dasharray="2.5 1.5"/>
<rect x="25" y="29" width="15" height="15" rx="2.5" fill="url(#t)" stroke="#955400" stroke-width="2"/>
<path d="M20 38 Q10 36 12 25" fill="none" stroke="#2868bd" stroke-width="3" stroke-linecap="round"/>
<path d="M7 27.5 L12 21.5 L17 27.5 Z" fill="#2868bd" stroke="#2868bd" stroke-width="1.5" stroke-linejoin="round"/>
</svg>)svg";

// The images of the separator and the two spaces serve the palette. In the toolbar itself
// rebuild() makes a real separator or an empty widget for them and never reads their image.
constexpr const char* kSeparatorImage =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 48">
<rect x="4" y="8" width="40" height="32" rx="4" fill="none" stroke="#8b939d" stroke-width="1.5" stroke-dasharray="3 2.5"/>
<path d="M24 12 V36" fill="none" stroke="#4a5059" stroke-width="3" stroke-linecap="round"/>
</svg>)svg";

constexpr const char* kSpaceImage =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 48">
<rect x="13" y="8" width="22" height="32" rx="4" fill="#ffffff" fill-opacity="0.5" stroke="#5c636c" stroke-width="1.5" stroke-dasharray="3 2.5"/>
</svg>)svg";

constexpr const char* kFlexibleSpaceImage =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 48">
<rect x="3" y="8" width="42" height="32" rx="4" fill="#ffffff" fill-opacity="0.5" stroke="#5c636c" stroke-width="1.5" stroke-dasharray="3 2.5"/>
<path d="M11 24 H37" fill="none" stroke="#4a5059" stroke-width="2.5" stroke-linecap="round"/>
<path d="M16 18.5 L10.5 24 L16 29.5 M32 18.5 L37.5 24 L32 29.5" fill="none" stroke="#4a5059" stroke-width="2.5" stroke-linecap="round" stroke-linejoin="round"/>
</svg>)svg";

// An item that shows a view: a pop-up and the like.
constexpr const char* kViewImage =
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 48 48">
<defs>
<linearGradient id="f" gradientUnits="userSpaceOnUse" x1="0" y1="13" x2="0" y2="35">
<stop offset="0" stop-color="#ffffff"/><stop offset="1" stop-color="#dde2e8"/></linearGradient>
<linearGradient id="a" gradientUnits="userSpaceOnUse" x1="0" y1="13" x2="0" y2="35">
<stop offset="0" stop-color="#5ea6ec"/><stop offset="1" stop-color="#2868bd"/></linearGradient>
</defs>
<rect x="2" y="13" width="44" height="22" rx="4" fill="url(#f)" stroke="#5c636c" stroke-width="2"/>
<path d="M31 14 H42 Q45 14 45 17 V31 Q45 34 42 34 H31 Z" fill="url(#a)"/>
<path d="M34.5 22 L38 25.5 L41.5 22" fill="none" stroke="#ffffff" stroke-width="2.5" stroke-linecap="round" stroke-linejoin="round"/>
<path d="M8 24 H24" fill="none" stroke="#4a5059" stroke-width="3" stroke-linecap="round"/>
</svg>)svg";

// Callers keep the result in a function-local static, so each image is converted once, on first
// use, and then shared by all toolbars.
QIcon svgIcon(const char* svg) {
    return iconFromSvg(QByteArray(svg));
}

// A space in the toolbar: a fixed gap, or a flexible one that takes the room left over.
class SpacerAction : public QWidgetAction {
public:
    // The width counts only for a fixed space; a flexible one ignores it.
    SpacerAction(bool flexible, int width) : QWidgetAction(nullptr), flexible_(flexible) {
        width_ = width;
    }

protected:
    QWidget* createWidget(QWidget* parent) override {
        auto* space = new QWidget(parent);
        if (flexible_) {
            // Expanding makes the toolbar's layout hand this widget the spare room, which pushes
            // the items after it towards the far end.
            space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        } else {
            space->setFixedWidth(width_);
        }
        return space;
    }

private:
    bool flexible_;
    int width_ = 0;
};

// An item that shows one of the window's own widgets. The widget can stand in one place
// only: when the toolbar lets go of it, it goes back to the window, hidden. Where the
// toolbar shows labels, the item's label stands under the view.
class ViewAction : public QWidgetAction {
public:
    // The view's parent at this moment is remembered as its home, so the view must already be back
    // in its window when the action is made. rebuild() sees to that by clearing the toolbar first.
    // The size limits are set on the view itself and stay with it after it goes home.
    ViewAction(const ToolbarItem& item, bool withLabel)
        : QWidgetAction(nullptr),
          view_(item.view()),
          home_(item.view()->parentWidget()),
          label_(item.label()),
          withLabel_(withLabel) {
        view_->setMinimumSize(item.minSize());
        view_->setMaximumSize(item.maxSize());
    }

protected:
    // Qt calls this for each container that wants to show the action. The view is wrapped in a
    // box, so the toolbar can delete the box later without touching the view.
    QWidget* createWidget(QWidget* parent) override {
        if (!view_ || inUse_) {
            return nullptr;  // shown elsewhere already (in the toolbar's overflow menu, say)
        }
        inUse_ = true;
        auto* box = new QWidget(parent);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        view_->setParent(box);
        if (withLabel_) {
            // The view stands where the buttons' images are, its label in line with theirs.
            box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
            auto* caption = new QLabel(label_, box);
            caption->setAlignment(Qt::AlignHCenter);
            // With a buddy set, a mnemonic in the label moves the focus to the view.
            caption->setBuddy(view_);
            // The equal stretches above and below centre the view in the height left over by the
            // caption, which stays at the bottom.
            layout->addStretch(1);
            layout->addWidget(view_, 0, Qt::AlignHCenter);
            layout->addStretch(1);
            layout->addWidget(caption, 0, Qt::AlignHCenter);
            layout->setContentsMargins(0, 0, 0, captionLift(parent, caption));
        } else {
            layout->addWidget(view_, 0, Qt::AlignHCenter);
        }
        // Changing a widget's parent hides it, so it has to be shown again explicitly.
        view_->show();
        return box;
    }

    // Undoes createWidget(). The view must leave the box before the box is deleted, because a
    // widget deletes its children with it.
    void deleteWidget(QWidget* widget) override {
        // The view may have been destroyed along with its window, which leaves the guarded pointer
        // null, or may stand in another box; in both cases only the box goes.
        if (view_ && view_->parentWidget() == widget) {
            view_->hide();
            view_->setParent(home_);
            // From here on createWidget() may take the view again.
            inUse_ = false;
        }
        widget->hide();
        widget->deleteLater();
    }

private:
    // How far above the item's bottom the caption stands so that its text lines up with
    // the buttons' labels: a button centres its label in the room under its image and
    // inside its frame, which a button made like the toolbar's measures.
    static int captionLift(QWidget* toolbar, const QLabel* caption) {
        // The parent is not a toolbar when the action is shown elsewhere, for instance in a menu;
        // there are no button labels to line up with, so the caption is not lifted.
        const auto* bar = qobject_cast<QToolBar*>(toolbar);
        if (bar == nullptr) {
            return 0;
        }
        QToolButton probe;
        probe.setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        probe.setIconSize(bar->iconSize());
        // A blank pixmap of the right size is enough, since only the size hint is read and the
        // probe is never shown.
        probe.setIcon(QIcon(QPixmap(bar->iconSize())));
        probe.setText(caption->text());
        probe.setAutoRaise(true);
        const int button = probe.sizeHint().height();
        const int underImage = button - bar->iconSize().height() - 2;  // the style's gap
        // With icons 32 high, a probe 58 high and a caption 16 high, the room under the image is
        // 58 - 32 - 2 = 24 and the lift is (24 - 16) / 2 = 4. A caption taller than that room
        // would give a negative margin, so the result stops at 0.
        return std::max(0, (underImage - caption->sizeHint().height()) / 2);
    }

    // Both pointers are guarded because the window owns these widgets and may delete them while
    // the action still exists.
    QPointer<QWidget> view_;
    QPointer<QWidget> home_;
    QString label_;
    bool withLabel_;
    bool inUse_ = false;
};

// The inverse of displayModeKey(), found by comparing with each mode's key so that the two cannot
// drift apart. Missing or unknown text gives no value, and the caller then keeps the mode it has.
std::optional<TWToolbar::DisplayMode> parseDisplayMode(const QString& text) {
    for (auto mode : {TWToolbar::DisplayMode::iconOnly, TWToolbar::DisplayMode::textOnly,
                      TWToolbar::DisplayMode::iconAndText}) {
        if (text == displayModeKey(mode)) {
            return mode;
        }
    }
    return std::nullopt;
}

}  // namespace

// The translated name, for display only; what is saved comes from displayModeKey().
QString displayModeTitle(TWToolbar::DisplayMode mode) {
    switch (mode) {
        case TWToolbar::DisplayMode::iconOnly:
            return TWToolbar::tr("Icon Only");
        case TWToolbar::DisplayMode::textOnly:
            return TWToolbar::tr("Text Only");
        case TWToolbar::DisplayMode::iconAndText:
            break;
    }
    return TWToolbar::tr("Icon and Text");
}

// These texts are written to the settings, so they are not translated and must stay as they are: a
// changed key would no longer be recognised in a saved configuration.
QString displayModeKey(TWToolbar::DisplayMode mode) {
    switch (mode) {
        case TWToolbar::DisplayMode::iconOnly:
            return QStringLiteral("icon only");
        case TWToolbar::DisplayMode::textOnly:
            return QStringLiteral("text only");
        case TWToolbar::DisplayMode::iconAndText:
            break;
    }
    return QStringLiteral("icon and text");
}

// Like the other identifiers below, this text is saved in the item list and serves as the action's
// object name. If it changed, validItems() would drop the old text from saved layouts unless the
// delegate knew it. The static makes it possible to return a reference.
const QString& TWToolbar::separatorItemIdentifier() {
    static const QString identifier = QStringLiteral("Separator Toolbar Item");
    return identifier;
}

const QString& TWToolbar::spaceItemIdentifier() {
    static const QString identifier = QStringLiteral("Space Toolbar Item");
    return identifier;
}

const QString& TWToolbar::flexibleSpaceItemIdentifier() {
    static const QString identifier = QStringLiteral("Flexible Space Toolbar Item");
    return identifier;
}

const QString& TWToolbar::printItemIdentifier() {
    static const QString identifier = QStringLiteral("Print Toolbar Item");
    return identifier;
}

const QString& TWToolbar::customizeToolbarItemIdentifier() {
    static const QString identifier = QStringLiteral("Customize Toolbar Item");
    return identifier;
}

bool TWToolbar::isRepeatable(const QString& identifier) {
    return identifier == separatorItemIdentifier() || identifier == spaceItemIdentifier() ||
           identifier == flexibleSpaceItemIdentifier();
}

// The toolbar starts out empty and is filled by setDelegate(). Its identifier doubles as the
// object name, by which QMainWindow tells toolbars apart when it saves its state, and as the
// settings group, so it should be unique among the toolbars.
TWToolbar::TWToolbar(const QString& identifier, QWidget* parent)
    : QToolBar(parent), identifier_(identifier) {
    setObjectName(identifier);
    setWindowTitle(tr("Toolbar"));
    setMovable(false);
    setFloatable(false);
    // Our context menu replaces the window's list of toolbars to show or hide.
    toggleViewAction()->setVisible(false);
    buildContextMenu();
}

TWToolbar::~TWToolbar() {
    // Views go back to their window before the actions that showed them are deleted.
    clear();
    // The slots own the actions, and clear() only takes them off the toolbar. Doing this here,
    // while the toolbar is still whole, keeps the views from being deleted as children of their
    // boxes.
    slots_.clear();
}

void TWToolbar::buildContextMenu() {
    menu_ = new QMenu(this);
    auto* modes = new QActionGroup(menu_);
    for (auto mode : {DisplayMode::iconOnly, DisplayMode::textOnly, DisplayMode::iconAndText}) {
        QAction* choice = menu_->addAction(displayModeTitle(mode));
        choice->setCheckable(true);
        choice->setActionGroup(modes);
        // The triggered signal comes only from a user's choice, not from setChecked(), so updating
        // the check marks below does not call setDisplayMode() again.
        connect(choice, &QAction::triggered, this, [this, mode] { setDisplayMode(mode); });
        modeActions_.push_back(choice);
    }
    menu_->addSeparator();
    customizeAction_ = menu_->addAction(tr("Customize Toolbar…"));
    connect(customizeAction_, &QAction::triggered, this, &TWToolbar::runCustomizationPalette);
    // The marks are set each time the menu opens, so nothing else has to keep them in step with
    // the mode, which can also change through restored settings or a direct call.
    connect(menu_, &QMenu::aboutToShow, this, [this] {
        for (std::size_t i = 0; i < modeActions_.size(); ++i) {
            // The position in modeActions_ is compared with the enum's value, so the list in the
            // loop above must keep the enum's order: iconOnly is 0, textOnly 1, iconAndText 2.
            modeActions_[i]->setChecked(static_cast<int>(i) == static_cast<int>(mode_));
        }
        customizeAction_->setEnabled(allowsCustomization_ && delegate_ != nullptr);
    });
}

void TWToolbar::contextMenuEvent(QContextMenuEvent* event) {
    // popup() returns at once, and the chosen entry arrives later through its signal.
    menu_->popup(event->globalPos());
    // An event left unaccepted would travel on to the parent window, which could open a menu of
    // its own.
    event->accept();
}

void TWToolbar::setAllowsUserCustomization(bool allows) {
    allowsCustomization_ = allows;
}

void TWToolbar::setAutosavesConfiguration(bool autosaves) {
    autosaves_ = autosaves;
}

void TWToolbar::setDisplayMode(DisplayMode mode) {
    // Without a delegate an unchanged mode still goes through, so that it is recorded as the
    // program's default even if mode_ happens to hold it already.
    if (mode == mode_ && delegate_ != nullptr) {
        return;
    }
    mode_ = mode;
    if (delegate_ == nullptr) {
        defaultMode_ = mode;
        return;  // applied when the delegate fills the toolbar
    }
    applyDisplayMode();
    saveConfiguration();
    emit layoutChanged();
}

// The toolbar keeps the bare pointer and does not own the delegate, which must therefore outlive
// its use here or be replaced by null first. Null empties the toolbar but leaves the saved
// configuration alone.
void TWToolbar::setDelegate(ToolbarDelegate* delegate) {
    delegate_ = delegate;
    if (delegate_ == nullptr) {
        clear();
        slots_.clear();
        items_.clear();
        return;
    }
    // The defaults go in first and a saved list then replaces them, so they remain when nothing
    // was stored. The toolbar is built only once, by applyDisplayMode(), after both items and mode
    // are settled.
    items_ = validItems(defaultItemIdentifiers());
    if (autosaves_) {
        restoreConfiguration();
    }
    applyDisplayMode();
}

QStringList TWToolbar::defaultItemIdentifiers() {
    return delegate_ != nullptr ? delegate_->toolbarDefaultItemIdentifiers(this) : QStringList();
}

QStringList TWToolbar::allowedItemIdentifiers() {
    return delegate_ != nullptr ? delegate_->toolbarAllowedItemIdentifiers(this) : QStringList();
}

// The comparison uses the filtered list, so a request that differs only by unknown or duplicate
// identifiers changes nothing, saves nothing and emits no signal.
void TWToolbar::setItemIdentifiers(const QStringList& identifiers) {
    const QStringList items = validItems(identifiers);
    if (items == items_) {
        return;
    }
    items_ = items;
    rebuild();
    saveConfiguration();
    emit layoutChanged();
}

// Returns null for an identifier that is not built in, which is how makeItem() knows to ask the
// delegate.
std::unique_ptr<ToolbarItem> TWToolbar::standardItem(const QString& identifier) {
    auto item = std::make_unique<ToolbarItem>(identifier);
    auto name = [&item](const QString& label) {
        item->setLabel(label);
        item->setPaletteLabel(label);
    };
    if (identifier == separatorItemIdentifier()) {
        name(tr("Separator"));
        static const QIcon image = svgIcon(kSeparatorImage);
        item->setImage(image);
    } else if (identifier == spaceItemIdentifier()) {
        name(tr("Space"));
        static const QIcon image = svgIcon(kSpaceImage);
        item->setImage(image);
    } else if (identifier == flexibleSpaceItemIdentifier()) {
        name(tr("Flexible Space"));
        static const QIcon image = svgIcon(kFlexibleSpaceImage);
        item->setImage(image);
    } else if (identifier == printItemIdentifier()) {
        name(tr("Print"));
        item->setToolTip(tr("Print the list of files"));
        static const QIcon image = svgIcon(kPrintImage);
        item->setImage(image);
        // The action holds the toolbar's pointer, so an item made here must not be run after the
        // toolbar is gone.
        item->setAction([this] { emit printRequested(); });
    } else if (identifier == customizeToolbarItemIdentifier()) {
        name(tr("Customize"));
        item->setToolTip(tr("Customize the toolbar"));
        static const QIcon image = svgIcon(kCustomizeImage);
        item->setImage(image);
        item->setAction([this] { runCustomizationPalette(); });
    } else {
        return nullptr;
    }
    return item;
}

// Built-in identifiers are tried first, so a delegate cannot replace them with items of its own.
// Only the delegate learns whether the item will be inserted.
std::unique_ptr<ToolbarItem> TWToolbar::makeItem(const QString& identifier, bool willBeInserted) {
    if (auto item = standardItem(identifier)) {
        return item;
    }
    if (delegate_ == nullptr) {
        return nullptr;
    }
    return delegate_->itemForItemIdentifier(this, identifier, willBeInserted);
}

std::unique_ptr<ToolbarItem> TWToolbar::paletteItem(const QString& identifier) {
    return makeItem(identifier, false);
}

QIcon TWToolbar::paletteIcon(const ToolbarItem& item) const {
    if (!item.image().isNull() || item.view() == nullptr) {
        return item.image();
    }
    static const QIcon view = svgIcon(kViewImage);
    return view;
}

// Keeps the order and drops whatever cannot be shown: Print, Space, Print, Space becomes Print,
// Space, Space. To find out whether an identifier is known, an item is made and thrown away, so
// the delegate must expect calls that lead to nothing on screen.
QStringList TWToolbar::validItems(const QStringList& identifiers) {
    QStringList items;
    for (const QString& identifier : identifiers) {
        if (!isRepeatable(identifier) && items.contains(identifier)) {
            continue;
        }
        if (makeItem(identifier, false) != nullptr) {
            items.append(identifier);
        }
    }
    return items;
}

void TWToolbar::applyDisplayMode() {
    switch (mode_) {
        case DisplayMode::iconOnly:
            setToolButtonStyle(Qt::ToolButtonIconOnly);
            break;
        case DisplayMode::textOnly:
            setToolButtonStyle(Qt::ToolButtonTextOnly);
            break;
        case DisplayMode::iconAndText:
            setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            break;
    }
    rebuild();  // a view's label shows with the text
}

// Brings the toolbar in line with items_ and mode_ by starting afresh. Pointers to its earlier
// actions and buttons are invalid afterwards; widgetForItem() finds the new ones.
void TWToolbar::rebuild() {
    // This has to come before any item is made: a new ViewAction takes the view's present parent
    // as its home, and that would otherwise be the old box.
    clear();  // buttons go, views return to their window
    slots_.clear();
    for (const QString& identifier : items_) {
        std::unique_ptr<ToolbarItem> item = makeItem(identifier, true);
        if (item == nullptr) {
            // The identifier stays in items_, so it is still saved and tried again at the next
            // rebuild.
            continue;
        }
        std::unique_ptr<QAction> action;
        if (identifier == separatorItemIdentifier()) {
            action = std::make_unique<QAction>();
            action->setSeparator(true);
        } else if (identifier == spaceItemIdentifier() ||
                   identifier == flexibleSpaceItemIdentifier()) {
            // A fixed space is as wide as one icon.
            action = std::make_unique<SpacerAction>(identifier == flexibleSpaceItemIdentifier(),
                                                    iconSize().width());
        } else if (item->view() != nullptr) {
            action = std::make_unique<ViewAction>(*item, mode_ == DisplayMode::iconAndText);
        } else {
            action = std::make_unique<QAction>();
            action->setIcon(item->image());
            if (const std::function<void()>& run = item->action()) {
                // The function is copied into the connection because the item it belongs to is
                // destroyed at the end of this pass.
                connect(action.get(), &QAction::triggered, this, [run] { run(); });
            } else if (item->autovalidates()) {
                action->setEnabled(false);
            }
        }
        action->setText(item->label());
        action->setToolTip(item->toolTip().isEmpty() ? item->label() : item->toolTip());
        action->setObjectName(identifier);
        // This creates the button or the view's box, so widgetForAction() has something to return
        // only from here on. The toolbar does not take ownership of the action.
        addAction(action.get());
        if (!item->buttonName().isEmpty()) {
            if (QWidget* button = widgetForAction(action.get())) {
                button->setObjectName(item->buttonName());
            }
        }
        if (QWidget* shown = widgetForAction(action.get())) {
            shown->setAccessibleName(item->label());
            if (!item->toolTip().isEmpty()) {
                // A tool button takes its tip from the action, but the box around a view does not,
                // so the tip is set on the widget too.
                shown->setToolTip(item->toolTip());
            }
        }
        // Moving the pointer leaves the action itself where it is, so the toolbar's own reference
        // to it stays valid.
        slots_.push_back({identifier, std::move(action)});
    }
}

// For a repeatable item this finds the first one only. For an item with a view it gives the box
// around the view, not the view itself.
QWidget* TWToolbar::widgetForItem(const QString& identifier) const {
    for (const Slot& slot : slots_) {
        if (slot.identifier == identifier) {
            return widgetForAction(slot.action.get());
        }
    }
    return nullptr;
}

void TWToolbar::setShownByUser(bool shown) {
    shown_ = shown;
    setVisible(shown);
    saveConfiguration();
}

// Without a delegate nothing is written, so a display mode that the program sets at the start
// cannot overwrite the one the user saved.
void TWToolbar::saveConfiguration() {
    if (!autosaves_ || delegate_ == nullptr) {
        return;
    }
    QSettings settings;
    settings.beginGroup(identifier_);
    settings.setValue(kItemsKey, items_);
    settings.setValue(kDisplayModeKey, displayModeKey(mode_));
    settings.setValue(kShownKey, shown_);
    settings.endGroup();
}

// Each value is optional and, when absent, leaves the present one in place. Nothing is rebuilt
// here; setDelegate() does that afterwards.
void TWToolbar::restoreConfiguration() {
    QSettings settings;
    settings.beginGroup(identifier_);
    // Testing for the key rather than for an empty list lets a toolbar that the user emptied stay
    // empty. The list is filtered again because the delegate may no longer know an item saved
    // earlier.
    if (settings.contains(kItemsKey)) {
        items_ = validItems(settings.value(kItemsKey).toStringList());
    }
    // The user's display mode outranks the one the program starts with.
    if (auto mode = parseDisplayMode(settings.value(kDisplayModeKey).toString())) {
        mode_ = *mode;
    }
    if (settings.contains(kShownKey)) {
        shown_ = settings.value(kShownKey).toBool();
        setVisible(shown_);
    }
    settings.endGroup();
}

// The pointer is guarded, so it turns null by itself once a closed palette has been deleted.
TWToolbarPalette* TWToolbar::customizationPalette() const {
    return palette_;
}

void TWToolbar::runCustomizationPalette() {
    // The Customize item can be pressed even when customization is not allowed, so the check is
    // needed here as well as in the menu.
    if (!allowsCustomization_ || delegate_ == nullptr) {
        return;
    }
    if (palette_) {
        palette_->raise();
        palette_->activateWindow();
        return;
    }
    palette_ = new TWToolbarPalette(this, window());
    // Closing deletes the palette, which resets palette_ and lets the next call make a new one.
    palette_->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once and leaves the palette modal to its window, so the function ends
    // while the palette is still showing.
    palette_->open();
    fitOnScreen(*palette_, false);
}
