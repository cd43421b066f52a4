// The toolbar and its customization palette on the real widgets, offscreen, with a temporary
// settings folder.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <fstream>
#include <functional>
#include <memory>
#include "../core/scripted_files.h"
#include "window_test_main.h"

#include "checksum/checksum.h"
#include "controller/tallwick.h"
#include "ui/icons.h"
#include "ui/main_window.h"
#include "ui/qt_main_thread.h"
#include "ui/toolbar.h"
#include "ui/toolbar_palette.h"
#include "ui/verify_dialog.h"

namespace {

// These strings are written out here instead of being taken from TWToolbar, so changing one in the
// program makes the lookups below fail. They are also what a saved layout consists of:
// savedLayoutKeepsOnlyItemsThatExist stores them in the settings and expects the toolbar to
// understand them.
const QString kAdd = QStringLiteral("Add Toolbar Identifier");
const QString kRemove = QStringLiteral("Remove Toolbar Identifier");
const QString kRecalculate = QStringLiteral("Recalculate Toolbar Identifier");
const QString kStop = QStringLiteral("Stop Toolbar Identifier");
const QString kSave = QStringLiteral("Save Toolbar Identifier");
const QString kChecksum = QStringLiteral("Checksum Toolbar Identifier");
const QString kCompare = QStringLiteral("Compare with Clipboard Toolbar Identifier");
const QString kVerify = QStringLiteral("Verify Against a Checksum Toolbar Identifier");
const QString kExportReport = QStringLiteral("Export Report Toolbar Identifier");

// The order matters beyond the comparison, because tests below pick items by position in this
// list: 3 is the separator, 4 Checksum, 5 the flexible space, 6 Save and 7 Stop. Moving an entry
// means adjusting those numbers as well.
QStringList defaultItems() {
    return {kAdd,         kRemove,
            kRecalculate, TWToolbar::separatorItemIdentifier(),
            kChecksum,    TWToolbar::flexibleSpaceItemIdentifier(),
            kSave,        kStop};
}

// Gives the labels a list shows from top to bottom, so a whole list can be compared at once, its
// order included. An empty list gives an empty result.
QStringList texts(const QListWidget* list) {
    QStringList out;
    for (int row = 0; row < list->count(); ++row) {
        out.append(list->item(row)->text());
    }
    return out;
}

}  // namespace

// Each test builds an App, acts on it through clicks, menu actions, key presses or drag events,
// and then reads back the toolbar, the palette, the controller or the sheets that were asked.
// State passes from one App to the next only through QSettings, which is why a restart is played
// by letting one App go out of scope and building another, and why loops clear the settings before
// each round.
class ToolbarTest : public QObject {
    Q_OBJECT

    // One window with its controller, as the program starts it.
    struct App : RunningWindow {
        // The object name looked up here is also the settings group in which
        // savedLayoutKeepsOnlyItemsThatExist stores a layout.
        TWToolbar* bar() {
            return window.findChild<TWToolbar*>(QStringLiteral("Tallwick Toolbar Identifier"));
        }
        // Gives null when the item has no widget in the toolbar or its widget is not a tool
        // button. newCommandsAreInThePaletteOnly relies on the null to show that an item is
        // absent.
        QToolButton* button(const QString& identifier) {
            return qobject_cast<QToolButton*>(bar()->widgetForItem(identifier));
        }
        // The display is refreshed before the button is looked up, so the click meets the window
        // in step with the controller. A failed check in here leaves only this helper: the failure
        // is recorded, but the calling test carries on with its next line.
        void click(const QString& identifier) {
            window.refreshDisplay();
            QToolButton* shown = button(identifier);
            QVERIFY2(shown != nullptr, qPrintable(identifier));
            QTest::mouseClick(shown, Qt::LeftButton);
        }
        // The name is the action's object name, not the text shown in the menu. An unknown name
        // gives null, which the callers use unchecked.
        QAction* menuAction(const char* name) {
            return window.findChild<QAction*>(QString::fromLatin1(name));
        }
        // The palette, once something has opened it.
        TWToolbarPalette* palette() { return bar()->customizationPalette(); }
        // Goes through the menu action instead of calling the toolbar, and expects the palette to
        // exist and be visible as soon as the trigger returns, without waiting.
        void openPalette() {
            menuAction("action_customizeToolbar")->trigger();
            QVERIFY(palette() != nullptr);
            QVERIFY(palette()->isVisible());
        }
        // The worker reads a file that never ends, until something stops it.
        void keepBusy() {
            // Static because the controller is handed only its address, and the worker may still
            // be reading from it after this function has returned.
            static ScriptedOpener endless;
            // The size is 2 to the power of 50, about 1.1e15. Read at a thousand million bytes a
            // second that would take some 13 days, so the work cannot finish by itself during a
            // test.
            endless.serve("/endless", {.size = std::uint64_t{1} << 50, .onPiece = nullptr});
            // The opener has to be in place before the entry is queued, or the worker could try to
            // open the path on the real disk, where there is no such file.
            tallwick->setFileOpener(&endless);
            tallwick->pendingFiles->enqueue(
                TWFileEntry::make(images::pending(), "/endless", "", ""));
            // Waits until the program reports that Stop is possible. A caller that clicked Stop
            // straight after queueing could be ahead of the worker and find nothing to stop.
            QTRY_VERIFY(menuAction("action_stop")->isEnabled());
        }
        // Puts a finished record straight into the controller, past the queue and the worker, so
        // the path need not exist. The image is the ok one whatever the two checksums are, even
        // when they differ.
        void append(const std::string& path, const std::string& expected,
                    const std::string& result) {
            tallwick->appendRecord(TWFileEntry::make(images::ok(), path, expected, result));
            tallwick->updateUI();
        }
    };

    // Shared by the tests that need real files, which keep apart by using different names in it.
    // The folder is deleted together with the test object.
    QTemporaryDir files_;

    // Plays a drag by sending enter, move and drop to the target's viewport in the order Qt sends
    // them. No real drag is started, so the code a source list would run after its own drag does
    // not run here. The row counts in the source list, and the point is in the coordinates of the
    // target's viewport.
    static void dragOnto(TWToolbarItemList* from, int row, TWToolbarItemList* onto, QPoint where,
                         bool expectAccepted = true) {
        // The caller owns what mimeData returns, and the events only borrow it, so it has to
        // outlive all three of them.
        std::unique_ptr<QMimeData> mime(from->mimeData({from->item(row)}));
        QVERIFY(mime != nullptr);
        QWidget* viewport = onto->viewport();
        // A drag from the lists offers what they support: moving or copying.
        const Qt::DropActions offered = Qt::MoveAction | Qt::CopyAction;
        QDragEnterEvent enter(where, offered, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        // Qt sends no move or drop to a widget that refused the enter, so a refusal that was
        // expected ends the drag here.
        QCOMPARE(enter.isAccepted(), expectAccepted);
        if (!expectAccepted) {
            return;
        }
        QDragMoveEvent move(where, offered, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QVERIFY(move.isAccepted());
        QDropEvent drop(QPointF(where), offered, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        QVERIFY(drop.isAccepted());
        // Nothing is left for the source list to take away after the drag.
        QCOMPARE(drop.dropAction(), Qt::CopyAction);
    }

private slots:
    // Qt Test runs this before each test function, so a layout saved by one test is not what the
    // next one starts with. It does not run between the rounds of a loop inside a test.
    void init() { QSettings().clear(); }

    // Every image the toolbar and its palette show is drawn at the screen's own pixels: at
    // twice the scale an icon is rendered at twice the size, not an enlarged smaller picture.
    void everyImageIsSharpAtTwiceTheScale() {
        App app;
        QList<std::pair<QString, QIcon>> icons;
        for (const QString& identifier : app.bar()->allowedItemIdentifiers()) {
            // paletteItem hands over an item that belongs to the caller, separate from the one
            // standing in the toolbar, so this works for items the toolbar does not hold.
            std::unique_ptr<ToolbarItem> item = app.bar()->paletteItem(identifier);
            QVERIFY2(item != nullptr, qPrintable(identifier));
            icons.append({identifier, app.bar()->paletteIcon(*item)});
        }
        for (const char* name : {"button_ok", "button_cancel", "error", "tallwick"}) {
            icons.append({QString::fromLatin1(name), iconNamed(name)});
        }
        for (const auto& [name, icon] : icons) {
            QVERIFY2(!icon.isNull(), qPrintable(name));
            for (int side : {24, 48}) {
                // For side 24 this asks for 24 by 24 at scale 2, which has to give 48 by 48
                // pixels. The size alone would not reveal an enlarged small picture, so the pixels
                // are then compared with an icon drawn at 48 by 48 directly.
                const QPixmap doubled = icon.pixmap(QSize(side, side), 2.0);
                QCOMPARE(doubled.size(), QSize(2 * side, 2 * side));
                const QImage direct = icon.pixmap(QSize(2 * side, 2 * side), 1.0).toImage();
                // QImage counts two images of different formats as unequal even when they look the
                // same, so one is converted to the other's format first.
                QVERIFY2(doubled.toImage().convertToFormat(direct.format()) == direct,
                         qPrintable(name));
            }
        }
    }

    // Each item of the palette has a picture of its own: no two look alike.
    void everyItemHasAnImageOfItsOwn() {
        App app;
        QList<std::pair<QString, QImage>> drawn;
        for (const QString& identifier : app.bar()->allowedItemIdentifiers()) {
            std::unique_ptr<ToolbarItem> item = app.bar()->paletteItem(identifier);
            QVERIFY2(item != nullptr, qPrintable(identifier));
            const QImage image = app.bar()->paletteIcon(*item).pixmap(QSize(32, 32)).toImage();
            // Each image is compared with all those before it, so every pair is met once: 91
            // comparisons for 14 items.
            for (const auto& [other, otherImage] : drawn) {
                QVERIFY2(image != otherImage, qPrintable(identifier + " looks like " + other));
            }
            drawn.append({identifier, image});
        }
        // Keeps the loop from passing on an empty or shortened list. A new palette item changes
        // this number and also the list of labels in
        // paletteOpensThreeWaysWithTheAllowedItemsInOrder.
        QCOMPARE(drawn.size(), 14);
    }

    // Compare, Verify and Export Report are offered in the palette but stand in no toolbar of
    // a first start, which keeps its set.
    void newCommandsAreInThePaletteOnly() {
        App app;
        const QStringList allowed = app.bar()->allowedItemIdentifiers();
        for (const QString& identifier : {kCompare, kVerify, kExportReport}) {
            QVERIFY2(allowed.contains(identifier), qPrintable(identifier));
            QVERIFY2(!app.bar()->defaultItemIdentifiers().contains(identifier),
                     qPrintable(identifier));
            // The first two checks read what the toolbar declares; this one looks for an actual
            // button, so an item shown without being a declared default would be noticed too.
            QVERIFY2(app.button(identifier) == nullptr, qPrintable(identifier));
        }
        QCOMPARE(app.bar()->itemIdentifiers(), defaultItems());
    }

    void firstStartShowsTheDefaultItemsAsIcons() {
        App app;
        TWToolbar* bar = app.bar();
        QVERIFY(bar != nullptr);
        QCOMPARE(app.window.toolBarArea(bar), Qt::TopToolBarArea);
        QCOMPARE(bar->itemIdentifiers(), defaultItems());
        QCOMPARE(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);

        // What stands in the toolbar, from left to right.
        const QList<QAction*> shown = bar->actions();
        QCOMPARE(shown.size(), 8);
        QVERIFY(shown[3]->isSeparator());
        const std::pair<int, const char*> buttons[] = {{0, "button_add"},
                                                       {1, "button_remove"},
                                                       {2, "button_recalculate"},
                                                       {6, "button_save"},
                                                       {7, "button_stop"}};
        // The numbers are positions among the toolbar's actions. 3, 4 and 5 are left out because
        // the separator, the checksum pop-up and the flexible space are not plain buttons and are
        // checked on their own.
        for (const auto& [index, name] : buttons) {
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(shown[index]));
            QVERIFY2(button != nullptr, name);
            QCOMPARE(button->objectName(), QString::fromLatin1(name));
            QVERIFY2(!button->icon().isNull(), name);
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        }
        auto* popUp = app.window.findChild<QComboBox*>(QStringLiteral("popUpButton_checksum"));
        QVERIFY(bar->widgetForAction(shown[4])->isAncestorOf(popUp));
        QVERIFY(popUp->isVisible());
        QCOMPARE(bar->widgetForAction(shown[5])->sizePolicy().horizontalPolicy(),
                 QSizePolicy::Expanding);

        // Laid out in that order, the flexible space pushing Save and Stop to the far end.
        int left = -1;
        for (QAction* action : shown) {
            const int x = bar->widgetForAction(action)->geometry().x();
            QVERIFY(x > left);
            left = x;
        }
        const QRect checksum = bar->widgetForAction(shown[4])->geometry();
        const QRect save = bar->widgetForAction(shown[6])->geometry();
        QVERIFY2(save.left() - checksum.right() > 200, "the flexible space takes the room left");
    }

    void commandItemsCarryTheirTextsAndRunTheirCommands() {
        const std::string file = files_.path().toStdString() + "/recalculated";
        std::ofstream(file, std::ios::binary) << "contents";
        const std::string crc = checksumOf(ChecksumAlgorithm::CRC32, "contents");
        // For each case, prepare runs on a fresh App before the button is looked up, so it may
        // also change which items the toolbar holds. ran is asked twice: it must be false before
        // the click and become true after it, which shows that the click did the work.
        struct Case {
            QString identifier;
            QString label;
            QString toolTip;
            std::function<void(App&)> prepare;
            std::function<bool(App&)> ran;
        };
        const Case cases[] = {
            {kAdd, "Add", "Add a file or the contents of a folder",
             [](App& app) {
                 // The answer is queued before the click, because the command puts its question
                 // while it runs. The sheets keep what they were asked, and ran reads that record.
                 app.window.sheets().answerNext({0, {}});
             },
             [](App& app) {
                 return app.window.sheets().asked.size() == 1 &&
                        app.window.sheets().asked[0].kind == "open";
             }},
            {kRemove, "Remove",
             "Remove selected items or prompt to remove all items if none are selected",
             [](App& app) {
                 // The record is there but not selected, which is the case in which Remove asks
                 // before it empties the list.
                 app.append("/x/a", "A", "A");
                 app.window.sheets().answerNext({0, {}});
             },
             [](App& app) {
                 return app.window.sheets().asked.size() == 1 &&
                        app.window.sheets().asked[0].title == "Confirm Removal";
             }},
            {kRecalculate, "Recalculate",
             "Checksum every file afresh, forgetting the lists' checksums (Recalculate Failed "
             "and Errors checks against the lists)",
             [file](App& app) { app.append(file, "00000000", "00000000"); },
             [crc](App& app) {
                 // The size is tested first because the condition is polled while the worker runs,
                 // and records may hold nothing at that moment.
                 return app.tallwick->records.size() == 1 &&
                        app.tallwick->records[0]->result() == crc;
             }},
            {kStop, "Stop", "Stop calculating checksums", [](App& app) { app.keepBusy(); },
             [](App& app) {
                 // Stop has to end the work and also leave no record behind for the file that was
                 // cut short.
                 return !app.menuAction("action_stop")->isEnabled() &&
                        app.tallwick->records.empty();
             }},
            {kSave, "Save", "Save current state",
             [](App& app) {
                 app.append("/x/a", "A", "A");
                 app.window.sheets().answerNext({0, {}});
             },
             [](App& app) {
                 return app.window.sheets().asked.size() == 1 &&
                        app.window.sheets().asked[0].kind == "save";
             }},
            // The items the palette alone offers, put in the toolbar first.
            {kCompare, "Compare", "Compare the selected file with the checksum on the clipboard",
             [](App& app) {
                 // Compare is not among the default items, so without this line there would be no
                 // button to click. Clipboard text without a checksum leads to a sheet that can be
                 // recognised by its title.
                 app.bar()->setItemIdentifiers({kAdd, kCompare});
                 QApplication::clipboard()->setText(QStringLiteral("no checksum here"));
                 app.window.sheets().answerNext({1, {}});
             },
             [](App& app) {
                 return app.window.sheets().asked.size() == 1 &&
                        app.window.sheets().asked[0].title == "The clipboard holds no checksum";
             }},
            {kVerify, "Verify", "Verify a file against a checksum you type or paste",
             [](App& app) { app.bar()->setItemIdentifiers({kVerify}); },
             [](App& app) {
                 // Verify opens a dialog of its own and asks no sheet, so no answer is queued. The
                 // dialog does not exist before the first use, hence the null check before
                 // isVisible.
                 return app.window.verifyDialog() != nullptr &&
                        app.window.verifyDialog()->isVisible();
             }},
            {kExportReport, "Export Report", "Export the list as a CSV report",
             [](App& app) {
                 app.bar()->setItemIdentifiers({kSave, kExportReport});
                 app.append("/x/a", "A", "A");
                 app.window.sheets().answerNext({0, {}});
             },
             [](App& app) {
                 return app.window.sheets().asked.size() == 1 &&
                        app.window.sheets().asked[0].title == "Export Report";
             }},
        };
        for (const Case& c : cases) {
            // Some cases replace the toolbar's items, and such a change is kept in the settings.
            // Without clearing them, the next case would start with that reduced toolbar and miss
            // its button.
            QSettings().clear();
            App app;
            c.prepare(app);
            QToolButton* button = app.button(c.identifier);
            QVERIFY2(button != nullptr, qPrintable(c.identifier));
            QCOMPARE(button->text(), c.label);
            QCOMPARE(button->toolTip(), c.toolTip);
            QVERIFY(!c.ran(app));
            app.click(c.identifier);
            // Polled because some effects come later than the click: the recalculated checksum and
            // the end of the stopped work both depend on the worker.
            QTRY_VERIFY2(c.ran(app), qPrintable(c.identifier));
        }
    }

    void commandItemsStayEnabledWhileTheListIsEmpty() {
        App app;
        app.window.refreshDisplay();
        // This is checked before and after the clicks, so neither a refresh nor a command that
        // found nothing to do may grey a button.
        for (const QString& identifier : {kAdd, kRemove, kRecalculate, kStop, kSave}) {
            QVERIFY2(app.button(identifier)->isEnabled(), qPrintable(identifier));
        }
        // The controller's enabled state goes to the menu entries alone.
        for (const char* name :
             {"action_remove", "action_recalculate", "action_save", "action_stop"}) {
            QVERIFY2(!app.menuAction(name)->isEnabled(), name);
        }
        // Stop while nothing runs has nothing to stop.
        app.click(kStop);
        // A Stop that acted with no work running would have cleared this flag. It has to stay
        // true.
        QVERIFY(app.tallwick->continueProcessing.load());
        app.click(kRemove);
        app.click(kRecalculate);
        app.window.refreshDisplay();
        QCOMPARE(app.tallwick->records.size(), std::size_t{0});
        // Remove asks for confirmation when the list has entries and none is selected. With an
        // empty list it must not ask at all.
        QVERIFY(app.window.sheets().asked.empty());
        for (const QString& identifier : {kAdd, kRemove, kRecalculate, kStop, kSave}) {
            QVERIFY2(app.button(identifier)->isEnabled(), qPrintable(identifier));
        }
    }

    void paletteOpensThreeWaysWithTheAllowedItemsInOrder() {
        struct Way {
            const char* name;
            std::function<void(App&)> open;
        };
        const Way ways[] = {
            {"toolbar's context menu",
             [](App& app) {
                 for (QAction* action : app.bar()->contextMenu()->actions()) {
                     if (action->text() == QStringLiteral("Customize Toolbar…")) {
                         action->trigger();
                     }
                 }
             }},
            {"View menu", [](App& app) { app.menuAction("action_customizeToolbar")->trigger(); }},
            {"Customize item",
             [](App& app) {
                 // Customize is not a default item, so it is put in first. The toolbar then holds
                 // just two items, which is why the expected contents further down are read from
                 // the toolbar and not written out.
                 app.bar()->setItemIdentifiers({kAdd, TWToolbar::customizeToolbarItemIdentifier()});
                 app.click(TWToolbar::customizeToolbarItemIdentifier());
             }},
        };
        for (const Way& way : ways) {
            QSettings().clear();
            App app;
            QVERIFY2(app.palette() == nullptr, way.name);
            way.open(app);
            TWToolbarPalette* palette = app.palette();
            QVERIFY2(palette != nullptr, way.name);
            QTRY_VERIFY2(palette->isVisible(), way.name);
            QCOMPARE(palette->windowModality(), Qt::WindowModal);
            QCOMPARE(palette->parentWidget(), &app.window);

            // The order is part of what is checked, and other tests address these rows by number:
            // 0 is Add, 5 Print, 8 Space and 9 Separator.
            const QStringList allowed{"Add",      "Recalculate",  "Stop",      "Save",
                                      "Checksum", "Print",        "Customize", "Flexible Space",
                                      "Space",    "Separator",    "Remove",    "Compare",
                                      "Verify",   "Export Report"};
            QCOMPARE(texts(palette->allowedList()), allowed);
            for (int row = 0; row < palette->allowedList()->count(); ++row) {
                QVERIFY2(!palette->allowedList()->item(row)->icon().isNull(),
                         qPrintable(allowed[row]));
            }
            QStringList current;
            for (const QString& identifier : app.bar()->itemIdentifiers()) {
                current.append(app.bar()->paletteItem(identifier)->paletteLabel());
            }
            QCOMPARE(texts(palette->toolbarList()), current);

            // Closing it lets it go; the next request makes a new one.
            palette->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close)->click();
            // Waited for because the palette may go away only after control has returned to the
            // event loop.
            QTRY_VERIFY2(app.palette() == nullptr, way.name);
        }
        // With the default set: the items that stand once are greyed among the allowed ones.
        QSettings().clear();
        App app;
        app.openPalette();
        QCOMPARE(texts(app.palette()->toolbarList()),
                 (QStringList{"Add", "Remove", "Recalculate", "Separator", "Checksum",
                              "Flexible Space", "Save", "Stop"}));
        const QListWidget* allowed = app.palette()->allowedList();
        // Add already stands in the toolbar and may stand there once, so its row is greyed. Print
        // is not in the toolbar yet, and a separator may be added any number of times, so both
        // stay enabled.
        QVERIFY(!(allowed->item(0)->flags() & Qt::ItemIsEnabled));  // Add
        QVERIFY(allowed->item(5)->flags() & Qt::ItemIsEnabled);     // Print
        QVERIFY(allowed->item(9)->flags() & Qt::ItemIsEnabled);     // Separator, again
    }

    // The item the palette's list shows as the one chosen is the one Add adds: reaching the
    // list by keyboard highlights an item, and Add is enabled for it.
    void paletteAddsTheHighlightedItem() {
        App app;
        app.window.activateWindow();
        // Keyboard focus reaches a widget only in an active window, so both the main window and
        // then the palette must be active before hasFocus can become true.
        QVERIFY(QTest::qWaitForWindowActive(&app.window));
        app.openPalette();
        TWToolbarPalette* palette = app.palette();
        QVERIFY(QTest::qWaitForWindowActive(palette));
        QListWidget* allowed = palette->allowedList();
        auto* add = palette->findChild<QPushButton*>(QStringLiteral("button_addItem"));
        QVERIFY(!add->isEnabled());
        allowed->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(allowed->hasFocus());
        QListWidgetItem* shown = allowed->currentItem();
        QVERIFY(shown != nullptr);
        // With the default toolbar the rows Add, Recalculate, Stop, Save and Checksum at the top
        // are greyed. Taking the first row blindly would highlight Add, which cannot be added
        // again, so the highlight has to pass over the greyed rows.
        QVERIFY(shown->flags() & Qt::ItemIsEnabled);
        QVERIFY(shown->isSelected());
        QVERIFY(add->isEnabled());
        const int before = palette->toolbarList()->count();
        QTest::mouseClick(add, Qt::LeftButton);
        QTRY_COMPARE(palette->toolbarList()->count(), before + 1);
    }

    void changedLayoutComesBackAfterARestart() {
        // What the edits below lead to: taking out Save leaves Stop last, moving Add down puts
        // Remove first, and a Space goes in behind Recalculate at row 3.
        const QStringList changed{kRemove,
                                  kAdd,
                                  kRecalculate,
                                  TWToolbar::spaceItemIdentifier(),
                                  TWToolbar::separatorItemIdentifier(),
                                  kChecksum,
                                  TWToolbar::flexibleSpaceItemIdentifier(),
                                  kStop};
        {
            // This App ends with the block, before the second one is built, so whatever the second
            // shows has come from the settings.
            App app;
            app.openPalette();
            TWToolbarPalette* palette = app.palette();
            const auto button = [palette](const char* name) {
                return palette->findChild<QPushButton*>(QString::fromLatin1(name));
            };
            palette->toolbarList()->setCurrentRow(6);  // Save
            QVERIFY(button("button_removeItem")->isEnabled());
            QTest::mouseClick(button("button_removeItem"), Qt::LeftButton);
            palette->toolbarList()->setCurrentRow(0);  // Add, after Remove
            QTest::mouseClick(button("button_moveDown"), Qt::LeftButton);
            palette->allowedList()->setCurrentRow(8);  // Space, after Recalculate
            // The two lists play different parts in adding: the allowed list says what is added,
            // and the chosen toolbar row says where. With row 2 chosen, the Space goes in behind
            // it at row 3.
            palette->toolbarList()->setCurrentRow(2);
            QTest::mouseClick(button("button_addItem"), Qt::LeftButton);
            auto* mode = palette->findChild<QComboBox*>(QStringLiteral("popUp_displayMode"));
            // The End key takes the pop-up to its last entry, so a display mode added after Icon
            // and Text would break this step.
            QTest::keyClick(mode, Qt::Key_End);
            QCOMPARE(mode->currentText(), QStringLiteral("Icon and Text"));

            // Read while the palette is still open, since each edit has to reach the toolbar at
            // once and not when the palette is closed.
            QCOMPARE(app.bar()->itemIdentifiers(), changed);
            QCOMPARE(app.bar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
            QCOMPARE(texts(palette->toolbarList()),
                     (QStringList{"Remove", "Add", "Recalculate", "Space", "Separator", "Checksum",
                                  "Flexible Space", "Stop"}));
            QCOMPARE(palette->toolbarList()->currentRow(), 3);  // the added Space stays chosen
            // The pop-up carries its label under it, as the buttons do.
            QVERIFY(app.bar()->widgetForItem(kChecksum)->findChild<QLabel*>() != nullptr);
        }
        App again;
        QCOMPARE(again.bar()->itemIdentifiers(), changed);
        QCOMPARE(again.bar()->displayMode(), TWToolbar::DisplayMode::iconAndText);
        QCOMPARE(again.bar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QCOMPARE(again.button(kRemove)->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        QCOMPARE(again.bar()->actions().size(), changed.size());

        // Restore Defaults brings back the first start's items and display mode.
        again.openPalette();
        again.palette()
            ->findChild<QDialogButtonBox*>()
            ->button(QDialogButtonBox::RestoreDefaults)
            ->click();
        QCOMPARE(again.bar()->itemIdentifiers(), defaultItems());
        QCOMPARE(again.bar()->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }

    void hiddenToolbarStaysHiddenAfterARestart() {
        {
            App app;
            QVERIFY(app.menuAction("action_showToolbar")->isChecked());
            app.menuAction("action_showToolbar")->trigger();
            // isHidden asks whether the toolbar itself was hidden, whereas isVisible would also be
            // false just because its window is not shown.
            QVERIFY(app.bar()->isHidden());
        }
        App again;
        QVERIFY(again.bar()->isHidden());
        QVERIFY(!again.menuAction("action_showToolbar")->isChecked());
        // Hiding is remembered apart from the layout, so the items must come back unchanged.
        QCOMPARE(again.bar()->itemIdentifiers(), defaultItems());
    }

    void dragAndDropEditsTheToolbar() {
        // row counts in the list dragged from, dropRow in the list dropped on, both before the
        // drop. In "moved further down" Add leaves row 0 and is dropped on row 3, the separator.
        // It lands just before the separator and ends up at row 2, since its own old place has
        // closed up.
        struct Case {
            const char* name;
            bool fromToolbar;
            int row;
            bool ontoToolbar;
            int dropRow;  // the row dropped on, in its upper half; -1: below the last row
            QStringList expected;
        };
        const QString print = TWToolbar::printItemIdentifier();
        const QString space = TWToolbar::spaceItemIdentifier();
        const QString separator = TWToolbar::separatorItemIdentifier();
        const QString flexible = TWToolbar::flexibleSpaceItemIdentifier();
        const Case cases[] = {
            {"allowed item in at the front",
             false,
             5,
             true,
             0,
             {print, kAdd, kRemove, kRecalculate, separator, kChecksum, flexible, kSave, kStop}},
            {"allowed item in at the end",
             false,
             8,
             true,
             -1,
             {kAdd, kRemove, kRecalculate, separator, kChecksum, flexible, kSave, kStop, space}},
            {"second separator in the middle",
             false,
             9,
             true,
             1,
             {kAdd, separator, kRemove, kRecalculate, separator, kChecksum, flexible, kSave,
              kStop}},
            {"moved to the front",
             true,
             7,
             true,
             0,
             {kStop, kAdd, kRemove, kRecalculate, separator, kChecksum, flexible, kSave}},
            {"moved further down",
             true,
             0,
             true,
             3,
             {kRemove, kRecalculate, kAdd, separator, kChecksum, flexible, kSave, kStop}},
            {"dragged out",
             true,
             3,
             false,
             0,
             {kAdd, kRemove, kRecalculate, kChecksum, flexible, kSave, kStop}},
        };
        for (const Case& c : cases) {
            QSettings().clear();
            App app;
            app.openPalette();
            TWToolbarPalette* palette = app.palette();
            TWToolbarItemList* from =
                c.fromToolbar ? palette->toolbarList() : palette->allowedList();
            TWToolbarItemList* onto =
                c.ontoToolbar ? palette->toolbarList() : palette->allowedList();
            // Two pixels below a row's top edge lies in its upper half, which means insertion
            // before that row. Three pixels above the viewport's bottom edge lies below the last
            // row, which means insertion at the end.
            const QPoint where =
                c.dropRow < 0
                    ? QPoint(5, onto->viewport()->height() - 3)
                    : onto->visualItemRect(onto->item(c.dropRow)).topLeft() + QPoint(5, 2);
            dragOnto(from, c.row, onto, where);
            QTRY_COMPARE(app.bar()->itemIdentifiers(), c.expected);
            // The palette's own list has to follow the toolbar, or the next edit would start from
            // rows that no longer match it.
            QTRY_COMPARE(palette->toolbarList()->count(), static_cast<int>(c.expected.size()));
        }
        // The allowed list takes nothing from itself.
        QSettings().clear();
        App app;
        app.openPalette();
        TWToolbarItemList* allowed = app.palette()->allowedList();
        dragOnto(allowed, 5, allowed, QPoint(5, 5), false);
    }

    void savedLayoutKeepsOnlyItemsThatExist() {
        const QString separator = TWToolbar::separatorItemIdentifier();
        struct Case {
            const char* name;
            QStringList saved;
            QStringList shown;
        };
        // Checksum may stand once, so its second mention is dropped, while the second separator
        // stays. A saved empty list gives an empty toolbar and not the default one, so having
        // saved nothing differs from never having saved.
        const Case cases[] = {
            {"unknown identifier",
             {kAdd, QStringLiteral("Bogus Toolbar Identifier"), kStop},
             {kAdd, kStop}},
            {"an item twice",
             {kChecksum, separator, kChecksum, separator},
             {kChecksum, separator, separator}},
            {"nothing at all", {}, {}},
        };
        for (const Case& c : cases) {
            QSettings settings;
            settings.clear();
            settings.beginGroup(QStringLiteral("Tallwick Toolbar Identifier"));
            settings.setValue(QStringLiteral("items"), c.saved);
            // No display mode has this name, so the toolbar has to fall back to icons only while
            // still using the saved items.
            settings.setValue(QStringLiteral("displayMode"), QStringLiteral("sideways"));
            settings.endGroup();
            // The layout has to be stored before the App is built, as the toolbar is expected to
            // show it from the start.
            settings.sync();
            App app;
            QCOMPARE(app.bar()->itemIdentifiers(), c.shown);
            QCOMPARE(app.bar()->actions().size(), c.shown.size());
            QCOMPARE(app.bar()->toolButtonStyle(), Qt::ToolButtonIconOnly);
        }
    }

    void checksumItemKeepsItsWidth() {
        App app;
        auto* view = app.window.findChild<QWidget*>(QStringLiteral("view_checksum"));
        QVERIFY(view != nullptr);
        QCOMPARE(view->minimumWidth(), 106);
        QCOMPARE(view->maximumWidth(), 106);
        QCOMPARE(view->minimumHeight(), view->maximumHeight());
        for (TWToolbar::DisplayMode mode :
             {TWToolbar::DisplayMode::iconOnly, TWToolbar::DisplayMode::iconAndText}) {
            app.bar()->setDisplayMode(mode);
            // The window goes from wide to narrow and back to a middle width, so the item is
            // watched while the toolbar shrinks and while it grows. At each width it must stay
            // visible and neither stretch nor be squeezed.
            for (int width : {1400, 560, 900}) {
                app.window.resize(width, 480);
                QTRY_COMPARE(app.window.width(), width);
                QCoreApplication::processEvents();
                QCOMPARE(view->width(), 106);
                QVERIFY(view->isVisible());
            }
        }
    }

    void printWritesTheFileListAsPdf() {
        App app;
        app.append("/x/first.bin", "0000000A", "0000000A");
        // The file name holds what looks like a tag. If it went into the document as markup, the
        // plain text would lose it, so finding it whole shows that it was escaped. The two
        // checksums differ so that 0000000C can come only from the result.
        app.append("/x/second <b>.bin", "0000000B", "0000000C");
        const std::unique_ptr<QTextDocument> document = app.window.fileListDocument();
        const QString text = document->toPlainText();
        for (const char* expected :
             {"first.bin", "second <b>.bin", "0000000A", "0000000C", "Files: 2", "Result"}) {
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        }

        app.bar()->setItemIdentifiers({kAdd, TWToolbar::printItemIdentifier()});
        const QString pdf = files_.path() + QStringLiteral("/list.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // The printer is handed over for one print only: the next click on Print finds none
        // waiting and opens the dialog. Writing to a PDF file also means that no real printer is
        // needed.
        app.window.printNextWith(&printer);
        app.click(TWToolbar::printItemIdentifier());
        QFile written(pdf);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        QVERIFY(bytes.startsWith("%PDF-"));
        QVERIFY(bytes.size() > 1000);
        QVERIFY(bytes.contains("/Type /Page"));

        // Without a printer waiting, Print asks for one in a sheet.
        app.click(TWToolbar::printItemIdentifier());
        QPrintDialog* dialog = nullptr;
        // The assignment inside the condition repeats the search on each poll and leaves the
        // dialog found in the variable for the lines that follow.
        QTRY_VERIFY((dialog = app.window.findChild<QPrintDialog*>()) != nullptr);
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        // Closes the sheet before the App goes out of scope, so that no print dialog is left open.
        dialog->reject();
    }
};

int main(int argc, char** argv) {
    return runWindowTest<ToolbarTest>(argc, argv);
}

#include "toolbar_test.moc"
