// The About window and its license panel on the real widgets, offscreen, with a temporary
// settings folder and the mail link caught before it reaches the system.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QUrl>
#include <vector>
#include "window_test_main.h"

#include "controller/outlets.h"
#include "controller/tallwick.h"
#include "intake/sfv_writer.h"
#include "model/record_list.h"
#include "platform/main_thread.h"
#include "ui/about_window.h"

namespace {

// Catches the links the window would open, for as long as it lives, as a program that the
// desktop hands mail and web links to would.
class CaughtUrls : public QObject {
    Q_OBJECT
public:
    // Kept in order of arrival, so a test can tell how many links were opened and look at each one
    // by its index.
    std::vector<QUrl> urls;
    CaughtUrls() {
        // The registration holds for the whole process, not just for one window. Qt calls the slot
        // by the name "open", so renaming the slot without changing this string would catch
        // nothing.
        for (const char* scheme : kSchemes) {
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "open");
        }
    }
    ~CaughtUrls() override {
        // Gives back the same schemes the constructor took, so links opened in a later test don't
        // depend on this one.
        for (const char* scheme : kSchemes) {
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        }
    }
public slots:
    void open(const QUrl& url) { urls.push_back(url); }

private:
    // Constructor and destructor both walk this one list, so a scheme added here is both taken and
    // given back.
    static constexpr const char* kSchemes[] = {"mailto", "https"};
};

// Looks through the window's whole tree of children for one with both this object name and this
// type. A miss ends the test program with the name printed, so callers use the result without a
// null check.
template <typename T>
T* child(QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        qFatal("no widget %s", name);
    }
    return found;
}

// A click that comes the way the window system's would, so that a modal window can refuse it.
void clickAsUser(QWidget* widget) {
    // The event goes to the native window, with the widget's centre mapped to window coordinates,
    // and Qt then applies its modal rules. The window must have been shown first, since
    // windowHandle() is null until a native window exists.
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::KeyboardModifiers(),
                      widget->mapTo(window, widget->rect().center()));
}

// Compares the frame, title bar included, with the part of the screen that panels leave free.
// Integer centres can round apart, so one pixel on one axis is allowed: an offset of (1,0) has
// length 1 and passes, (1,1) has length 2 and fails.
bool centredOnItsScreen(const QWidget& window) {
    const QPoint offset =
        window.frameGeometry().center() - window.screen()->availableGeometry().center();
    return offset.manhattanLength() <= 1;
}

// Each fragment is a run of text in one character format, so a single bold word is enough. An
// empty document has no bold run and gives false.
bool hasBoldRun(const QTextDocument& document) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().fontWeight() >= QFont::Bold) {
                return true;
            }
        }
    }
    return false;
}

QString geometryText(const QRect& rect) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// A resource that can't be opened gives an empty string, the same as an empty one. A caller should
// check for expected words before comparing, or two empty texts would pass as equal.
QString resourceText(const char* name) {
    QFile file(QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

class AboutWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and each data row, even when a check has failed
    // and returned early. Without it an address stored by one test would become the contact
    // address of the next.
    void cleanup() { QSettings().remove(QLatin1String(TWAboutWindow::kContactSetting)); }

    void showAboutTwiceReloadsAndCentres() {
        TWAboutWindow window;
        auto* credits = child<QTextBrowser>(window, "textView_credits");
        auto* icon = child<QPushButton>(window, "button_easterEgg");

        window.showAbout();
        QVERIFY(window.isVisible());
        // Activation arrives through the event loop, so this waits for it instead of checking
        // once.
        QTRY_VERIFY(window.isActiveWindow());
        QVERIFY(centredOnItsScreen(window));
        const QString first = credits->toPlainText();
        QVERIFY(first.contains(QStringLiteral("The Tallwick developers")));
        QVERIFY(!first.contains(QLatin1Char('\\')));  // read as RTF, not shown as its source
        QVERIFY(hasBoldRun(*credits->document()));
        QVERIFY(credits->isReadOnly());
        QCOMPARE(icon->focusPolicy(), Qt::NoFocus);
        QVERIFY(!icon->icon().isNull());

        // The user moves the window away, something else lands in the view and the icon
        // could take the focus; About again undoes all three.
        credits->setPlainText(QStringLiteral("stale"));
        icon->setFocusPolicy(Qt::StrongFocus);
        window.move(window.screen()->availableGeometry().topLeft() + QPoint(3, 5));
        // Waits until the move has taken effect. Otherwise the centring check after the second
        // showAbout() could pass on the window's old position.
        QTRY_VERIFY(!centredOnItsScreen(window));

        window.showAbout();
        QVERIFY(window.isVisible());
        QCOMPARE(credits->toPlainText(), first);
        QTRY_VERIFY(centredOnItsScreen(window));
        QCOMPARE(icon->focusPolicy(), Qt::NoFocus);
    }

    void versionIsTheSavedListsVersion() {
        TWAboutWindow window;
        window.showAbout();
        const QString shown = child<QLabel>(window, "textField_version")->text();

        InlineMainThread mainThread;
        const TWTallwick tallwick(Outlets{}, mainThread);
        // An empty list is enough, since only the first line of the saved text is needed: it
        // carries the version between a fixed prefix and suffix.
        const std::string saved = sfvTextOf(RecordList{}, tallwick._applicationVersion(), "").text;
        const QString header =
            QString::fromStdString(saved.substr(0, saved.find('\n'))).remove(QLatin1Char('\r'));
        const QString prefix = QStringLiteral("; Created using Tallwick v");
        const QString suffix = QStringLiteral(" on Mac OS X");
        // Checked before the cut below, whose arithmetic holds only if both ends are there. For a
        // version 1.2 the header has 41 characters, and mid(26, 41 - 26 - 12) leaves the three of
        // "1.2".
        QVERIFY2(header.startsWith(prefix) && header.endsWith(suffix), qPrintable(header));
        const QString savedVersion =
            header.mid(prefix.size(), header.size() - prefix.size() - suffix.size());

        QVERIFY(!shown.isEmpty());  // the build has a version
        QCOMPARE(shown, savedVersion);
        QCOMPARE(shown, QString::fromStdString(TWTallwick::buildVersion()));
        // Assistive technology reads the caption with the number, as the window's counters.
        QAccessibleInterface* spoken =
            QAccessible::queryAccessibleInterface(child<QLabel>(window, "textField_version"));
        QCOMPARE(spoken->text(QAccessible::Name), QStringLiteral("Version ") + shown);
    }

    void licenseSheetOpensOverAboutAloneAndCloses() {
        CaughtUrls caught;
        TWAboutWindow window;
        window.showAbout();
        // The clicks below go through the native window, so it has to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPushButton other(QStringLiteral("Another window"));  // as the main window would be
        QSignalSpy otherClicked(&other, &QPushButton::clicked);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));

        auto* panel = child<QDialog>(window, "panel_license");
        auto* text = child<QPlainTextEdit>(window, "textView_license");
        QSignalSpy finished(panel, &QDialog::finished);
        QVERIFY(!panel->isVisible());

        QTest::mouseClick(child<QPushButton>(window, "button_showLicense"), Qt::LeftButton);
        QTRY_VERIFY(panel->isVisible());
        QCOMPARE(panel->parentWidget(), &window);
        // Window modal blocks the sheet's parent and leaves unrelated top-level windows usable,
        // which the two clicks below tell apart.
        QCOMPARE(panel->windowModality(), Qt::WindowModal);
        QCOMPARE(QApplication::activeModalWidget(), panel);
        const QString license = resourceText(":/License.txt");
        // Also proves that the resource was found, so the comparison that follows can't succeed
        // with both texts empty.
        QVERIFY(license.contains(QStringLiteral("Copyright (c) 2026 The Tallwick developers")));
        QCOMPARE(text->toPlainText(), license);
        QVERIFY(text->isReadOnly());

        // While the sheet is up, About takes no command; another window still does.
        clickAsUser(child<QPushButton>(window, "button_contact"));
        // A count of zero alone could also mean that the click missed. The same click at the end
        // of the test, with the sheet closed, opens one link and rules that out.
        QCOMPARE(caught.urls.size(), std::size_t(0));
        clickAsUser(&other);
        QCOMPARE(otherClicked.count(), 1);

        // Shown again, it reads the text again.
        text->setPlainText(QStringLiteral("stale"));
        // Called while the sheet is still up, so this covers the reload without closing it. The
        // single finished signal checked below shows that the second call didn't end the dialog.
        window.showLicense();
        QCOMPARE(text->toPlainText(), license);

        QTest::mouseClick(child<QPushButton>(window, "button_closeLicense"), Qt::LeftButton);
        QTRY_VERIFY(!panel->isVisible());
        QCOMPARE(finished.count(), 1);
        // The signal's argument is the dialog's result, and 0 is QDialog::Rejected.
        QCOMPARE(finished.at(0).at(0).toInt(), 0);
        QVERIFY(window.isVisible());

        // And About takes commands again.
        clickAsUser(child<QPushButton>(window, "button_contact"));
        QCOMPARE(caught.urls.size(), std::size_t(1));
    }

    // The credits tell what Tallwick does now: every algorithm the Checksum pop-up offers,
    // every kind of list it reads, its states and its batch mode.
    void creditsTellWhatTallwickDoes() {
        RunningWindow app;
        TWAboutWindow about;
        about.showAbout();
        const QString text = child<QTextBrowser>(about, "textView_credits")->toPlainText();
        QString unhyphenated = text;
        // Lets an algorithm written with a hyphen in the credits match an item without one, as
        // SHA-1 matches SHA1. Only the credits are changed, so an item that itself has a hyphen
        // would not be found.
        unhyphenated.remove(QLatin1Char('-'));
        auto* algorithms = child<QComboBox>(app.window, "popUpButton_checksum");
        // Fails when an algorithm is added or removed, and keeps the loop from passing on an empty
        // pop-up.
        QCOMPARE(algorithms->count(), 5);
        for (int item = 0; item < algorithms->count(); ++item) {
            QVERIFY2(unhyphenated.contains(algorithms->itemText(item)),
                     qPrintable(algorithms->itemText(item)));
        }
        for (const char* told : {"SFV", "coreutils", "md5sum", "sha256sum", "BSD-tag", "verified",
                                 "failed", "computed", "batch mode"}) {
            // Searches the text with its hyphens, since "BSD-tag" could not be found in the other
            // copy.
            QVERIFY2(text.contains(QLatin1String(told)), told);
        }
    }

    void contactUrlHoldsTheAddressAlone_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("plain") << QStringLiteral("contact@tallwick.org")
                               << QByteArray("mailto:contact@tallwick.org");
        QTest::newRow("space") << QStringLiteral("a b@c.d") << QByteArray("mailto:a%20b@c.d");
        // The characters that would begin or divide a query become %3F, %3D and %26, while both @
        // signs stay as they are.
        QTest::newRow("query with cc and body")
            << QStringLiteral("x@y.z?cc=evil@e.f&body=hi")
            << QByteArray("mailto:x@y.z%3Fcc%3Devil@e.f%26body%3Dhi");
        // The percent sign itself becomes %25. Left alone, %41 would be decoded as the letter A
        // and name another mailbox.
        QTest::newRow("percent") << QStringLiteral("%41@b.c") << QByteArray("mailto:%2541@b.c");
        QTest::newRow("non-ASCII")
            << QString::fromUtf8("jörg@bücher.de") << QByteArray("mailto:j%C3%B6rg@b%C3%BCcher.de");
        QTest::newRow("fragment") << QStringLiteral("a@b.c#x") << QByteArray("mailto:a@b.c%23x");
        // A bare comma separates recipients in a mailto link, so it is encoded to keep the text
        // one address.
        QTest::newRow("second recipient")
            << QStringLiteral("a@b.c,d@e.f") << QByteArray("mailto:a@b.c%2Cd@e.f");
        QTest::newRow("header through a line break")
            << QStringLiteral("a@b.c\r\nBcc: x@y.z")
            << QByteArray("mailto:a@b.c%0D%0ABcc%3A%20x@y.z");
    }

    void contactUrlHoldsTheAddressAlone() {
        QFETCH(QString, address);
        QFETCH(QByteArray, encoded);
        const QUrl url = TWAboutWindow::contactUrl(address);
        QVERIFY(url.isValid());
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QCOMPARE(url.toEncoded(), encoded);
        // Decoding the path gives back the address as typed, so the encoding loses nothing.
        QCOMPARE(url.path(QUrl::FullyDecoded), address);
        QVERIFY(!url.hasQuery());
        QVERIFY(!url.hasFragment());
    }

    void contactWritesToTheSetAddress() {
        CaughtUrls caught;
        TWAboutWindow window;
        window.showAbout();
        auto* contact = child<QPushButton>(window, "button_contact");

        QTest::mouseClick(contact, Qt::LeftButton);
        QCOMPARE(caught.urls.size(), std::size_t(1));
        QCOMPARE(caught.urls[0].toEncoded(), QByteArray("mailto:contact@tallwick.org"));

        const QString sneaky = QStringLiteral("me@example.org?subject=x&body=y");
        // Set while the window is already open: the next click must read the setting afresh, not
        // keep the address it used before.
        QSettings().setValue(QLatin1String(TWAboutWindow::kContactSetting), sneaky);
        QTest::mouseClick(contact, Qt::LeftButton);
        QCOMPARE(caught.urls.size(), std::size_t(2));
        QCOMPARE(caught.urls[1].path(QUrl::FullyDecoded), sneaky);
        QVERIFY(!caught.urls[1].hasQuery());
    }

    void aboutIconChangesNothing() {
        CaughtUrls caught;
        TWAboutWindow window;
        window.showAbout();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* credits = child<QTextBrowser>(window, "textView_credits");
        auto* panel = child<QDialog>(window, "panel_license");
        // Gathers what a click could change into strings, so one comparison covers them all and a
        // failure shows which entry differs. The count of top-level widgets would reveal a new
        // window, and the focus widget's address a moved focus.
        auto state = [&] {
            return QStringList{credits->toHtml(),
                               child<QLabel>(window, "textField_version")->text(),
                               geometryText(window.frameGeometry()),
                               QString::number(int(window.isVisible())),
                               QString::number(int(panel->isVisible())),
                               QString::number(QApplication::topLevelWidgets().size()),
                               QString::number(reinterpret_cast<quintptr>(window.focusWidget()))};
        };
        const QStringList before = state();

        clickAsUser(child<QPushButton>(window, "button_easterEgg"));
        // Lets work queued by the click run before the state is taken again.
        QApplication::processEvents();

        QCOMPARE(state(), before);
        QVERIFY(caught.urls.empty());
    }
};

int main(int argc, char** argv) {
    return runWindowTest<AboutWindowTest>(argc, argv);
}

#include "about_window_test.moc"
