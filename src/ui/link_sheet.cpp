#include "ui/link_sheet.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/screen_fit.h"

UnopenedLinkSheet::UnopenedLinkSheet(QWidget* parent, const UnopenedLink& link)
    : QDialog(parent), value_(link.value) {
    setObjectName(QStringLiteral("sheet_unopenedLink"));
    // The heading says what happened; the title bar only whose window this is.
    setWindowTitle(QStringLiteral("Tallwick"));
    setAccessibleDescription(link.heading);

    auto* heading = new QLabel(link.heading);
    heading->setObjectName(QStringLiteral("label_unopenedHeading"));
    heading->setTextFormat(Qt::PlainText);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    auto* explanation = new QLabel(link.explanation);
    explanation->setObjectName(QStringLiteral("label_unopenedExplanation"));
    explanation->setTextFormat(Qt::PlainText);
    explanation->setWordWrap(true);

    field_ = new QLineEdit(link.value);
    field_->setObjectName(QStringLiteral("textField_unopenedLink"));
    field_->setReadOnly(true);
    field_->setAccessibleName(link.explanation);
    field_->setCursorPosition(0);
    explanation->setBuddy(field_);
    // Wide enough for a usual path or address; a longer one scrolls in its field.
    field_->setMinimumWidth(field_->fontMetrics().horizontalAdvance(QString(40, QLatin1Char('x'))));

    copy_ = new QPushButton(tr("&Copy"));
    copy_->setObjectName(QStringLiteral("button_copyLink"));
    copy_->setAutoDefault(false);
    copy_->setToolTip(tr("Put it on the clipboard"));
    auto* close = new QPushButton(tr("Close"));
    close->setObjectName(QStringLiteral("button_closeUnopened"));
    close->setDefault(true);

    auto* row = new QHBoxLayout;
    row->addWidget(copy_);
    row->addStretch();
    row->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(explanation);
    layout->addWidget(field_);
    layout->addSpacing(6);
    layout->addLayout(row);

    connect(copy_, &QPushButton::clicked, this, &UnopenedLinkSheet::copyValue);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void UnopenedLinkSheet::copyValue() {
    QApplication::clipboard()->setText(value_);
    copy_->setText(tr("&Copied"));
    copy_->setAccessibleDescription(tr("Copied to the clipboard"));
}

namespace {

// On a desktop, xdg-open: QDesktopServices starts it and counts that as opened, whether or not
// it found a program for the link (it then says so on stderr alone). Elsewhere (offscreen, or
// in a sandbox, where Qt asks the desktop portal) nothing, and QDesktopServices answers.
QString desktopOpener() {
    const QString platform = QGuiApplication::platformName();
    const bool desktop =
        platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
    if (!desktop || qEnvironmentVariableIsSet("FLATPAK_ID") || qEnvironmentVariableIsSet("SNAP")) {
        return QString();
    }
    return QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
}

QString& linkOpener() {
    static QString program = desktopOpener();
    return program;
}

// Runs the opener on `url` and shows the sheet over `window` when it fails: when it cannot be
// started, or ends with another status than 0 (xdg-open: 3 for no program, 4 when it failed).
void runOpener(const QString& program, QWidget* window, const QUrl& url, const UnopenedLink& link) {
    auto* process = new QProcess(window);
    process->setProgram(program);
    process->setArguments(
        {url.isLocalFile() ? url.toLocalFile() : QString::fromUtf8(url.toEncoded())});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    const QPointer<QWidget> owner(window);
    const auto failed = [owner, link] {
        if (owner) {
            showUnopenedSheet(owner, link);
        }
    };
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed](int code, QProcess::ExitStatus status) {
                         if (code != 0 || status != QProcess::NormalExit) {
                             failed();
                         }
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, failed](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) {
                             failed();
                             process->deleteLater();
                         }
                     });
    process->start();
}

}  // namespace

void setLinkOpener(const QString& program) {
    linkOpener() = program;
}

void openOrExplain(QWidget* window, const QUrl& url, const UnopenedLink& link) {
    if (!linkOpener().isEmpty() && window != nullptr) {
        runOpener(linkOpener(), window, url, link);
    } else if (!QDesktopServices::openUrl(url) && window != nullptr) {
        showUnopenedSheet(window, link);
    }
}

UnopenedLinkSheet* showUnopenedSheet(QWidget* window, const UnopenedLink& link) {
    auto* sheet = new UnopenedLinkSheet(window->window(), link);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
    fitOnScreen(*sheet, false);
    return sheet;
}
