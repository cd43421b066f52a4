#include "ui/qt_sheets.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <algorithm>

#include "ui/screen_fit.h"

namespace {

QString text(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// An open dialog in which files and folders may be chosen together: Qt's own dialogs
// choose one kind or the other, so the confirming button takes whatever the list selects.
// Enter on a typed or selected folder goes into it, as in every file dialog; only the
// button, titled as the caller says whatever is selected, adds a folder.
class FilesAndFoldersDialog : public QFileDialog {
public:
    FilesAndFoldersDialog(QWidget* parent, const QString& title, const QString& directory)
        : QFileDialog(parent, title, directory) {
        setOption(QFileDialog::DontUseNativeDialog);
    }
    QStringList chosen;

    // After the widgets exist: Qt retitles its button "Open" whenever a folder is selected,
    // so the title is put back each time Qt may have changed it.
    void keepAcceptTitle(const QString& title) {
        title_ = title;
        setLabelText(QFileDialog::Accept, title);
        auto retitle = [this] { retitleAcceptButton(); };
        if (auto* names = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            connect(names, &QLineEdit::textChanged, this, retitle);
        }
        for (QAbstractItemView* view : findChildren<QAbstractItemView*>()) {
            if (view->selectionModel() != nullptr) {
                connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                        retitle);
            }
        }
        connect(this, &QFileDialog::currentChanged, this, retitle);
        connect(this, &QFileDialog::directoryEntered, this, retitle);
        watchEnter();
    }

    void accept() override {
        chosen = selectedPaths();
        if (chosen.isEmpty()) {
            QFileDialog::accept();  // a typed name
            chosen = selectedFiles();
            return;
        }
        done(QDialog::Accepted);
    }

protected:
    // Enter in the name field, its completion list or a file list: a folder is gone into,
    // files are added as by the button. Enter on the focused button itself adds.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (enter && key->modifiers() == Qt::NoModifier) {
                if (auto* popup = qobject_cast<QWidget*>(watched); popup && popup->isWindow()) {
                    popup->hide();  // the name field's completion list
                }
                enterOrAdd();
                return true;
            }
        }
        return QFileDialog::eventFilter(watched, event);
    }

private:
    QString title_;

    void watchEnter() {
        if (auto* names = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            names->installEventFilter(this);
            if (names->completer() != nullptr && names->completer()->popup() != nullptr) {
                names->completer()->popup()->installEventFilter(this);
            }
        }
        for (QAbstractItemView* view : findChildren<QAbstractItemView*>()) {
            view->installEventFilter(this);
        }
    }

    void enterOrAdd() {
        if (const QString folder = folderToEnter(); !folder.isEmpty()) {
            setDirectory(folder);
            if (auto* names = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                names->clear();
            }
        } else if (!nothingChosen()) {
            accept();
        }
    }

    void retitleAcceptButton() {
        auto* buttons = findChild<QDialogButtonBox*>();
        if (buttons == nullptr) {
            return;
        }
        for (QAbstractButton* button : buttons->buttons()) {
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole &&
                button->text() != title_) {
                button->setText(title_);
            }
        }
    }

    // The folder that the typed name, or else the one selected item, names; "" for none.
    QString folderToEnter() const {
        const auto* names = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QString typed = names != nullptr ? names->text().trimmed() : QString();
        if (typed == QLatin1String("~") || typed.startsWith(QLatin1String("~/"))) {
            typed = QDir::homePath() + typed.mid(1);
        }
        if (!typed.isEmpty()) {
            const QString path = directory().absoluteFilePath(typed);
            return QFileInfo(path).isDir() ? path : QString();
        }
        const QStringList selected = selectedPaths();
        return selected.size() == 1 && QFileInfo(selected.front()).isDir() ? selected.front()
                                                                           : QString();
    }

    // What the file lists select (they share one selection), in the order selected.
    QStringList selectedPaths() const {
        QStringList paths;
        for (const QAbstractItemView* view : findChildren<QAbstractItemView*>()) {
            if (!view->isVisible() || view->selectionModel() == nullptr) {
                continue;
            }
            for (const QModelIndex& index : view->selectionModel()->selectedIndexes()) {
                const QString path = index.data(QFileSystemModel::FilePathRole).toString();
                if (index.column() == 0 && !path.isEmpty() && !paths.contains(path)) {
                    paths.append(path);
                }
            }
        }
        return paths;
    }

    bool nothingChosen() const {
        if (!selectedPaths().isEmpty()) {
            return false;
        }
        const auto* names = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        return names == nullptr || names->text().trimmed().isEmpty();
    }
};

// A panel large enough for its list's columns: the name takes the room the size, type and
// date leave, and those are as wide as what they show.
void fitPanel(QFileDialog* dialog) {
    // Qt's own panel lists the places a desktop's panel lists at its side: the home folder and
    // its usual folders, the file system's root and every mounted drive.
    QList<QUrl> places{QUrl::fromLocalFile(QDir::homePath())};
    for (const auto location : {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation,
                                QStandardPaths::DownloadLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty() && QDir(folder).exists() && folder != QDir::homePath()) {
            places.append(QUrl::fromLocalFile(folder));
        }
    }
    places.append(QUrl::fromLocalFile(QDir::rootPath()));
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        const bool removable = root.startsWith(QStringLiteral("/media/")) ||
                               root.startsWith(QStringLiteral("/run/media/")) ||
                               root.startsWith(QStringLiteral("/mnt/"));
        if (volume.isValid() && volume.isReady() && removable) {
            places.append(QUrl::fromLocalFile(root));
        }
    }
    dialog->setSidebarUrls(places);
    QSize size(900, 560);
    if (const QScreen* screen = dialog->screen()) {
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    }
    dialog->resize(size.expandedTo(dialog->minimumSizeHint()));
    if (auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
}

// A message box as wide as its title needs in a title bar, and wide enough that a reason
// reads in a line or two: Qt sizes a box by its words alone.
void giveRoom(QMessageBox* box) {
    constexpr int kTitleBarRoom = 160;  // the title bar's icon and buttons
    constexpr int kIconRoom = 80;       // the box's own icon beside the texts
    int width =
        std::max(540, box->fontMetrics().horizontalAdvance(box->windowTitle()) + kTitleBarRoom);
    if (const QScreen* screen = box->screen()) {
        width = std::min(width, screen->availableGeometry().width() * 4 / 5);
    }
    for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
        if (auto* label = box->findChild<QLabel*>(QLatin1String(name))) {
            label->setMinimumWidth(width - kIconRoom);
            // Qt wraps a label to its own idea of a pleasing shape; one that fits is one line.
            if (label->fontMetrics().horizontalAdvance(label->text()) <= width - kIconRoom) {
                label->setWordWrap(false);
            }
        }
    }
}

}  // namespace

std::vector<std::string> bytePaths(const QStringList& paths) {
    std::vector<std::string> out;
    for (const QString& path : paths) {
        const QByteArray bytes = QFile::encodeName(path);
        out.emplace_back(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }
    return out;
}

bool QtSheets::takeAnswer(Answer& answer) {
    if (answers_.empty()) {
        return false;
    }
    answer = std::move(answers_.front());
    answers_.pop_front();
    return true;
}

void QtSheets::beginOpenSheet(const OpenPanelSettings& settings,
                              std::function<void(int, std::vector<std::string>)> end) {
    asked.push_back({"open", settings.title, ""});
    Answer answer;
    if (takeAnswer(answer)) {
        QTimer::singleShot(0, window_, [end, answer] { end(answer.returnCode, answer.paths); });
        return;
    }
    if (!settings.canChooseDirectories) {
        beginFilesPanel(settings, std::move(end));
        return;
    }
    auto* dialog =
        new FilesAndFoldersDialog(window_, text(settings.title), text(settings.directory));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setFileMode(settings.canChooseFiles ? QFileDialog::ExistingFiles
                                                : QFileDialog::Directory);
    dialog->keepAcceptTitle(text(settings.prompt));
    fitPanel(dialog);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, end](int result) {
        end(result == QDialog::Accepted ? 1 : 0,
            result == QDialog::Accepted ? bytePaths(dialog->chosen) : std::vector<std::string>());
    });
    dialog->open();
    fitOnScreen(*dialog, false);
}

// Files alone: the desktop's own panel where the platform offers one (through its theme or the
// portal), Qt's otherwise. Files and folders at once only Qt's panel can choose.
void QtSheets::beginFilesPanel(const OpenPanelSettings& settings,
                               std::function<void(int, std::vector<std::string>)> end) {
    auto* dialog = new QFileDialog(window_, text(settings.title), text(settings.directory));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setFileMode(settings.allowsMultipleSelection ? QFileDialog::ExistingFiles
                                                         : QFileDialog::ExistingFile);
    dialog->setLabelText(QFileDialog::Accept, text(settings.prompt));
    fitPanel(dialog);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, end](int result) {
        const bool chosen = result == QDialog::Accepted;
        end(chosen ? 1 : 0,
            chosen ? bytePaths(dialog->selectedFiles()) : std::vector<std::string>());
    });
    dialog->open();
    fitOnScreen(*dialog, false);
}

void QtSheets::beginSaveSheet(const SavePanelSettings& settings,
                              std::function<void(int, std::string, std::size_t)> end) {
    asked.push_back({"save", settings.title, ""});
    Answer answer;
    if (takeAnswer(answer)) {
        QTimer::singleShot(0, window_, [end, answer] {
            end(answer.returnCode, answer.paths.empty() ? std::string() : answer.paths.front(),
                answer.fileType);
        });
        return;
    }
    auto* dialog = new QFileDialog(window_, text(settings.title), text(settings.directory));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setLabelText(QFileDialog::Accept, text(settings.prompt));
    dialog->setDefaultSuffix(text(settings.requiredFileType));
    if (!settings.proposedName.empty()) {
        dialog->selectFile(text(settings.proposedName));
    }
    QStringList filters;
    QStringList suffixes;
    for (const SaveFileType& type : settings.fileTypes) {
        filters << text(type.title) + QStringLiteral(" (*.") + text(type.extension) +
                       QStringLiteral(")");
        suffixes << text(type.extension);
    }
    dialog->setNameFilters(filters);
    fitPanel(dialog);
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog,
                     [dialog, filters, suffixes](const QString& filter) {
                         const qsizetype index = filters.indexOf(filter);
                         if (index >= 0) {
                             dialog->setDefaultSuffix(suffixes[index]);
                         }
                     });
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, end, filters](int result) {
        const std::vector<std::string> files = bytePaths(dialog->selectedFiles());
        const qsizetype type = filters.indexOf(dialog->selectedNameFilter());
        end(result == QDialog::Accepted && !files.empty() ? 1 : 0,
            files.empty() ? std::string() : files.front(),
            type < 0 ? 0 : static_cast<std::size_t>(type));
    });
    dialog->open();
    fitOnScreen(*dialog, false);
}

void QtSheets::beginAlertSheet(const std::string& title, const std::string& defaultButton,
                               const std::string& alternateButton, const std::string& message,
                               std::function<void(int)> end) {
    asked.push_back({"alert", title, message});
    Answer answer;
    if (takeAnswer(answer)) {
        QTimer::singleShot(0, window_, [end, answer] { end(answer.returnCode); });
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Question, text(title), text(message),
                                QMessageBox::NoButton, window_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QPushButton* yes = box->addButton(text(defaultButton), QMessageBox::AcceptRole);
    box->addButton(text(alternateButton), QMessageBox::RejectRole);
    box->setDefaultButton(yes);
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, yes, end](int) { end(box->clickedButton() == yes ? 1 : 0); });
    box->open();
    fitOnScreen(*box, false);
}

void QtSheets::beginChoiceSheet(const std::string& title, const std::string& defaultButton,
                                const std::string& alternateButton, const std::string& otherButton,
                                const std::string& message, std::function<void(int)> end) {
    asked.push_back({"choice", title, message});
    Answer answer;
    if (takeAnswer(answer)) {
        QTimer::singleShot(0, window_, [end, answer] { end(answer.returnCode); });
        return;
    }
    // The heading says it once; the title bar names the program.
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Tallwick"), text(title),
                                QMessageBox::NoButton, window_);
    box->setInformativeText(text(message));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QPushButton* yes = box->addButton(text(defaultButton), QMessageBox::AcceptRole);
    QPushButton* other = box->addButton(text(otherButton), QMessageBox::DestructiveRole);
    box->addButton(text(alternateButton), QMessageBox::RejectRole);
    box->setDefaultButton(yes);
    QObject::connect(box, &QMessageBox::finished, box, [box, yes, other, end](int) {
        const QAbstractButton* clicked = box->clickedButton();
        end(clicked == yes ? 1 : clicked == other ? 2 : 0);
    });
    box->open();
    fitOnScreen(*box, false);
}

void QtSheets::beginMessageSheet(const std::string& title, const std::string& message) {
    asked.push_back({"message", title, message});
    Answer answer;
    if (takeAnswer(answer)) {
        return;
    }
    // The title is the box's heading; its title bar names the program, not the heading again.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tallwick"), text(title),
                                QMessageBox::Ok, window_);
    box->setInformativeText(text(message));
    giveRoom(box);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
    fitOnScreen(*box, false);
}
