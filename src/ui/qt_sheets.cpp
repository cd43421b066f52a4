#include "ui/qt_sheets.h"

#include <QAbstractItemView>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace {

QString text(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// An open dialog in which files and folders may be chosen together: Qt's own dialogs
// choose one kind or the other, so the confirming button takes whatever the list selects.
class FilesAndFoldersDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    QStringList chosen;

    void accept() override {
        chosen.clear();
        for (QAbstractItemView* view : findChildren<QAbstractItemView*>()) {
            if (!view->isVisible() || view->selectionModel() == nullptr) {
                continue;
            }
            for (const QModelIndex& index : view->selectionModel()->selectedRows()) {
                const QString path = index.data(QFileSystemModel::FilePathRole).toString();
                if (!path.isEmpty() && !chosen.contains(path)) {
                    chosen.append(path);
                }
            }
        }
        if (chosen.isEmpty()) {
            QFileDialog::accept();  // a typed name, or a folder to enter
            chosen = selectedFiles();
            return;
        }
        done(QDialog::Accepted);
    }
};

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
    auto* dialog =
        new FilesAndFoldersDialog(window_, text(settings.title), text(settings.directory));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(settings.canChooseFiles ? QFileDialog::ExistingFiles
                                                : QFileDialog::Directory);
    dialog->setLabelText(QFileDialog::Accept, text(settings.prompt));
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, end](int result) {
        end(result == QDialog::Accepted ? 1 : 0,
            result == QDialog::Accepted ? bytePaths(dialog->chosen) : std::vector<std::string>());
    });
    dialog->open();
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
    QStringList filters;
    QStringList suffixes;
    for (const SaveFileType& type : settings.fileTypes) {
        filters << text(type.title) + QStringLiteral(" (*.") + text(type.extension) +
                       QStringLiteral(")");
        suffixes << text(type.extension);
    }
    dialog->setNameFilters(filters);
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
}

void QtSheets::beginMessageSheet(const std::string& title, const std::string& message) {
    asked.push_back({"message", title, message});
    Answer answer;
    if (takeAnswer(answer)) {
        return;
    }
    auto* box =
        new QMessageBox(QMessageBox::Warning, text(title), text(title), QMessageBox::Ok, window_);
    box->setInformativeText(text(message));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}
