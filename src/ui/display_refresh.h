#pragma once

#include <QObject>
#include <QTimer>
#include <vector>

// Something on screen that keeps what it should show and brings the widgets up to date only
// when the display refreshes.
class Refreshable {
public:
    virtual ~Refreshable() = default;
    // Brings the widgets up to date.
    virtual void refresh() = 0;

private:
    friend class DisplayRefresh;
    bool queued_ = false;
};

// Changes of the window's controls are applied with the display's refresh, at most 60 times
// a second, however many records arrive: a widget's change costs layout and painting, which
// would otherwise be paid once per checksummed file.
class DisplayRefresh : public QObject {
    Q_OBJECT
public:
    explicit DisplayRefresh(QObject* parent = nullptr);
    // `item` changed: it is refreshed with the next refresh.
    void schedule(Refreshable* item);
    // Refreshes everything that changed, now.
    void refreshNow();
    // Forgets `item` (it is being destroyed).
    void forget(Refreshable* item);

private:
    QTimer timer_;
    std::vector<Refreshable*> queued_;
};
