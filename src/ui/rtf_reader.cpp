#include "ui/rtf_reader.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include <iterator>
#include <optional>
#include <string>
#include <vector>
#include "platform/path_text.h"

namespace {

// Groups nested deeper than this are skipped with all they hold.
constexpr std::size_t kMaxDepth = 100;
constexpr int kDefaultHalfPoints = 24;  // RTF's 12 points
constexpr int kMaxHalfPoints = 2000;
constexpr char16_t kReplacement = 0xFFFD;
constexpr std::size_t kMaxInstruction = 4096;  // a field instruction's bytes kept

// Destinations whose content is never shown, whether or not a \* marks them.
// clang-format off
constexpr std::string_view kSkippedDestinations[] = {
    "author", "buptim", "colorschememapping", "colortbl", "comment", "creatim", "datastore",
    "doccomm", "filetbl", "fonttbl", "footer", "footerf", "footerl", "footerr",
    "footnote", "generator", "header", "headerf", "headerl", "headerr", "info", "keywords",
    "latentstyles", "listoverridetable", "listtable", "object", "operator", "pict", "printim",
    "revtbl", "revtim", "rsidtbl", "stylesheet", "themedata", "xmlnstbl",
};

// Windows-1252 bytes 0x80 to 0x9F; the rest of the code page is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};
// clang-format on

char16_t fromCp1252(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0) {
        return kCp1252High[byte - 0x80];
    }
    return byte;
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The target of a field instruction `HYPERLINK "target"`, when it is a web or mail address;
// "" for any other field.
QString hyperlinkTarget(std::string_view instruction) {
    constexpr std::string_view kWord = "HYPERLINK";
    const std::size_t word = instruction.find_first_not_of(" ");
    if (word == std::string_view::npos || instruction.substr(word, kWord.size()) != kWord) {
        return QString();
    }
    const std::size_t open = instruction.find('"', word + kWord.size());
    const std::size_t close =
        open == std::string_view::npos ? open : instruction.find('"', open + 1);
    if (close == std::string_view::npos) {
        return QString();
    }
    const std::string_view target = instruction.substr(open + 1, close - open - 1);
    for (std::string_view scheme : {"https://", "http://", "mailto:"}) {
        if (target.starts_with(scheme) && target.size() > scheme.size()) {
            return QString::fromLatin1(target.data(), static_cast<qsizetype>(target.size()));
        }
    }
    return QString();
}

// The state that a group inherits from the group around it and that ends with it.
struct GroupState {
    bool bold = false;
    bool italic = false;
    int halfPoints = kDefaultHalfPoints;
    int unicodeSkip = 1;  // \ucN
    Qt::Alignment alignment = Qt::AlignLeft;
    bool hidden = false;       // inside a destination that is not shown
    bool instruction = false;  // inside a field's instruction (\fldinst), read for its link
    QString link;              // inside a hyperlink field's result: where it leads
};

struct RunFormat {
    bool bold = false;
    bool italic = false;
    int halfPoints = kDefaultHalfPoints;
    QString link;
    bool operator==(const RunFormat&) const = default;
};

class RtfReader {
public:
    RtfReader(std::string_view rtf, QTextDocument& document) : in_(rtf), cursor_(&document) {
        groups_.emplace_back();  // outside every group: nothing there is shown
    }

    void read() {
        cursor_.beginEditBlock();
        while (pos_ < in_.size()) {
            const char c = in_[pos_++];
            switch (c) {
                case '{':
                    openGroup();
                    break;
                case '}':
                    closeGroup();
                    break;
                case '\\':
                    controlSequence();
                    break;
                case '\r':
                case '\n':
                    break;  // line breaks of the file itself mean nothing
                default:
                    textByte(static_cast<unsigned char>(c));
                    break;
            }
        }
        flushText();
        if (pendingBlocks_ == 0) {
            setBlockAlignment(lastAlignment_);
        }
        cursor_.endEditBlock();
    }

private:
    GroupState& state() { return groups_.back(); }

    bool ignoring() const { return overflow_ > 0 || groups_.size() == 1 || groups_.back().hidden; }

    void openGroup() {
        pendingSkip_ = 0;
        if (overflow_ > 0 || groups_.size() > kMaxDepth) {
            ++overflow_;
            return;
        }
        groups_.push_back(groups_.back());
    }

    void closeGroup() {
        pendingSkip_ = 0;
        if (overflow_ > 0) {
            --overflow_;
        } else if (groups_.size() > 1) {
            groups_.pop_back();
        }
        // A brace without its opening one is dropped.
    }

    // After a backslash.
    void controlSequence() {
        if (pos_ >= in_.size()) {
            return;
        }
        if (isLetter(in_[pos_])) {
            controlWord();
            return;
        }
        const char symbol = in_[pos_++];
        if (symbol == '\'') {
            int value = 0;
            int digits = 0;
            while (digits < 2 && pos_ < in_.size() && hexDigitValue(in_[pos_]) >= 0) {
                value = value * 16 + hexDigitValue(in_[pos_]);
                ++pos_;
                ++digits;
            }
            if (digits == 2) {
                fallbackOr([&] { appendUnit(fromCp1252(static_cast<unsigned char>(value))); });
            }
            return;
        }
        fallbackOr([&] {
            switch (symbol) {
                case '\\':
                case '{':
                case '}':
                    appendUnit(static_cast<char16_t>(symbol));
                    break;
                case '~':
                    appendUnit(0x00A0);  // no-break space
                    break;
                case '_':
                    appendUnit(0x2011);  // no-break hyphen
                    break;
                case '-':
                    appendUnit(0x00AD);  // soft hyphen
                    break;
                case '*':
                    state().hidden = true;  // a destination we do not know
                    break;
                case '\r':
                case '\n':
                    paragraph();
                    break;
                default:
                    break;
            }
        });
    }

    void controlWord() {
        const std::size_t start = pos_;
        while (pos_ < in_.size() && isLetter(in_[pos_])) {
            ++pos_;
        }
        const std::string_view word = in_.substr(start, pos_ - start);
        std::optional<int> parameter;
        bool negative = false;
        if (pos_ + 1 < in_.size() && in_[pos_] == '-' && isDigit(in_[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        if (pos_ < in_.size() && isDigit(in_[pos_])) {
            std::int64_t value = 0;
            while (pos_ < in_.size() && isDigit(in_[pos_])) {
                value = std::min<std::int64_t>(value * 10 + (in_[pos_] - '0'), INT32_MAX);
                ++pos_;
            }
            parameter = static_cast<int>(negative ? -value : value);
        }
        if (pos_ < in_.size() && in_[pos_] == ' ') {
            ++pos_;  // the space that ends a control word belongs to it
        }

        if (word == "fldinst" && overflow_ == 0 && pendingSkip_ == 0 && groups_.size() > 1) {
            // Shown nowhere, but read: a hyperlink's target stands in it.
            state().hidden = true;
            state().instruction = true;
            instruction_.clear();
            return;
        }
        if (word == "bin") {
            // Raw bytes follow, braces and backslashes among them.
            const std::size_t count =
                parameter && *parameter > 0 ? static_cast<std::size_t>(*parameter) : 0;
            pos_ += std::min(count, in_.size() - pos_);
            return;
        }
        fallbackOr([&] { applyWord(word, parameter); });
    }

    void applyWord(std::string_view word, std::optional<int> parameter) {
        GroupState& s = state();
        if (word == "b") {
            s.bold = parameter.value_or(1) != 0;
        } else if (word == "i") {
            s.italic = parameter.value_or(1) != 0;
        } else if (word == "plain") {
            s.bold = false;
            s.italic = false;
            s.halfPoints = kDefaultHalfPoints;
        } else if (word == "fs") {
            s.halfPoints = parameter && *parameter > 0 ? std::min(*parameter, kMaxHalfPoints)
                                                       : kDefaultHalfPoints;
        } else if (word == "par") {
            paragraph();
        } else if (word == "line") {
            appendUnit(QChar::LineSeparator);
        } else if (word == "tab") {
            appendUnit(u'\t');
        } else if (word == "uc") {
            if (parameter && *parameter >= 0) {
                s.unicodeSkip = *parameter;
            }
        } else if (word == "u") {
            if (parameter) {
                const int unit = *parameter < 0 ? *parameter + 0x10000 : *parameter;
                if (unit >= 0 && unit <= 0xFFFF) {
                    appendUnit(static_cast<char16_t>(unit));
                }
                pendingSkip_ = s.unicodeSkip;
            }
        } else if (word == "fldrslt") {
            s.link = hyperlinkTarget(instruction_);
        } else if (word == "pard") {
            s.alignment = Qt::AlignLeft;
        } else if (word == "ql") {
            s.alignment = Qt::AlignLeft;
        } else if (word == "qc") {
            s.alignment = Qt::AlignHCenter;
        } else if (word == "qr") {
            s.alignment = Qt::AlignRight;
        } else if (word == "qj") {
            s.alignment = Qt::AlignJustify;
        } else if (word == "emdash") {
            appendUnit(0x2014);
        } else if (word == "endash") {
            appendUnit(0x2013);
        } else if (word == "lquote") {
            appendUnit(0x2018);
        } else if (word == "rquote") {
            appendUnit(0x2019);
        } else if (word == "ldblquote") {
            appendUnit(0x201C);
        } else if (word == "rdblquote") {
            appendUnit(0x201D);
        } else if (word == "bullet") {
            appendUnit(0x2022);
        } else if (word == "enspace") {
            appendUnit(0x2002);
        } else if (word == "emspace") {
            appendUnit(0x2003);
        } else if (std::find(std::begin(kSkippedDestinations), std::end(kSkippedDestinations),
                             word) != std::end(kSkippedDestinations)) {
            s.hidden = true;
        }
        // Any other word changes nothing we show.
    }

    void textByte(unsigned char byte) {
        if (overflow_ == 0 && state().instruction) {
            if (instruction_.size() < kMaxInstruction) {
                instruction_.push_back(static_cast<char>(byte));
            }
            return;
        }
        fallbackOr([&] {
            if (byte == '\t') {
                appendUnit(u'\t');
            } else if (byte >= 0x20) {
                appendUnit(fromCp1252(byte));
            }
        });
    }

    // Runs `apply` for one character or control of the input, unless it is one of those that
    // stand in for the last \u (or it lies where nothing is shown).
    template <typename Apply>
    void fallbackOr(Apply apply) {
        if (pendingSkip_ > 0) {
            --pendingSkip_;
            return;
        }
        if (!ignoring()) {
            apply();
        }
    }

    void appendUnit(char16_t unit) {
        if (QChar::isHighSurrogate(unit)) {
            if (highSurrogate_ != 0) {
                appendChecked(kReplacement);
            }
            highSurrogate_ = unit;
            return;
        }
        if (QChar::isLowSurrogate(unit)) {
            if (highSurrogate_ != 0) {
                appendChecked(highSurrogate_);
                highSurrogate_ = 0;
                appendChecked(unit, false);
            } else {
                appendChecked(kReplacement);
            }
            return;
        }
        if (highSurrogate_ != 0) {
            highSurrogate_ = 0;
            appendChecked(kReplacement);
        }
        if (unit < 0x20 && unit != u'\t') {
            return;  // other control characters have no place in the text
        }
        appendChecked(unit);
    }

    // Adds one UTF-16 unit in the current group's format; `mayFlush` is false for the second
    // half of a surrogate pair, which must stay with the first.
    void appendChecked(char16_t unit, bool mayFlush = true) {
        const GroupState& s = state();
        const RunFormat format{s.bold, s.italic, s.halfPoints, s.link};
        if (mayFlush && (text_.isEmpty() || format != textFormat_)) {
            flushText();
            if (pendingBlocks_ > 0) {
                for (; pendingBlocks_ > 0; --pendingBlocks_) {
                    cursor_.insertBlock();
                }
            }
            textFormat_ = format;
        }
        text_.append(QChar(unit));
        lastAlignment_ = s.alignment;
    }

    void flushText() {
        if (text_.isEmpty()) {
            return;
        }
        QTextCharFormat format;
        format.setFontWeight(textFormat_.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(textFormat_.italic);
        format.setFontPointSize(textFormat_.halfPoints / 2.0);
        if (!textFormat_.link.isEmpty()) {
            format.setAnchor(true);
            format.setAnchorHref(textFormat_.link);
            format.setFontUnderline(true);
            format.setForeground(QGuiApplication::palette().link());
        }
        cursor_.insertText(text_, format);
        text_.clear();
    }

    // Ends the paragraph. The next one begins only when text comes, so that the \par that
    // ends most documents leaves no empty paragraph behind.
    void paragraph() {
        flushText();
        if (pendingBlocks_ == 0) {
            setBlockAlignment(state().alignment);
        }
        ++pendingBlocks_;
    }

    void setBlockAlignment(Qt::Alignment alignment) {
        QTextBlockFormat format = cursor_.blockFormat();
        format.setAlignment(alignment);
        cursor_.setBlockFormat(format);
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    QTextCursor cursor_;
    std::vector<GroupState> groups_;
    std::size_t overflow_ = 0;  // groups open beyond kMaxDepth
    int pendingSkip_ = 0;       // characters still to skip after a \u
    char16_t highSurrogate_ = 0;
    int pendingBlocks_ = 0;
    std::string instruction_;  // the last field instruction read
    QString text_;             // text not yet in the document, all in textFormat_
    RunFormat textFormat_;
    Qt::Alignment lastAlignment_ = Qt::AlignLeft;
};

}  // namespace

void readRtf(std::string_view rtf, QTextDocument& document) {
    document.clear();
    RtfReader(rtf, document).read();
}
