#pragma once

#include <QTableView>
#include <functional>
#include <string>
#include <vector>

// The file table. The backward-delete key (Backspace) posts the remove notification; every
// other key, Delete included, gets the table's own handling. Lists of files and folders
// dropped anywhere on it go to `onDrop` as exact byte paths.
class TWTableView : public QTableView {
    Q_OBJECT
public:
    explicit TWTableView(QWidget* parent = nullptr);
    std::function<void(std::vector<std::string>)> onDrop;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};
