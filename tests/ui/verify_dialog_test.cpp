// Edit > Verify Against a Checksum on the real widgets, offscreen: the dialog, its file
// panel answered by the test, the verdict as it comes from the worker, and its keyboard.
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <string>
#include <vector>

#include "checksum/checksum.h"
#include "platform/path_text.h"
#include "ui/verify_dialog.h"
#include "window_test_main.h"

class VerifyDialogTest : public QObject {
    Q_OBJECT

    struct App : RunningWindow {
        template <typename T>
        T* find(const char* name) {
            return window.findChild<T*>(QString::fromLatin1(name));
        }
        int rows() {
            window.refreshDisplay();
            return window.tableModel()->rowCount();
        }
        QString counters() {
            window.refreshDisplay();
            QStringList shown;
            for (const char* name :
                 {"textField_fileCount", "textField_computedCount", "textField_verifiedCount",
                  "textField_failedCount", "textField_errorCount"}) {
                shown.append(find<QLabel>(name)->text());
            }
            return shown.join(QLatin1Char(' '));
        }
        // Selects the one row that shows the file named `name`.
        void select(const QString& name) {
            window.refreshDisplay();
            for (int row = 0; row < window.tableModel()->rowCount(); ++row) {
                if (window.tableModel()->index(row, 1).data().toString() == name) {
                    window.tableView()->selectionModel()->select(
                        window.tableModel()->index(row, 0),
                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                }
            }
        }
        // Opens the dialog from the Edit menu, active, as the user would.
        TWVerifyDialog* open() {
            window.show();
            window.activateWindow();
            if (!QTest::qWaitForWindowActive(&window)) {
                return nullptr;
            }
            find<QAction>("action_verifyAgainstChecksum")->trigger();
            TWVerifyDialog* dialog = window.verifyDialog();
            // It takes the keyboard as it opens, its field first.
            const auto focused = [dialog] {
                return dialog != nullptr &&
                       QApplication::focusWidget() ==
                           dialog->findChild<QLineEdit*>(QStringLiteral("field_checksum"));
            };
            return QTest::qWaitFor(focused) ? dialog : nullptr;
        }
        // The list the tests verify against: image.iso listed with its CRC-32, and other.iso.
        std::string readList(const QString& folder) {
            writeFile(folder, "v/image.iso", "contents");
            writeFile(folder, "v/other.iso", "other");
            const std::string list = writeFile(
                folder, "v/list.sfv",
                "image.iso " + checksumOf(ChecksumAlgorithm::CRC32, "contents") + "\nother.iso " +
                    checksumOf(ChecksumAlgorithm::CRC32, "other") + "\n");
            tallwick->processFiles({list});
            return list;
        }
    };

    template <typename T>
    static T* part(TWVerifyDialog* dialog, const char* name) {
        return dialog->findChild<T*>(QString::fromLatin1(name));
    }
    static QString verdict(TWVerifyDialog* dialog) {
        return part<QLabel>(dialog, "label_verdict")->text();
    }
    static void type(TWVerifyDialog* dialog, const std::string& text) {
        auto* field = part<QLineEdit>(dialog, "field_checksum");
        field->clear();
        QTest::keyClicks(field, QString::fromStdString(text));
        QTest::keyClick(field, Qt::Key_Return);
    }

    QTemporaryDir files_;

private slots:
    void init() { QSettings().clear(); }

    // With one row selected, the dialog checks that row's file: the field has the focus, the
    // algorithm shows as the checksum is typed, Enter verifies, and the verdict comes in the
    // dialog in words, an image and colour, with both values, told to assistive technology.
    // The record is a row of the table beside the list's, as Compare with Clipboard's is;
    // the window's own sheets are not used. Escape closes the dialog.
    void verifiesTheSelectedRowAndShowsTheVerdictInPlace() {
        App app;
        app.readList(files_.path());
        QTRY_COMPARE(app.counters(), QStringLiteral("2 0 2 0 0"));
        app.select(QStringLiteral("image.iso"));
        auto* entry = app.find<QAction>("action_verifyAgainstChecksum");
        QVERIFY(entry != nullptr);
        QVERIFY(app.find<QMenu>("menu_edit")->actions().contains(entry));
        QCOMPARE(entry->text(), QStringLiteral("&Verify Against a Checksum…"));
        TWVerifyDialog* dialog = app.open();
        QVERIFY(dialog != nullptr);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QVERIFY(!dialog->accessibleName().isEmpty());
        QTRY_COMPARE(QApplication::focusWidget(), part<QLineEdit>(dialog, "field_checksum"));
        QCOMPARE(part<QLabel>(dialog, "label_file")->text(), QStringLiteral("image.iso"));
        QVERIFY(part<QPushButton>(dialog, "button_chooseFile")->isHidden());

        const std::string sha256 = checksumOf(ChecksumAlgorithm::SHA256, "contents");
        QTest::keyClicks(
            part<QLineEdit>(dialog, "field_checksum"),
            QStringLiteral("sha256: ") + QString::fromStdString(lowercaseString(sha256)));
        QCOMPARE(part<QLabel>(dialog, "label_algorithm")->text(), QStringLiteral("SHA-256"));
        QTest::keyClick(part<QLineEdit>(dialog, "field_checksum"), Qt::Key_Return);
        QTRY_COMPARE(verdict(dialog), QStringLiteral("Matches"));
        auto* label = part<QLabel>(dialog, "label_verdict");
        // What a screen reader reads of the verdict, through Qt's accessibility interface.
        const QString spoken =
            QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
        QVERIFY2(spoken.startsWith(QStringLiteral("Matches: ")), qPrintable(spoken));
        QVERIFY2(spoken.contains(QStringLiteral("SHA-256")), qPrintable(spoken));
        QVERIFY(!part<QLabel>(dialog, "image_verdict")->pixmap().isNull());
        const QColor matching = label->palette().color(QPalette::WindowText);
        QCOMPARE(part<QLineEdit>(dialog, "field_expected")->text(), QString::fromStdString(sha256));
        QCOMPARE(part<QLineEdit>(dialog, "field_computed")->text(), QString::fromStdString(sha256));
        QTRY_COMPARE(app.rows(), 3);
        QVERIFY(app.tallwick->records[2]->filepath().ends_with("/v/image.iso"));
        QCOMPARE(app.counters(), QStringLiteral("3 0 3 0 0"));
        QVERIFY(app.window.sheets().asked.empty());

        // Another checksum, the dialog still open: a changed file, said in other words,
        // another image and another colour. Its row takes the place of the one the first
        // checksum gave; the list's row stays.
        const std::string md5 = checksumOf(ChecksumAlgorithm::MD5, "changed");
        type(dialog, "MD5 (image.iso) = " + md5);
        QTRY_COMPARE(verdict(dialog), QStringLiteral("Does not match"));
        QCOMPARE(part<QLabel>(dialog, "label_algorithm")->text(), QStringLiteral("MD5"));
        QVERIFY(label->palette().color(QPalette::WindowText) != matching);
        QCOMPARE(part<QLineEdit>(dialog, "field_expected")->text(), QString::fromStdString(md5));
        QCOMPARE(part<QLineEdit>(dialog, "field_computed")->text(),
                 QString::fromStdString(checksumOf(ChecksumAlgorithm::MD5, "contents")));
        QTRY_COMPARE(app.counters(), QStringLiteral("3 0 2 1 0"));
        QCOMPARE(app.rows(), 3);

        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(app.window.verifyDialog() == nullptr);
    }

    // Without one selected row, Choose… asks for the file in the dialog's own panel, and Enter
    // with no file chosen yet asks first, then verifies. Cancel chooses nothing.
    void withoutOneSelectedRowTheFileIsChosenInThePanel() {
        for (const bool several : {false, true}) {
            App app;
            app.readList(files_.path());
            QTRY_COMPARE(app.rows(), 2);
            if (several) {
                app.window.tableView()->selectAll();
            }
            TWVerifyDialog* dialog = app.open();
            QVERIFY(dialog != nullptr);
            auto* choose = part<QPushButton>(dialog, "button_chooseFile");
            QVERIFY(!choose->isHidden());
            QVERIFY(choose->text().contains(QLatin1Char('&')));
            const std::string other = files_.path().toStdString() + "/v/other.iso";
            const std::string crc = checksumOf(ChecksumAlgorithm::CRC32, "other");

            dialog->sheets().answerNext({0, {}});
            type(dialog, crc);
            QTRY_COMPARE(dialog->sheets().asked.size(), std::size_t{1});
            QCOMPARE(dialog->sheets().asked[0].kind, std::string("open"));
            QCoreApplication::processEvents();  // the panel's end runs
            QCOMPARE(app.tallwick->pendingFiles->count(), std::size_t{0});
            QCOMPARE(part<QLabel>(dialog, "label_file")->text(), QStringLiteral("No file chosen"));

            dialog->sheets().answerNext({1, {other}});
            QTest::keyClick(part<QLineEdit>(dialog, "field_checksum"), Qt::Key_Return);
            QTRY_COMPARE(verdict(dialog), QStringLiteral("Matches"));
            QCOMPARE(part<QLabel>(dialog, "label_file")->text(), QStringLiteral("other.iso"));
            QCOMPARE(part<QLabel>(dialog, "label_algorithm")->text(), QStringLiteral("CRC-32"));
            QTRY_COMPARE(app.rows(), 3);
            QCOMPARE(app.tallwick->records[2]->filepath(), other);

            // Choose… picks another file; Verify then checks that one.
            const std::string image = files_.path().toStdString() + "/v/image.iso";
            dialog->sheets().answerNext({1, {image}});
            choose->click();
            QTRY_COMPARE(part<QLabel>(dialog, "label_file")->text(), QStringLiteral("image.iso"));
            part<QPushButton>(dialog, "button_verify")->click();
            QTRY_COMPARE(verdict(dialog), QStringLiteral("Does not match"));
            QTRY_COMPARE(app.rows(), 4);
            QCOMPARE(app.tallwick->records[3]->filepath(), image);
            QVERIFY(app.window.sheets().asked.empty());

            // A second press while the panel is open opens no second panel.
            dialog->sheets().answerNext({1, {other}});
            dialog->sheets().answerNext({1, {image}});
            choose->click();
            choose->click();
            QTRY_COMPARE(part<QLabel>(dialog, "label_file")->text(), QStringLiteral("other.iso"));
            QCOMPARE(dialog->sheets().asked.size(), std::size_t{4});
        }
    }

    // A text that is no one checksum: the dialog says why in the verdict's place, and nothing
    // is checked; a file that cannot be read is told as not checked, with the reason.
    void problemsAreToldInTheDialog() {
        App app;
        app.readList(files_.path());
        QTRY_COMPARE(app.rows(), 2);
        app.select(QStringLiteral("other.iso"));
        TWVerifyDialog* dialog = app.open();
        QVERIFY(dialog != nullptr);
        const std::pair<std::string, QString> cases[] = {
            {"", QStringLiteral("Type or paste the checksum the file should have.")},
            {"deadbee", QStringLiteral("This holds 7 hexadecimal digits, which is not the length "
                                       "of any checksum (8, 32, 40, 64 or 128).")},
            {"see the download page",
             QStringLiteral("This is not a checksum: a checksum is 8, 32, 40, 64 or 128 "
                            "hexadecimal digits, with its algorithm's name before it if you "
                            "like.")},
        };
        for (const auto& [typed, problem] : cases) {
            type(dialog, typed);
            QCOMPARE(verdict(dialog), problem);
            QCOMPARE(part<QLabel>(dialog, "label_verdict")->accessibleName(), problem);
            QCOMPARE(QApplication::focusWidget(), part<QLineEdit>(dialog, "field_checksum"));
        }
        QCOMPARE(app.tallwick->pendingFiles->count(), std::size_t{0});
        QCOMPARE(app.rows(), 2);

        QVERIFY(QFile::remove(files_.path() + QStringLiteral("/v/other.iso")));
        type(dialog, checksumOf(ChecksumAlgorithm::SHA1, "other"));
        QTRY_VERIFY(verdict(dialog).startsWith(QStringLiteral("Could not be checked: ")));
        QCOMPARE(part<QLineEdit>(dialog, "field_computed")->text(), QString());
        QVERIFY(app.window.sheets().asked.empty());
    }

    // Every control is reached by Tab from the field, and the dialog's mnemonics are its own.
    void everyControlIsReachedByTab() {
        App app;
        TWVerifyDialog* dialog = app.open();
        QVERIFY(dialog != nullptr);
        QTRY_COMPARE(QApplication::focusWidget(), part<QLineEdit>(dialog, "field_checksum"));
        QSet<QString> reached;
        for (int press = 0; press < 12; ++press) {
            reached.insert(QApplication::focusWidget()->objectName());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        for (const char* name : {"field_checksum", "button_chooseFile", "field_expected",
                                 "field_computed", "button_verify", "button_close"}) {
            QVERIFY2(reached.contains(QString::fromLatin1(name)), name);
        }
        QSet<QChar> mnemonics;
        QStringList texts;
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            texts.append(label->text());
        }
        for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
            texts.append(button->text());
        }
        for (const QString& text : texts) {
            const qsizetype at = text.indexOf(QLatin1Char('&'));
            if (at >= 0 && at + 1 < text.size()) {
                const QChar key = text[at + 1].toLower();
                QVERIFY2(!mnemonics.contains(key), qPrintable(text));
                mnemonics.insert(key);
            }
        }
        QVERIFY(mnemonics.size() >= 4);  // Checksum, Choose, Verify, Close
    }
};

int main(int argc, char** argv) {
    return runWindowTest<VerifyDialogTest>(argc, argv);
}

#include "verify_dialog_test.moc"
