#pragma once

#include <QLabel>

// A one-line label whose text never sets its width: too long a text is drawn elided in the
// middle, so a file name keeps its beginning and its end. The whole text stays the label's
// text, its tooltip and what assistive technology reads.
class ElidingLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidingLabel(QWidget* parent = nullptr);
    // The text as it is drawn at the label's present width.
    QString shownText() const;
    // A text of parts joined by `separator` loses whole parts before it is elided: first the
    // part that holds the first of `dropFirst`, then the one holding the next, and so on (the
    // first part is never dropped), so that a number is never cut in the middle.
    void setDroppableParts(const QString& separator, const QStringList& dropFirst);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The tooltip of an elided text is the whole text.
    bool event(QEvent* event) override;

private:
    QString separator_;
    QStringList dropFirst_;
};
