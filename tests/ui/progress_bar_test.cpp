// The progress bar, offscreen: a change of its value asks for a paint rather than painting
// the window at once.
#include <QApplication>
#include <QProgressBar>
#include <QTest>
#include <QVBoxLayout>

#include "ui/display_refresh.h"
#include "ui/qt_outlets.h"
#include "window_test_main.h"

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

class ProgressBarTest : public QObject {
    Q_OBJECT
private slots:
    void theProgressBarAsksForAPaintInsteadOfPaintingAtOnce();
};

// Qt's bar repaints itself at once on a visible change, and with it every part of the window
// that waits for a paint: the table with its new rows would be painted twice a frame.
void ProgressBarTest::theProgressBarAsksForAPaintInsteadOfPaintingAtOnce() {
    QWidget window;
    auto* bar = new QProgressBar;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(bar);
    window.resize(300, 60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    DisplayRefresh display;
    ScaledProgress progress(display, bar);
    progress.setMinValue(0);
    progress.setMaxValue(1000);
    display.refreshNow();
    QCoreApplication::processEvents();
    PaintCounter counter;
    bar->installEventFilter(&counter);
    for (const double value : {250.0, 500.0, 1000.0}) {
        progress.setDoubleValue(value);
        display.refreshNow();
        QCOMPARE(counter.paints, 0);      // no paint while the refresh runs
        QTRY_VERIFY(counter.paints > 0);  // but one soon after, from the event loop
        QCOMPARE(bar->value(), static_cast<int>(value));
        counter.paints = 0;
    }
}

int main(int argc, char** argv) {
    return runWindowTest<ProgressBarTest>(argc, argv);
}

#include "progress_bar_test.moc"
