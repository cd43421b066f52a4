#include "ui/qt_outlets.h"

#include <algorithm>
#include <climits>

void CommandControl::refreshContents() {
    for (QAction* action : actions_) {
        action->setEnabled(isEnabled());
    }
}

LabelField::LabelField(DisplayRefresh& display, QLabel* label, QString caption, Spoken spoken)
    : DeferredControl(display, label),
      label_(label),
      caption_(std::move(caption)),
      spoken_(spoken),
      text_(label->text().toStdString()) {}

void LabelField::setStringValue(const std::string& text) {
    if (text != text_) {
        text_ = text;
        changed();
    }
}

void LabelField::refreshContents() {
    const QString text = QString::fromUtf8(text_.data(), static_cast<qsizetype>(text_.size()));
    label_->setText(text);
    if (spoken_ == Spoken::textAsDescription) {
        label_->setAccessibleName(caption_);
        label_->setAccessibleDescription(text);
        return;
    }
    label_->setAccessibleName(caption_.isEmpty() ? text : caption_ + QLatin1Char(' ') + text);
}

void ScaledProgress::setMinValue(double value) {
    minimum_ = value;
    changed();
}

void ScaledProgress::setMaxValue(double value) {
    maximum_ = value;
    changed();
}

void ScaledProgress::setDoubleValue(double value) {
    value_ = value;
    changed();
}

void ScaledProgress::refreshContents() {
    // QProgressBar repaints itself at once when its value changes visibly, and a repaint
    // paints every part of the window waiting for one, the table with its new rows included,
    // a second time before the display's own refresh. With updates off it only asks for one.
    bar_->setUpdatesEnabled(false);
    showValue();
    bar_->setUpdatesEnabled(true);
}

void ScaledProgress::showValue() {
    const double span = maximum_ - minimum_;
    if (span <= 0) {
        // An empty range would turn Qt's bar into a busy indicator: show an empty bar.
        if (bar_->maximum() != 1) {
            bar_->setRange(0, 1);
        }
        bar_->setValue(0);
        return;
    }
    const int steps = span <= INT_MAX ? static_cast<int>(span) : (1 << 30);
    const double done = std::clamp((value_ - minimum_) / span, 0.0, 1.0);
    if (bar_->minimum() != 0 || bar_->maximum() != steps) {
        bar_->setRange(0, steps);
    }
    bar_->setValue(static_cast<int>(done * steps));
}
