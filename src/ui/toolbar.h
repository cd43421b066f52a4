#pragma once

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QToolBar>
#include <functional>
#include <memory>
#include <vector>

class TWToolbar;
class TWToolbarPalette;

// One item that a toolbar's delegate makes: a button with an image and an action, or a view
// (a widget of the window) shown in the toolbar at a size between its minimum and maximum.
// The label stands under the item when the toolbar shows text; the palette label names the
// item in the customization palette.
class ToolbarItem {
public:
    explicit ToolbarItem(QString itemIdentifier) : identifier_(std::move(itemIdentifier)) {}

    const QString& itemIdentifier() const { return identifier_; }
    void setLabel(const QString& label) { label_ = label; }
    const QString& label() const { return label_; }
    void setPaletteLabel(const QString& label) { paletteLabel_ = label; }
    const QString& paletteLabel() const { return paletteLabel_; }
    void setToolTip(const QString& tip) { toolTip_ = tip; }
    const QString& toolTip() const { return toolTip_; }
    void setImage(const QIcon& image) { image_ = image; }
    const QIcon& image() const { return image_; }
    // What pressing the item does.
    void setAction(std::function<void()> action) { action_ = std::move(action); }
    const std::function<void()>& action() const { return action_; }
    // Whether the toolbar enables and disables the item by itself. Qt has nothing to ask, so
    // an item that validates is disabled while it has no action; one that does not is always
    // enabled.
    void setAutovalidates(bool autovalidates) { autovalidates_ = autovalidates; }
    bool autovalidates() const { return autovalidates_; }
    void setView(QWidget* view) { view_ = view; }
    QWidget* view() const { return view_; }
    void setMinSize(QSize size) { minSize_ = size; }
    QSize minSize() const { return minSize_; }
    void setMaxSize(QSize size) { maxSize_ = size; }
    QSize maxSize() const { return maxSize_; }
    // The object name of the button that shows the item, so tests and tools can find it.
    void setButtonName(const QString& name) { buttonName_ = name; }
    const QString& buttonName() const { return buttonName_; }

private:
    QString identifier_;
    QString label_;
    QString paletteLabel_;
    QString toolTip_;
    QIcon image_;
    std::function<void()> action_;
    bool autovalidates_ = true;
    QPointer<QWidget> view_;
    QSize minSize_;
    QSize maxSize_;
    QString buttonName_;
};

// Answers what a toolbar holds and makes its items.
class ToolbarDelegate {
public:
    virtual ~ToolbarDelegate() = default;
    virtual QStringList toolbarDefaultItemIdentifiers(TWToolbar* toolbar) = 0;
    // In the order of the customization palette.
    virtual QStringList toolbarAllowedItemIdentifiers(TWToolbar* toolbar) = 0;
    // A new item, or null for an identifier the delegate does not know. `willBeInserted`
    // tells whether the item goes into the toolbar (true) or into the palette (false).
    virtual std::unique_ptr<ToolbarItem> itemForItemIdentifier(TWToolbar* toolbar,
                                                               const QString& identifier,
                                                               bool willBeInserted) = 0;
};

// A window's toolbar whose items come from a delegate and which the user may rearrange in
// our customization palette. With its configuration saved, the items (by identifier, in
// order), the display mode and whether the toolbar is shown are kept in the settings under
// the toolbar's identifier and come back when a toolbar with that identifier is made again.
class TWToolbar : public QToolBar {
    Q_OBJECT
public:
    enum class DisplayMode { iconOnly, textOnly, iconAndText };

    // The items that every toolbar makes itself.
    static const QString& separatorItemIdentifier();
    static const QString& spaceItemIdentifier();
    static const QString& flexibleSpaceItemIdentifier();
    static const QString& printItemIdentifier();
    static const QString& customizeToolbarItemIdentifier();
    // Separators and spaces may stand in the toolbar any number of times; any other item
    // at most once.
    static bool isRepeatable(const QString& identifier);

    explicit TWToolbar(const QString& identifier, QWidget* parent = nullptr);
    ~TWToolbar() override;

    const QString& identifier() const { return identifier_; }
    void setAllowsUserCustomization(bool allows);
    bool allowsUserCustomization() const { return allowsCustomization_; }
    void setAutosavesConfiguration(bool autosaves);
    bool autosavesConfiguration() const { return autosaves_; }
    void setDisplayMode(DisplayMode mode);
    DisplayMode displayMode() const { return mode_; }
    // The mode set before the delegate filled the toolbar: the program's own choice.
    DisplayMode defaultDisplayMode() const { return defaultMode_; }
    // Setting the delegate fills the toolbar: with the saved configuration if there is one,
    // otherwise with the delegate's default items in the display mode set before.
    void setDelegate(ToolbarDelegate* delegate);

    QStringList defaultItemIdentifiers();
    QStringList allowedItemIdentifiers();
    // The items in the toolbar, in order.
    const QStringList& itemIdentifiers() const { return items_; }
    // Fills the toolbar with these items; identifiers that give no item, and second
    // occurrences of items that may stand only once, are left out.
    void setItemIdentifiers(const QStringList& identifiers);
    // An item as the palette shows it (made afresh each time), or null.
    std::unique_ptr<ToolbarItem> paletteItem(const QString& identifier);
    // The icon the palette shows for an item.
    QIcon paletteIcon(const ToolbarItem& item) const;
    // The widget showing the first item with this identifier, or null.
    QWidget* widgetForItem(const QString& identifier) const;

    // Shows or hides the toolbar at the user's request, and keeps that with the layout.
    void setShownByUser(bool shown);
    bool isShownByUser() const { return shown_; }
    // Opens the customization palette as a sheet over the window (or raises the open one).
    void runCustomizationPalette();
    // The open palette, or null.
    TWToolbarPalette* customizationPalette() const;
    // The toolbar's context menu: display modes and "Customize Toolbar…".
    QMenu* contextMenu() const { return menu_; }

signals:
    // The Print item was pressed.
    void printRequested();
    // The items or the display mode changed.
    void layoutChanged();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::unique_ptr<ToolbarItem> makeItem(const QString& identifier, bool willBeInserted);
    std::unique_ptr<ToolbarItem> standardItem(const QString& identifier);
    QStringList validItems(const QStringList& identifiers);
    void rebuild();
    void applyDisplayMode();
    void saveConfiguration();
    void restoreConfiguration();
    void buildContextMenu();

    const QString identifier_;
    ToolbarDelegate* delegate_ = nullptr;
    bool allowsCustomization_ = false;
    bool autosaves_ = false;
    DisplayMode mode_ = DisplayMode::iconAndText;
    DisplayMode defaultMode_ = DisplayMode::iconAndText;
    QStringList items_;
    // What the toolbar shows, item by item.
    struct Slot {
        QString identifier;
        std::unique_ptr<QAction> action;
    };
    std::vector<Slot> slots_;
    bool shown_ = true;
    QMenu* menu_ = nullptr;
    std::vector<QAction*> modeActions_;
    QAction* customizeAction_ = nullptr;
    QPointer<TWToolbarPalette> palette_;
};

// Texts for the display modes, as menus and the palette name them, and as they are saved.
QString displayModeTitle(TWToolbar::DisplayMode mode);
QString displayModeKey(TWToolbar::DisplayMode mode);
