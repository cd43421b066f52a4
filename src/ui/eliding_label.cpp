/*
 * Draws a label's text itself, shortened to the room the label has. Painting and tooltip both go
 * by shownText(), so the whole text pops up just when the drawn one differs from it. Nothing is
 * cached: each call measures anew with the present font and width.
 */
#include "ui/eliding_label.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

ElidingLabel::ElidingLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // Whatever room the layout gives: the text asks for none of its own width.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidingLabel::setDroppableParts(const QString& separator, const QStringList& dropFirst) {
    separator_ = separator;
    dropFirst_ = dropFirst;
    update();
}

QString ElidingLabel::shownText() const {
    const int room = contentsRect().width();
    const QFontMetrics metrics = fontMetrics();
    QString shown = text();
    if (!separator_.isEmpty() && metrics.horizontalAdvance(shown) > room) {
        // The drops add up from marker to marker: with separator ", " and markers "x" and "y", "a,
        // xb, yc" becomes "a, yc" and, if that is still too wide, "a". A marker found in no part
        // changes nothing.
        QStringList parts = shown.split(separator_);
        for (const QString& marker : dropFirst_) {
            for (qsizetype part = 1; part < parts.size(); ++part) {
                if (parts[part].contains(marker)) {
                    parts.removeAt(part);
                    break;
                }
            }
            shown = parts.join(separator_);
            if (metrics.horizontalAdvance(shown) <= room) {
                return shown;
            }
        }
    }
    return metrics.elidedText(shown, Qt::ElideMiddle, room);
}

QSize ElidingLabel::sizeHint() const {
    // Only the width is given up; QLabel's height still reserves the line.
    return QSize(0, QLabel::sizeHint().height());
}

QSize ElidingLabel::minimumSizeHint() const {
    return QSize(0, QLabel::minimumSizeHint().height());
}

void ElidingLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(),
                          QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shownText(), foregroundRole());
}

bool ElidingLabel::event(QEvent* event) {
    // A tooltip set on the label itself takes precedence and is left to QLabel.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (shownText() != text()) {
            QToolTip::showText(help->globalPos(), text(), this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QLabel::event(event);
}
