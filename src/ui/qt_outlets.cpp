#include "ui/qt_outlets.h"

#include <algorithm>
#include <climits>

void CommandControl::setEnabled(bool enabled) {
    if (widget_) {
        widget_->setEnabled(enabled);
    }
    for (QAction* action : actions_) {
        action->setEnabled(enabled);
    }
}

void LabelField::setIntValue(std::int64_t value) {
    show(QString::number(value));
}

void LabelField::setStringValue(const std::string& text) {
    show(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

std::string LabelField::stringValue() const {
    return label_->text().toStdString();
}

void LabelField::show(const QString& text) {
    label_->setText(text);
    label_->setAccessibleName(caption_.isEmpty() ? text : caption_ + QLatin1Char(' ') + text);
}

void ScaledProgress::setMinValue(double value) {
    minimum_ = value;
    apply();
}

void ScaledProgress::setMaxValue(double value) {
    maximum_ = value;
    apply();
}

void ScaledProgress::setDoubleValue(double value) {
    value_ = value;
    apply();
}

void ScaledProgress::apply() {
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
