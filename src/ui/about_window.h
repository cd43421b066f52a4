#pragma once

#include <QDialog>
#include <QSize>
#include <QString>
#include <QUrl>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextBrowser;

// The About window: the credits, the version, and the ways to the license text and to the
// makers' address. It is a window of its own with no parent, so that the license panel, which
// is modal to it, blocks it alone and leaves the main window free.
class TWAboutWindow : public QDialog {
    Q_OBJECT
public:
    // The setting that holds the address Contact writes to, and its value when none is set.
    static constexpr const char* kContactSetting = "contact_address";
    static constexpr const char* kDefaultContactAddress = "contact@tallwick.org";

    TWAboutWindow();
    ~TWAboutWindow() override;

    // Reloads the credits and the version, sizes the window to fit the screen's available
    // area, centres it there and brings it to the front as the active window. Every call does all
    // of it, also when it is on screen.
    void showAbout();
    // Reloads the license text and shows it in the license panel, modal to this window.
    void showLicense();
    // Takes the license panel away and ends it with return code 0.
    void closeLicense();
    // A click on the application's icon: does nothing.
    void aboutIconClicked();
    // Hands the system a "mailto:" link to the contact address, with nothing else filled in;
    // when no program takes it, a sheet gives the address to copy.
    void contactClicked();
    // A link of the credits, clicked or followed with Enter: to the browser or the mail
    // program, or, when none takes it, a sheet that gives the address to copy.
    void openLink(const QUrl& url);

    // The link for `address`: "mailto:" and the address, every character but the unreserved
    // ones and "@" percent-encoded (as UTF-8), so that no address can add a header or a body.
    static QUrl contactUrl(const QString& address);

private:
    void buildWindow();
    void buildLicensePanel();
    void centreOnScreen();

    QTextBrowser* textView_credits = nullptr;
    QLabel* textField_version = nullptr;
    QLabel* versionCaption_ = nullptr;
    QPushButton* button_easterEgg = nullptr;
    QPushButton* button_showLicense = nullptr;
    QPushButton* button_contact = nullptr;
    QPushButton* closeButton_ = nullptr;

    QDialog* panel_license = nullptr;
    QPlainTextEdit* textView_license = nullptr;
    QPushButton* button_closeLicense = nullptr;
    QSize licenseSize_;  // as large as the license's lines ask, before the screen has its say
};
