#pragma once

// The controller's outlets over Qt widgets. Each keeps the state the controller gave it and
// answers from it; the widgets follow with the display's refresh.

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <QWidget>
#include <vector>

#include "controller/outlets.h"
#include "ui/display_refresh.h"

// Enabled and hidden state, kept here and applied to the widget on refresh.
template <typename Base>
class DeferredControl : public Base, public Refreshable {
public:
    DeferredControl(DisplayRefresh& display, QWidget* widget)
        : display_(display),
          widget_(widget),
          enabled_(widget->isEnabled()),
          hidden_(widget->isHidden()) {}
    ~DeferredControl() override { display_.forget(this); }
    DeferredControl(const DeferredControl&) = delete;
    DeferredControl& operator=(const DeferredControl&) = delete;

    void setEnabled(bool enabled) override {
        enabled_ = enabled;
        changed();
    }
    bool isEnabled() const override { return enabled_; }
    void setHidden(bool hidden) override {
        hidden_ = hidden;
        changed();
    }
    bool isHidden() const override { return hidden_; }

    void refresh() override {
        if (widget_) {
            widget_->setEnabled(enabled_);
            widget_->setHidden(hidden_);
            refreshContents();
        }
    }

protected:
    virtual void refreshContents() {}
    void changed() { display_.schedule(this); }
    QWidget* widget() const { return widget_; }

private:
    DisplayRefresh& display_;
    QPointer<QWidget> widget_;
    bool enabled_;
    bool hidden_;
};

// A command control: a button, and the menu entries that do the same, enabled together.
class CommandControl : public DeferredControl<Control> {
public:
    CommandControl(DisplayRefresh& display, QWidget* widget, std::vector<QAction*> actions)
        : DeferredControl(display, widget), actions_(std::move(actions)) {}

protected:
    void refreshContents() override;

private:
    std::vector<QAction*> actions_;
};

// A text field over a label. A counter's accessible name is its caption and its number
// ("Verified 2"), so assistive technology reads the two together. A label whose text is a
// whole sentence keeps its caption as its name and gives the text as its description.
class LabelField : public DeferredControl<TextField> {
public:
    enum class Spoken { captionAndText, textAsDescription };
    LabelField(DisplayRefresh& display, QLabel* label, QString caption = QString(),
               Spoken spoken = Spoken::captionAndText);
    void setIntValue(std::int64_t value) override { setStringValue(std::to_string(value)); }
    void setStringValue(const std::string& text) override;
    std::string stringValue() const override { return text_; }

protected:
    void refreshContents() override;

private:
    QLabel* label_;
    QString caption_;
    Spoken spoken_;
    std::string text_;
};

// The progress bar. Qt's bar holds ints, so byte counts are scaled into its range; the
// proportion shown stays exact for files of any size.
class ScaledProgress : public DeferredControl<ProgressIndicator> {
public:
    ScaledProgress(DisplayRefresh& display, QProgressBar* bar)
        : DeferredControl(display, bar), bar_(bar) {}
    void setMinValue(double value) override;
    void setMaxValue(double value) override;
    void setDoubleValue(double value) override;
    double doubleValue() const { return value_; }

protected:
    void refreshContents() override;

private:
    void showValue();

    QProgressBar* bar_;
    double minimum_ = 0;
    double maximum_ = 0;
    double value_ = 0;
};

class ComboPopUp : public DeferredControl<PopUpButton> {
public:
    ComboPopUp(DisplayRefresh& display, QComboBox* combo)
        : DeferredControl(display, combo), combo_(combo) {}
    // The choice is the user's: read from the widget itself.
    int indexOfSelectedItem() const override { return combo_->currentIndex(); }
    std::string itemTitleAtIndex(int index) const override {
        return combo_->itemText(index).toStdString();
    }

private:
    QComboBox* combo_;
};
