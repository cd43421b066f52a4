/*
 * Checks one file against a checksum the user types or pastes and shows the verdict. Verify parses
 * the field, asks for a file first if there is none, and hands row, path and checksum to the
 * controller; the outcome arrives in a callback and is shown from the record passed to it. Each
 * request takes a number from checks_, and an outcome whose number is no longer the latest is
 * dropped. Progress, verdicts and problems with the input are all displayed through setVerdict().
 */
#include "ui/verify_dialog.h"

#include <QAccessible>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "controller/checksum_verdict.h"
#include "controller/tallwick.h"
#include "intake/clipboard_checksum.h"
#include "platform/file_system.h"
#include "platform/path_text.h"
#include "ui/icons.h"

namespace {

constexpr int kImageSide = 32;

QString text(const std::string& bytes) {
    return QString::fromStdString(bytes);
}

// A checksum shown whole in one line that the user can select, copy and Tab to.
QLineEdit* valueField(const QString& spokenName, const char* objectName) {
    auto* field = new QLineEdit;
    field->setObjectName(QString::fromLatin1(objectName));
    field->setReadOnly(true);
    field->setFrame(false);
    field->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // The least width has room for 66 digits, enough for a checksum of 64; one of 128 shows whole
    // only in a wider dialog.
    field->setMinimumWidth(field->fontMetrics().horizontalAdvance(QString(66, QLatin1Char('0'))));
    field->setAccessibleName(spokenName);
    return field;
}

// Green or red that stands out on the palette's window colour, light or dark.
QColor verdictColour(const QPalette& palette, bool good) {
    // Lightness runs from 0 to 255, so a window below the middle counts as dark and gets the paler
    // shades.
    const bool dark = palette.color(QPalette::Window).lightness() < 128;
    if (good) {
        return dark ? QColor(0x7d, 0xd8, 0x8a) : QColor(0x1b, 0x74, 0x2f);
    }
    return dark ? QColor(0xff, 0x8a, 0x80) : QColor(0xb3, 0x26, 0x1e);
}

}  // namespace

// The dialog deletes itself when closed, so it must be created on the heap, and a bare pointer to
// it goes stale then. buildWidgets() has to run before showFile(), which writes to label_file_.
// `row` may be null: the user then chooses the file here.
TWVerifyDialog::TWVerifyDialog(TWTallwick* controller, FileEntryRef row, QWidget* window)
    : QDialog(window), controller_(controller), row_(std::move(row)) {
    setObjectName(QStringLiteral("window_verify"));
    setWindowTitle(tr("Verify Against a Checksum"));
    setAccessibleName(tr("Verify Against a Checksum"));
    setAccessibleDescription(
        tr("Checks a file against a checksum you type or paste, and says whether it matches"));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    buildWidgets();
    if (row_ != nullptr) {
        showFile(row_->filepath());
    }
    field_checksum_->setFocus();
}

void TWVerifyDialog::buildWidgets() {
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    field_checksum_ = new QLineEdit;
    field_checksum_->setObjectName(QStringLiteral("field_checksum"));
    field_checksum_->setPlaceholderText(tr("e.g. SHA256: 9f86d081… or 9f86d081…  file.iso"));
    field_checksum_->setAccessibleName(tr("Checksum the file should have"));
    field_checksum_->setAccessibleDescription(
        tr("A checksum of 8, 32, 40, 64 or 128 hexadecimal digits, alone, as a line of a "
           "checksum list, or after its algorithm's name"));
    field_checksum_->setMinimumWidth(
        field_checksum_->fontMetrics().horizontalAdvance(QString(70, QLatin1Char('0'))));
    form->addRow(tr("&Checksum:"), field_checksum_);
    connect(field_checksum_, &QLineEdit::textChanged, this, &TWVerifyDialog::showTypedAlgorithm);

    label_algorithm_ = new QLabel;
    label_algorithm_->setObjectName(QStringLiteral("label_algorithm"));
    form->addRow(tr("Algorithm:"), label_algorithm_);

    auto* fileRow = new QHBoxLayout;
    label_file_ = new QLabel(tr("No file chosen"));
    label_file_->setObjectName(QStringLiteral("label_file"));
    label_file_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fileRow->addWidget(label_file_, 1);
    button_choose_ = new QPushButton(tr("C&hoose…"));
    button_choose_->setObjectName(QStringLiteral("button_chooseFile"));
    button_choose_->setAccessibleName(tr("Choose the file to verify"));
    button_choose_->setAutoDefault(false);
    button_choose_->setVisible(row_ == nullptr);
    connect(button_choose_, &QPushButton::clicked, this, &TWVerifyDialog::chooseFile);
    fileRow->addWidget(button_choose_);
    form->addRow(tr("File:"), fileRow);

    auto* verdictRow = new QHBoxLayout;
    image_verdict_ = new QLabel;
    image_verdict_->setObjectName(QStringLiteral("image_verdict"));
    image_verdict_->setFixedSize(kImageSide, kImageSide);
    verdictRow->addWidget(image_verdict_);
    label_verdict_ = new QLabel;
    label_verdict_->setObjectName(QStringLiteral("label_verdict"));
    label_verdict_->setWordWrap(true);
    QFont bold = label_verdict_->font();
    bold.setBold(true);
    label_verdict_->setFont(bold);
    verdictRow->addWidget(label_verdict_, 1);
    form->addRow(tr("Verdict:"), verdictRow);

    field_expected_ = valueField(tr("Expected checksum"), "field_expected");
    form->addRow(tr("Expected:"), field_expected_);
    field_computed_ = valueField(tr("Computed checksum"), "field_computed");
    form->addRow(tr("Computed:"), field_computed_);

    auto* buttons = new QDialogButtonBox;
    button_verify_ = buttons->addButton(tr("&Verify"), QDialogButtonBox::ActionRole);
    button_verify_->setObjectName(QStringLiteral("button_verify"));
    // Return in the checksum field presses Verify, as the other buttons here give up auto-default.
    // The ActionRole keeps the press from closing the dialog.
    button_verify_->setDefault(true);
    connect(button_verify_, &QPushButton::clicked, this, &TWVerifyDialog::verify);
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setText(tr("C&lose"));
    close->setObjectName(QStringLiteral("button_close"));
    close->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void TWVerifyDialog::showFile(const std::string& path) {
    path_ = path;
    label_file_->setText(text(lastPathComponent(path)));
    label_file_->setToolTip(text(path));
    label_file_->setAccessibleName(tr("File: %1").arg(text(lastPathComponent(path))));
}

// Runs on each edit of the field, with the same parser that verify() uses, so the algorithm shown
// is the one read from the text as it stands.
void TWVerifyDialog::showTypedAlgorithm() {
    label_algorithm_->setText(
        text(typedAlgorithmName(checksumOnClipboard(field_checksum_->text().toStdString()))));
}

// Reached from the Choose button and from verify(). The panel's result comes in
// didEndChooseSheet(), which also clears choosing_.
void TWVerifyDialog::chooseFile() {
    if (choosing_) {
        return;  // its panel is open already
    }
    choosing_ = true;
    OpenPanelSettings panel;
    panel.prompt = "Choose";
    panel.title = "Choose the file to verify against the checksum";
    panel.directory = homeDirectory();
    panel.allowsMultipleSelection = false;
    panel.canChooseFiles = true;
    panel.canChooseDirectories = false;
    sheets_.beginOpenSheet(panel, [this](int returnCode, const std::vector<std::string>& chosen) {
        didEndChooseSheet(returnCode, chosen);
    });
}

void TWVerifyDialog::didEndChooseSheet(int returnCode, const std::vector<std::string>& filenames) {
    // Both flags are reset before the early return, so a cancelled panel lets Choose work again
    // and leaves no check waiting to start with a later choice.
    const bool verifyNow = verifyOnceChosen_;
    verifyOnceChosen_ = false;
    choosing_ = false;
    if (returnCode != 1 || filenames.empty()) {
        return;
    }
    // The row held so far belongs to another file than the one just chosen; with a null row the
    // next check goes by the new path.
    row_ = nullptr;
    showFile(filenames.front());
    if (verifyNow) {
        verify();
    }
}

void TWVerifyDialog::verify() {
    const ClipboardChecksum typed = checksumOnClipboard(field_checksum_->text().toStdString());
    if (typed.problem != ClipboardChecksum::Problem::none) {
        showProblem(text(typedChecksumProblem(typed)));
        return;
    }
    if (path_.empty()) {
        // If the panel is open already, chooseFile() returns at once, yet the flag still makes
        // didEndChooseSheet() come back here.
        verifyOnceChosen_ = true;  // once the file is chosen
        chooseFile();
        return;
    }
    if (controller_ == nullptr) {
        return;
    }
    // With check 1 under way, a second press makes checks_ 2, so the first outcome finds 2 instead
    // of its own 1 and is ignored.
    const unsigned check = ++checks_;
    showChecking(typed.checksum);
    // The dialog may be closed and deleted before the outcome arrives; the QPointer is then null,
    // and it is tested before checks_ is read.
    QPointer<TWVerifyDialog> dialog(this);
    controller_->verifyAgainstChecksum(
        row_, path_, typed.checksum, [dialog, check](const FileEntryRef& record) {
            if (dialog && dialog->checks_ == check) {
                dialog->row_ = record;  // checking again replaces this row
                dialog->showVerdict(verdictOf(*record));
            }
        });
}

void TWVerifyDialog::showChecking(const std::string& expected) {
    field_expected_->setText(text(expected));
    // Otherwise the result of the last check would stand beside the new expected value while this
    // one runs.
    field_computed_->clear();
    setVerdict(tr("Checking…"), "", tr("Checking the file"), palette().color(QPalette::WindowText));
}

void TWVerifyDialog::showVerdict(const ChecksumVerdict& verdict) {
    field_expected_->setText(text(verdict.expected));
    field_computed_->setText(text(verdict.computed));
    label_algorithm_->setText(text(verdict.algorithm));
    const QString algorithm = text(verdict.algorithm);
    // The first two kinds return from the switch; notChecked leaves it for the lines below, where
    // the reason is shown in place of a verdict. The algorithm reported with the outcome has by
    // then replaced the one shown while typing.
    switch (verdict.kind) {
        case ChecksumVerdict::Kind::matches:
            setVerdict(tr("Matches"), "button_ok",
                       tr("Matches: the file's %1 checksum is the one expected").arg(algorithm),
                       verdictColour(palette(), true));
            return;
        case ChecksumVerdict::Kind::doesNotMatch:
            setVerdict(tr("Does not match"), "button_cancel",
                       tr("Does not match: the file's %1 checksum differs from the one expected")
                           .arg(algorithm),
                       verdictColour(palette(), false));
            return;
        case ChecksumVerdict::Kind::notChecked:
            break;
    }
    const QString words = tr("Could not be checked: %1").arg(text(verdict.reason));
    setVerdict(words, "error", words, verdictColour(palette(), false));
}

// Reports input that cannot be checked and puts the focus back in the field for correcting it. If
// check 3 is still running, it finds checks_ at 4 and its outcome is dropped.
void TWVerifyDialog::showProblem(const QString& problem) {
    ++checks_;  // an outcome still on its way is no longer the one asked for
    field_expected_->clear();
    field_computed_->clear();
    setVerdict(problem, "error", problem, verdictColour(palette(), false));
    field_checksum_->setFocus();
}

void TWVerifyDialog::setVerdict(const QString& words, const char* image, const QString& spoken,
                                const QColor& colour) {
    label_verdict_->setText(words);
    QPalette shown = label_verdict_->palette();
    shown.setColor(QPalette::WindowText, colour);
    label_verdict_->setPalette(shown);
    const QIcon icon = iconNamed(image);
    // With no icon, an empty pixmap clears the image of the previous verdict, and the image's
    // spoken name goes with it.
    image_verdict_->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(kImageSide, kImageSide));
    image_verdict_->setAccessibleName(icon.isNull() ? QString() : words);
    // Set before the events below, since a screen reader that answers them asks for this name.
    label_verdict_->setAccessibleName(spoken);
    // The verdict comes while the user's focus is elsewhere: a screen reader is told.
    QAccessibleEvent changed(label_verdict_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
    QAccessibleEvent alert(label_verdict_, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}
