/*
 * Builds the About window and its license panel once, in the constructor, and fills them with text
 * each time they are shown. The credits and the license come from resources compiled into the
 * program, the version from the controller. Showing the window loads the text first, then sizes,
 * places and raises it. Clicks on the credits' links and on Contact both end in openOrExplain,
 * which gets the URL together with the words to show if nothing opens it. The widgets belong to
 * their windows through Qt's parent tree, so nothing here deletes them.
 */
#include "ui/about_window.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include "controller/tallwick.h"
#include "ui/icons.h"
#include "ui/link_sheet.h"
#include "ui/rtf_reader.h"
#include "ui/screen_fit.h"

namespace {

const QString kCreditsResource = QStringLiteral(":/Credits.rtf");
const QString kLicenseResource = QStringLiteral(":/License.txt");
constexpr int kIconSide = 80;
// As large as it is shown on a screen with room to spare; smaller where there is none.
constexpr QSize kWindowSize(480, 590);

// The whole resource, or nothing when it cannot be read.
QByteArray resourceBytes(const QString& name) {
    // An unreadable resource and an empty one look the same to the callers, which then show an
    // empty text.
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    return file.readAll();
}

}  // namespace

// Both build steps must run here, since the show methods use their widgets without checking for
// null.
TWAboutWindow::TWAboutWindow() : QDialog(nullptr) {
    setObjectName(QStringLiteral("window_about"));
    setWindowTitle(tr("About Tallwick"));
    setWindowIcon(iconNamed("tallwick"));
    // Left open, it does not keep the program running once the main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    buildWindow();
    buildLicensePanel();
}

TWAboutWindow::~TWAboutWindow() = default;

// The widgets are made without a parent; adding them to the layout installed on this window gives
// them one, and with it an owner.
void TWAboutWindow::buildWindow() {
    button_easterEgg = new QPushButton(iconNamed("tallwick"), QString());
    button_easterEgg->setObjectName(QStringLiteral("button_easterEgg"));
    button_easterEgg->setIconSize(QSize(kIconSide, kIconSide));
    button_easterEgg->setFlat(true);
    // The icon's click does nothing, so Tab passes it by.
    button_easterEgg->setFocusPolicy(Qt::NoFocus);
    button_easterEgg->setAccessibleName(tr("Tallwick"));
    button_easterEgg->setAccessibleDescription(tr("The application's icon"));

    auto* title = new QLabel(QStringLiteral("Tallwick"));
    title->setObjectName(QStringLiteral("label_title"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    // Relative to the label's own font, so the title follows the user's font size: 10 points
    // become 16.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignHCenter);

    versionCaption_ = new QLabel(tr("Version"));
    textField_version = new QLabel;
    textField_version->setObjectName(QStringLiteral("textField_version"));
    // Keeps a version text from being interpreted as markup, which a label would otherwise detect
    // by itself.
    textField_version->setTextFormat(Qt::PlainText);
    textField_version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    textField_version->setAccessibleName(tr("Version"));
    versionCaption_->setBuddy(textField_version);
    auto* versionRow = new QHBoxLayout;
    versionRow->setSpacing(4);
    versionRow->addStretch();
    versionRow->addWidget(versionCaption_);
    versionRow->addWidget(textField_version);
    versionRow->addStretch();

    textView_credits = new QTextBrowser;
    textView_credits->setObjectName(QStringLiteral("textView_credits"));
    // With link opening off, the browser neither navigates away from the credits nor starts a
    // program itself; it still emits anchorClicked, which leads to openLink.
    textView_credits->setOpenLinks(false);
    textView_credits->setOpenExternalLinks(false);
    // Its links are reached with Tab and followed with Enter, as well as clicked.
    textView_credits->setTextInteractionFlags(Qt::TextBrowserInteraction |
                                              Qt::TextSelectableByKeyboard);
    textView_credits->setAccessibleName(tr("Credits"));
    // The credits scroll in what room is left; the window fits a screen 500 pixels high.
    textView_credits->setMinimumHeight(120);

    button_showLicense = new QPushButton(tr("License…"));
    button_showLicense->setObjectName(QStringLiteral("button_showLicense"));
    button_showLicense->setAccessibleName(tr("License"));
    button_showLicense->setToolTip(tr("Show the license under which Tallwick is shared"));
    // Push buttons in a dialog are auto-default unless told otherwise, and a focused one would
    // take over Enter from Close, the default button.
    button_showLicense->setAutoDefault(false);
    button_contact = new QPushButton(tr("Contact"));
    button_contact->setObjectName(QStringLiteral("button_contact"));
    button_contact->setAccessibleName(tr("Contact"));
    button_contact->setToolTip(tr("Write an e-mail to the Tallwick developers"));
    button_contact->setAutoDefault(false);
    closeButton_ = new QPushButton(tr("Close"));
    closeButton_->setObjectName(QStringLiteral("button_closeAbout"));
    closeButton_->setAccessibleName(tr("Close"));
    closeButton_->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(button_showLicense);
    buttons->addWidget(button_contact);
    buttons->addStretch();
    buttons->addWidget(closeButton_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->addWidget(button_easterEgg, 0, Qt::AlignHCenter);
    layout->addWidget(title);
    layout->addLayout(versionRow);
    layout->addSpacing(8);
    // The only stretch factor in this layout, so extra height goes to the credits.
    layout->addWidget(textView_credits, 1);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    connect(button_easterEgg, &QPushButton::clicked, this, &TWAboutWindow::aboutIconClicked);
    connect(button_showLicense, &QPushButton::clicked, this, &TWAboutWindow::showLicense);
    connect(button_contact, &QPushButton::clicked, this, &TWAboutWindow::contactClicked);
    connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
    connect(textView_credits, &QTextBrowser::anchorClicked, this, &TWAboutWindow::openLink);
}

// The panel is a child of this window and is destroyed with it. It starts hidden and without text;
// showLicense supplies both the text and the size.
void TWAboutWindow::buildLicensePanel() {
    panel_license = new QDialog(this);
    panel_license->setObjectName(QStringLiteral("panel_license"));
    panel_license->setWindowTitle(tr("Tallwick License"));

    textView_license = new QPlainTextEdit;
    textView_license->setObjectName(QStringLiteral("textView_license"));
    textView_license->setReadOnly(true);
    textView_license->setAccessibleName(tr("License text"));
    // In a fixed-width font 80 times "M" measures any 80 ordinary characters, which the width
    // below relies on.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    textView_license->setFont(fixed);
    const QFontMetrics metrics(fixed);

    button_closeLicense = new QPushButton(tr("Close"));
    button_closeLicense->setObjectName(QStringLiteral("button_closeLicense"));
    button_closeLicense->setAccessibleName(tr("Close the license"));
    button_closeLicense->setDefault(true);

    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(button_closeLicense);
    auto* layout = new QVBoxLayout(panel_license);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->addWidget(textView_license, 1);
    layout->addLayout(row);
    // Room for the license's lines of up to 80 characters, and for most of its paragraphs.
    licenseSize_ = QSize(metrics.horizontalAdvance(QString(80, QLatin1Char('M'))) + 60,
                         metrics.lineSpacing() * 23 + 70);

    connect(button_closeLicense, &QPushButton::clicked, this, &TWAboutWindow::closeLicense);
}

// Safe to call repeatedly: the text, size and focus are set anew, so a size the user gave the
// window earlier is not kept.
void TWAboutWindow::showAbout() {
    readRtf(resourceBytes(kCreditsResource).toStdString(), *textView_credits->document());
    textView_credits->document()->setDocumentMargin(10);
    // Puts the cursor at the beginning, so the credits open at their top wherever they were
    // scrolled to before.
    textView_credits->moveCursor(QTextCursor::Start);

    const QString version = QString::fromStdString(TWTallwick::buildVersion());
    textField_version->setText(version);
    // Read with its caption, as the main window's counters are: "Version 0.1.0".
    textField_version->setAccessibleName(version.isEmpty() ? tr("Version")
                                                           : tr("Version %1").arg(version));
    // Without a version the caption would stand alone, so it is hidden; a later call with a
    // version brings it back.
    versionCaption_->setHidden(version.isEmpty());

    button_easterEgg->setFocusPolicy(Qt::NoFocus);
    // The focus would otherwise stay where the last showing left it; from here, Enter or Space
    // closes the window.
    closeButton_->setFocus();

    resize(kWindowSize);
    centreOnScreen();
    show();
    centreOnScreen();  // again, now that the window's frame is known on the first showing
    raise();
    activateWindow();
}

void TWAboutWindow::centreOnScreen() {
    // The screen the user works on: that of the window that asked, else this one's.
    const QWidget* active = QApplication::activeWindow();
    // When this window is itself the active one, or no window of the program is, its own screen is
    // kept.
    QScreen* target = active != nullptr && active != this ? active->screen() : screen();
    if (target == nullptr) {
        target = QGuiApplication::primaryScreen();
    }
    // With no screen at all there is nothing to fit to, and the window keeps its size and place.
    if (target == nullptr) {
        return;
    }
    fitOnScreen(*this, true, target);
}

void TWAboutWindow::showLicense() {
    // Read anew at each opening, and set before the panel appears so that it never shows without
    // its text.
    textView_license->setPlainText(QString::fromUtf8(resourceBytes(kLicenseResource)));
    panel_license->resize(licenseSize_);
    panel_license->open();  // window-modal: it blocks this window alone
    fitOnScreen(*panel_license, false);
}

void TWAboutWindow::closeLicense() {
    panel_license->hide();
    // Code 0 is QDialog::Rejected. done() also emits the dialog's finished signal, which hide()
    // alone does not.
    panel_license->done(0);
}

void TWAboutWindow::aboutIconClicked() {}

// Encoding comes before the URL is put together: "a?b@c" turns into "mailto:a%3Fb@c", where a bare
// "?" would start a query. StrictMode then takes the escapes as they are, without trying to repair
// them.
QUrl TWAboutWindow::contactUrl(const QString& address) {
    const QByteArray encoded = QUrl::toPercentEncoding(address, QByteArrayLiteral("@"));
    return QUrl::fromEncoded(QByteArrayLiteral("mailto:") + encoded, QUrl::StrictMode);
}

void TWAboutWindow::contactClicked() {
    // Looked up at each click, so a changed setting counts at once. A value of blanks alone is
    // trimmed to nothing and gives way to the default address.
    QString address = QSettings().value(QLatin1String(kContactSetting)).toString().trimmed();
    if (address.isEmpty()) {
        address = QLatin1String(kDefaultContactAddress);
    }
    // The link carries the encoded address, the explanation the plain one, as that is what the
    // user will copy.
    openOrExplain(this, contactUrl(address),
                  {tr("No mail program is set up to write to the Tallwick developers"),
                   tr("Write to them at this address:"), address});
}

void TWAboutWindow::openLink(const QUrl& url) {
    // QUrl keeps schemes in lower case, so "MAILTO:" matches as well.
    const bool mail = url.scheme() == QLatin1String("mailto");
    // For mail only the decoded path is shown, which is the bare address without scheme or query;
    // a web link is shown whole, since it is to be pasted into a browser.
    const QString shown = mail ? url.path(QUrl::FullyDecoded) : url.toString();
    openOrExplain(this, url,
                  mail ? UnopenedLink{tr("No mail program is set up to write to this address"),
                                      tr("Write to this address:"), shown}
                       : UnopenedLink{tr("No web browser is set up to open this page"),
                                      tr("Open this address in a web browser:"), shown});
}
