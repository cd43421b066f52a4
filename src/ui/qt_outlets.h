#pragma once

// The controller's outlets over Qt widgets.

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <QWidget>
#include <vector>

#include "controller/outlets.h"

// A command control: a button, and the menu entries that do the same, enabled together.
class CommandControl : public Control {
public:
    explicit CommandControl(QWidget* widget, std::vector<QAction*> actions = {})
        : widget_(widget), actions_(std::move(actions)) {}
    void setEnabled(bool enabled) override;
    bool isEnabled() const override { return widget_->isEnabled(); }
    void setHidden(bool hidden) override { widget_->setHidden(hidden); }
    bool isHidden() const override { return widget_->isHidden(); }

private:
    QPointer<QWidget> widget_;
    std::vector<QAction*> actions_;
};

// A text field over a label. A counter's accessible name is its caption and its number
// ("Verified 2"), so assistive technology reads the two together.
class LabelField : public TextField {
public:
    LabelField(QLabel* label, QString caption = QString()) : label_(label), caption_(caption) {}
    void setEnabled(bool enabled) override { label_->setEnabled(enabled); }
    bool isEnabled() const override { return label_->isEnabled(); }
    void setHidden(bool hidden) override { label_->setHidden(hidden); }
    bool isHidden() const override { return label_->isHidden(); }
    void setIntValue(std::int64_t value) override;
    void setStringValue(const std::string& text) override;
    std::string stringValue() const override;

private:
    void show(const QString& text);
    QLabel* label_;
    QString caption_;
};

// The progress bar. Qt's bar holds ints, so byte counts are scaled into its range; the
// proportion shown stays exact for files of any size.
class ScaledProgress : public ProgressIndicator {
public:
    explicit ScaledProgress(QProgressBar* bar) : bar_(bar) {}
    void setEnabled(bool enabled) override { bar_->setEnabled(enabled); }
    bool isEnabled() const override { return bar_->isEnabled(); }
    void setHidden(bool hidden) override { bar_->setHidden(hidden); }
    bool isHidden() const override { return bar_->isHidden(); }
    void setMinValue(double value) override;
    void setMaxValue(double value) override;
    void setDoubleValue(double value) override;
    double doubleValue() const { return value_; }

private:
    void apply();
    QProgressBar* bar_;
    double minimum_ = 0;
    double maximum_ = 0;
    double value_ = 0;
};

class ComboPopUp : public PopUpButton {
public:
    explicit ComboPopUp(QComboBox* combo) : combo_(combo) {}
    void setEnabled(bool enabled) override { combo_->setEnabled(enabled); }
    bool isEnabled() const override { return combo_->isEnabled(); }
    void setHidden(bool hidden) override { combo_->setHidden(hidden); }
    bool isHidden() const override { return combo_->isHidden(); }
    int indexOfSelectedItem() const override { return combo_->currentIndex(); }
    std::string itemTitleAtIndex(int index) const override {
        return combo_->itemText(index).toStdString();
    }

private:
    QComboBox* combo_;
};
