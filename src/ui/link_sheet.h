#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QUrl;
class QWidget;

// What to tell the user when the desktop has no program for a link: a heading saying what
// could not be opened, a line saying what to do instead, and the path or address itself.
struct UnopenedLink {
    QString heading;
    QString explanation;
    QString value;
};

// The sheet that says so: the heading, the explanation and the value in a read-only field
// (selectable, and read by assistive technology), with Copy, which puts the value on the
// clipboard, and Close. Modal to its parent window alone.
class UnopenedLinkSheet : public QDialog {
    Q_OBJECT
public:
    UnopenedLinkSheet(QWidget* parent, const UnopenedLink& link);

    // Puts the value on the clipboard and says so on the button.
    void copyValue();

private:
    QString value_;
    QLineEdit* field_ = nullptr;
    QPushButton* copy_ = nullptr;
};

// Opens an UnopenedLinkSheet over `window`'s window, modal to it, deleted once closed.
UnopenedLinkSheet* showUnopenedSheet(QWidget* window, const UnopenedLink& link);

// Hands `url` to the desktop; when nothing opens it, shows an UnopenedLinkSheet over `window`
// (when there is one) instead of staying silent. On a desktop with xdg-open, xdg-open is run
// and its exit status tells (QDesktopServices would count a started xdg-open as opened, even
// one that found no program); elsewhere QDesktopServices, and a handler set there, answer.
void openOrExplain(QWidget* window, const QUrl& url, const UnopenedLink& link);

// The program run to open links, in xdg-open's way (the link as its one argument, status 0
// when opened); "" for QDesktopServices. For tests.
void setLinkOpener(const QString& program);
