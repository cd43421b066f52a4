#include "ui/link_sheet.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/screen_fit.h"

UnopenedLinkSheet::UnopenedLinkSheet(QWidget* parent, const UnopenedLink& link)
    : QDialog(parent), value_(link.value) {
    setObjectName(QStringLiteral("sheet_unopenedLink"));
    // The heading says what happened; the title bar only whose window this is.
    setWindowTitle(QStringLiteral("Tallwick"));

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

bool openOrExplain(QWidget* window, const QUrl& url, const UnopenedLink& link) {
    if (QDesktopServices::openUrl(url)) {
        return true;
    }
    if (window != nullptr) {
        showUnopenedSheet(window, link);
    }
    return false;
}

UnopenedLinkSheet* showUnopenedSheet(QWidget* window, const UnopenedLink& link) {
    auto* sheet = new UnopenedLinkSheet(window->window(), link);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
    fitOnScreen(*sheet, false);
    return sheet;
}
