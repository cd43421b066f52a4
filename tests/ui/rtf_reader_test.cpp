// The RTF reader on small inputs, each checked as the document's paragraphs and runs, and on
// our own credits, whole and cut off at every length.
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <string>

#include "ui/rtf_reader.h"

namespace {

// The document as text: paragraphs joined by "|", each run as "[" bold "b", italic "i", point
// size, "@" and its target for a link, "]" and its text; a centred paragraph starts with "c:", a
// right-aligned one with "r:", a justified one with "j:"; a line break within a paragraph shows as
// "<br>".
QString describe(const QTextDocument& document) {
    QStringList blocks;
    // A QTextDocument has at least one block even when empty, so an empty document gives one empty
    // string and the joined result is "" with no separator.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QString out;
        // Left alignment adds no mark, so an ordinary paragraph starts directly with its first
        // run.
        const Qt::Alignment alignment = block.blockFormat().alignment();
        if (alignment & Qt::AlignHCenter) {
            out += QStringLiteral("c:");
        } else if (alignment & Qt::AlignRight) {
            out += QStringLiteral("r:");
        } else if (alignment & Qt::AlignJustify) {
            out += QStringLiteral("j:");
        }
        // A fragment is a stretch of text in one character format. Neighbouring text in the same
        // format comes as one run, which is why the texts of two refused links are expected as
        // "[12]fj".
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            out += QLatin1Char('[');
            if (format.fontWeight() >= QFont::Bold) {
                out += QLatin1Char('b');
            }
            if (format.fontItalic()) {
                out += QLatin1Char('i');
            }
            // Whole sizes print without a decimal point and halves with one: 12 gives "12", 10.5
            // gives "10.5".
            out += QString::number(format.fontPointSize());
            if (format.isAnchor()) {
                out += QLatin1Char('@') + format.anchorHref();
            }
            out += QLatin1Char(']');
            QString text = fragment.text();
            // Qt stores a line break inside a block as U+2028, which would be hard to see in a
            // failure message.
            text.replace(QChar::LineSeparator, QStringLiteral("<br>"));
            out += text;
        }
        blocks << out;
    }
    return blocks.join(QLatin1Char('|'));
}

QString read(const std::string& rtf) {
    QTextDocument document;
    readRtf(rtf, document);
    return describe(document);
}

// Gives an empty array when the resource cannot be opened. Both callers check for that first, as
// the search for leaked markup and the loop over cut lengths would pass on empty text.
QByteArray credits() {
    QFile file(QStringLiteral(":/Credits.rtf"));
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    return file.readAll();
}

}  // namespace

class RtfReaderTest : public QObject {
    Q_OBJECT

private slots:
    void readsRuns_data() {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("expected");
        auto row = [](const char* name, const std::string& rtf, const QString& expected) {
            QTest::newRow(name) << QByteArray::fromStdString(rtf) << expected;
        };

        // Paragraphs and formatting.
        row("paragraphs, the last \\par leaves none", R"({\rtf1 one\par two\par})",
            "[12]one|[12]two");
        // The first \par ends "a", the second ends a paragraph with nothing in it.
        row("an empty paragraph between two stays", R"({\rtf1 a\par\par b})", "[12]a||[12]b");
        // The brace after "c" takes back the italic but leaves the bold of the group around it;
        // the one after "d" takes back the bold.
        row("groups restore what they change", R"({\rtf1 a{\b b{\i c}d}e})",
            "[12]a[b12]b[bi12]c[b12]d[12]e");
        row("b0, i0 and plain", R"({\rtf1\b\i x\b0 y\i0 z\b\i\fs40 w\plain v})",
            "[bi12]x[i12]y[12]z[bi20]w[12]v");
        row("font sizes in half-points, \\fs alone the default", R"({\rtf1\fs32 T{\fs21 s}\fs T})",
            "[16]T[10.5]s[12]T");
        row("line and tab", R"({\rtf1 a\line b\tab c})", "[12]a<br>b\tc");
        // The \par inside the braces ends the paragraph of "c" while \qr still holds. The closing
        // brace then drops \qr, and \qj sets the last paragraph.
        row("alignment per paragraph", R"({\rtf1\qc a\par\pard b\par{\qr c\par}\qj d})",
            "c:[12]a|[12]b|r:[12]c|j:[12]d");
        row("file line breaks are no text", "{\\rtf1 a\r\nb\nc}", "[12]abc");

        // Escapes and characters.
        row("escaped backslash and braces", R"({\rtf1 a\\b\{c\}d})", "[12]a\\b{c}d");
        // Windows-1252 and Latin-1 differ from 80 to 9F: 80 is the euro sign here, not a control
        // character. Hex digits count in either case, as 8a and 9F show.
        row("hex escapes as Windows-1252", R"({\rtf1 \'e9\'80\'84\'8a\'96\'93\'9F\'41})",
            QString::fromUtf8("[12]é€„Š–“ŸA"));
        row("control symbols", R"({\rtf1 a\~b\_c})", QString::fromUtf8("[12]a\u00A0b\u2011c"));
        row("unicode with one fallback each", R"({\rtf1 \u233?\u8364?x})",
            QString::fromUtf8("[12]é€x"));
        // Code units above 32767 are written as negative numbers, 65536 too low: -1279 stands for
        // 64257, U+FB01. -10179 and -8704 are D83D and DE00, which together make the one character
        // U+1F600.
        row("negative unicode and a surrogate pair", R"({\rtf1 \u-1279?\u-10179?\u-8704?})",
            QString::fromUtf8("[12]ﬁ😀"));
        row("\\uc sets the count and ends with its group",
            R"({\rtf1\uc2\u8364xyz{\uc0\u233 !}\u233?})", QString::fromUtf8("[12]€zé!é"));
        // The escape \'e9 is dropped as a whole and "x" stays; \tab is dropped in the same way, so
        // no tab shows before "y".
        row("a hex escape or a control word is one fallback", R"({\rtf1 \u233\'e9x\u233\tab y})",
            QString::fromUtf8("[12]éxéy"));
        // Three fallback characters are due, yet "x" is kept, because the opening brace cancels
        // the count.
        row("a brace ends the fallback", R"({\rtf1\uc3 \u233{\b x}})",
            QString::fromUtf8("[12]é[b12]x"));
        row("lone surrogates become replacement characters", R"({\rtf1 \u-8704?x\u-10179?y})",
            QString::fromUtf8("[12]\uFFFDx\uFFFDy"));

        // What is skipped.
        row("tables, info, pictures and starred destinations",
            R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red0\green0\blue0;})"
            R"({\stylesheet{\s0 Normal;}}{\info{\title T}}{\pict\pngblip 89504e47})"
            R"({\*\unknown {nested \{ text} more}shown})",
            "[12]shown");
        row("unknown control words and symbols", R"({\rtf1 \foo x\bar12 y\zzz-5 z\|\qq})",
            "[12]xyz");
        row("a minus not before a digit is text", R"({\rtf1 \bad-x})", "[12]-x");
        row("a link shows its text, leading to its target",
            R"({\rtf1 see {\field{\*\fldinst HYPERLINK "https://e.x/"})"
            R"({\fldrslt {\b site}}} now})",
            "[12]see [b12@https://e.x/]site[12] now");
        row("a mail link",
            R"({\rtf1 {\field{\*\fldinst { HYPERLINK "mailto:a@b.c" }}{\fldrslt a}}})",
            "[12@mailto:a@b.c]a");
        // The target's scheme decides: the text stays but carries no anchor, so both results join
        // into one plain run.
        row("a link to anything but the web or mail is text alone",
            R"({\rtf1 {\field{\*\fldinst HYPERLINK "file:///etc/passwd"}{\fldrslt f}})"
            R"({\field{\*\fldinst HYPERLINK "javascript:x"}{\fldrslt j}}})",
            "[12]fj");
        row("a field that is no link, and one whose target has no end",
            "{\\rtf1 {\\field{\\*\\fldinst PAGE}{\\fldrslt 3}}"
            "{\\field{\\*\\fldinst HYPERLINK \"https://x}{\\fldrslt u}}}",
            "[12]3u");
        // The target seen before the first brace must not be remembered, or "y" would come out as
        // a link.
        row("an instruction outside every group is text outside it",
            "\\fldinst HYPERLINK \"https://x/\"{\\rtf1 {\\fldrslt y}}", "[12]y");
        // After the space that ends the control word, the four bytes are }{\} and are passed over
        // unread. The "x" still belongs to the skipped group, whose real end is the brace before
        // "y".
        row("\\bin data holds braces that are not groups", R"({\rtf1 {\*\blob\bin4 }{\}x}y})",
            "[12]y");
        // The \b before the first brace has no effect either: "in" is not bold.
        row("text outside the outermost group", R"(before\b{\rtf1 in}after}})", "[12]in");

        // Input that ends early or whose braces do not match.
        row("ends inside a group", R"({\rtf1 {\b bold)", "[b12]bold");
        row("ends after a backslash", R"({\rtf1 ab\)", "[12]ab");
        row("ends inside a hex escape", R"({\rtf1 a\'4)", "[12]a");
        row("ends after a unicode value", R"({\rtf1 a\u233)", QString::fromUtf8("[12]aé"));
        // At the end of the input a waiting first half is dropped, whereas text after it turns it
        // into U+FFFD, as in the row on lone surrogates.
        row("ends after half a surrogate pair", R"({\rtf1 a\u-10179)", "[12]a");
        row("ends in a control word", R"({\rtf1 a\fs)", "[12]a");
        row("\\bin longer than the input", R"({\rtf1 a\bin99999 xyz)", "[12]a");
        row("closing braces first", R"(}}}{\rtf1 z})", "[12]z");
        row("an empty input", "", "");

        // Nesting: deep groups are dropped whole, without recursion, and what follows them
        // is read as before.
        const std::string deepOpen(100000, '{');
        const std::string deepClose(100000, '}');
        // The closing braces must be counted through the dropped part too: only after all 100000
        // is "c" back in the outer group.
        row("groups nested too deep", R"({\rtf1 a)" + deepOpen + "b" + deepClose + "c}", "[12]ac");
        row("groups nested too deep, never closed", R"({\rtf1 a)" + deepOpen + R"(\b b)", "[12]a");
        const std::string open50(50, '{');
        const std::string close50(50, '}');
        // Fifty groups are still read, and the bold set in the innermost one ends with it.
        row("groups nested 50 deep", R"({\rtf1 )" + open50 + R"(\b x)" + close50 + "y}",
            "[b12]x[12]y");
    }

    void readsRuns() {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, expected);
        QCOMPARE(read(rtf.toStdString()), expected);
    }

    void replacesWhatTheDocumentHeld() {
        QTextDocument document;
        document.setPlainText(QStringLiteral("old text"));
        readRtf(R"({\rtf1 {\b new}\par})", document);
        // The second read meets formatted text where the first met plain text; neither the old
        // bold run nor an extra paragraph may remain.
        readRtf(R"({\rtf1 {\b new}\par})", document);
        QCOMPARE(describe(document), QStringLiteral("[b12]new"));
    }

    void readsOurCredits() {
        const QByteArray rtf = credits();
        QVERIFY(!rtf.isEmpty());
        QTextDocument document;
        readRtf(rtf.toStdString(), document);
        const QString text = document.toPlainText();
        for (const char* expected :
             {"The Tallwick developers", "Qt 6", "OpenSSL", "libcrypto", "Intel ISA-L", "zlib",
              "nlohmann-json", "GoogleTest", "QtTest", "tallwick.org", "\u00A9 2026",
              "Qt 6 \u2013 ", "OpenSSL\u2019s"}) {
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        }
        for (const char* leak : {"\\", "{", "}", "HYPERLINK", "Sans;", "generator", "?"}) {
            QVERIFY2(!text.contains(QLatin1String(leak)), leak);
        }
        QVERIFY(describe(document).contains(
            QRegularExpression(QStringLiteral("\\[b[0-9.]+\\]Made by"))));
        QVERIFY(describe(document).contains(QStringLiteral("@https://tallwick.org]tallwick.org")));
    }

    // Cut off anywhere, the credits read as the start of their text; only the last character
    // may differ, where the cut fell inside a number.
    void readsOurCreditsCutAnywhere() {
        const std::string rtf = credits().toStdString();
        QVERIFY(!rtf.empty());
        QTextDocument whole;
        readRtf(rtf, whole);
        const QString full = whole.toPlainText();
        // Both ends are included: length 0 is the empty input, and the full size is the uncut
        // text.
        for (std::size_t length = 0; length <= rtf.size(); ++length) {
            QTextDocument document;
            readRtf(std::string_view(rtf).substr(0, length), document);
            QString text = document.toPlainText();
            text.chop(1);
            if (!full.startsWith(text)) {
                // QFAIL returns from the test, so the shortest failing cut is the one reported.
                QFAIL(qPrintable(QStringLiteral("cut at %1: %2").arg(length).arg(text)));
            }
        }
    }
};

int main(int argc, char** argv) {
    // The platform is chosen when the application object is made, so the variable has to be set
    // before it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    RtfReaderTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "rtf_reader_test.moc"
