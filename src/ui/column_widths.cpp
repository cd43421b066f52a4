#include "ui/column_widths.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "controller/record_words.h"
#include "ui/file_table_model.h"

namespace {

constexpr const char* kWidthsSetting = "window/columnWidths";
constexpr int kChecksumSections[] = {columns::expected, columns::result};
constexpr int kTextSections[] = {columns::file, columns::folder, columns::expected,
                                 columns::result};
// Room around a cell's text: the item's margins and the sort indicator's place.
constexpr int kCellPadding = 16;

// The next code point of UTF-8 `text` from `at`, which it moves past; U+FFFD for a byte that
// begins no well-formed sequence (as QString::fromUtf8 shows it).
char32_t nextCodePoint(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) {
        return lead;
    }
    const int more = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : -1;
    if (more < 0 || at + static_cast<std::size_t>(more) > text.size()) {
        return 0xfffd;
    }
    char32_t code = lead & (0x3f >> more);
    for (int i = 0; i < more; ++i) {
        const auto next = static_cast<unsigned char>(text[at]);
        if ((next & 0xc0) != 0x80) {
            return 0xfffd;
        }
        code = (code << 6) | (next & 0x3f);
        ++at;
    }
    return code;
}

}  // namespace

// Each character's advance in one font, asked of the font once.
class TextAdvances {
public:
    explicit TextAdvances(const QFont& font) : metrics_(font), plane_(0x10000, kUnknown) {}
    // The width of UTF-8 `text` as the sum of its characters' advances, rounded up.
    int width(std::string_view text) {
        qreal sum = 0;
        for (std::size_t at = 0; at < text.size();) {
            sum += advance(nextCodePoint(text, at));
        }
        return static_cast<int>(std::ceil(sum));
    }
    // No character is wider.
    int widest() const { return std::max(1, static_cast<int>(std::ceil(metrics_.maxWidth()))); }

private:
    static constexpr float kUnknown = -1;
    qreal advance(char32_t code) {
        if (code >= plane_.size()) {
            return metrics_.horizontalAdvance(QString::fromUcs4(&code, 1));
        }
        if (plane_[code] == kUnknown) {
            plane_[code] =
                static_cast<float>(metrics_.horizontalAdvance(QChar(static_cast<char16_t>(code))));
        }
        return plane_[code];
    }

    QFontMetricsF metrics_;
    std::vector<float> plane_;  // the Basic Multilingual Plane's
};

ColumnWidths::ColumnWidths(QTableView* view)
    : QObject(view), view_(view), model_(qobject_cast<FileTableModel*>(view->model())) {
    Q_ASSERT(model_ != nullptr);
    header_ = view->horizontalHeader();
    header_->setStretchLastSection(false);
    header_->setSectionResizeMode(QHeaderView::Interactive);
    header_->setSectionResizeMode(columns::status, QHeaderView::Fixed);
    header_->setMinimumSectionSize(48);
    statusWidth_ = std::max(kStatusWidth, titleWidth(columns::status));
    header_->resizeSection(columns::status, statusWidth_);
    // Records taken in, shown or hidden, are measured as they come...
    connect(model_, &FileTableModel::countsChanged, this, [this] {
        if (model_->recordCount() > measuredRows_) {
            measureRows(measuredRows_, model_->recordCount() - 1);
            fit();
        }
    });
    // ...and a sort or a change of the filter shows the same records: their widths stand.
    // Any other reset may have taken the widest away.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        if (model_->recordCount() != measuredRows_) {
            measureAll();
        }
        fit();
    });
    // Every folder is shown from the shared one: when it changes, each is another text.
    connect(model_, &FileTableModel::sharedFolderChanged, this, [this] {
        needed_[columns::folder] = titleWidth_[columns::folder];
        if (measuredRows_ > 0) {
            measureRows(0, measuredRows_ - 1, true);
        }
        fit();
    });
    connect(header_, &QHeaderView::sectionResized, this,
            [this](int section, int, int size) { userResized(section, size); });
    viewport_ = view->viewport();
    viewport_->installEventFilter(this);
    restore();
    measureAll();
    fit();
}

ColumnWidths::~ColumnWidths() = default;

bool ColumnWidths::eventFilter(QObject* watched, QEvent* event) {
    // Compared with the pointer kept: while the table is destroyed, its viewport still sends
    // events, and the table is no scroll area any more to ask.
    if (event->type() == QEvent::Resize && watched == viewport_) {
        fit();
    }
    return QObject::eventFilter(watched, event);
}

// The room a column's title takes as the sort column: bold, beside the sort indicator (as
// QHeaderView measures a section).
int ColumnWidths::titleWidth(int section) const {
    QStyleOptionHeader option;
    option.initFrom(header_);
    option.section = section;
    option.text = view_->model()->headerData(section, Qt::Horizontal).toString();
    option.sortIndicator = QStyleOptionHeader::SortDown;
    QFont bold = header_->font();
    bold.setBold(true);
    option.fontMetrics = QFontMetrics(bold);
    const QSize size =
        header_->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header_);
    const int margin = header_->style()->pixelMetric(QStyle::PM_HeaderMargin, &option, header_);
    return size.width() + size.height() + margin;
}

// A font the model gives, completed as the view completes it when it draws.
QFont ColumnWidths::fontOf(const QVariant& font) const {
    return font.isValid() ? font.value<QFont>().resolve(view_->font()) : view_->font();
}

// The cells of a column share one font (the model gives the checksums theirs). A text that
// cannot be wider than the widest so far, at the font's widest character, is not measured:
// in a long list of checksums of one length, nearly every text. Each record's path is looked
// up once for its name and its folder.
void ColumnWidths::measureRows(std::size_t first, std::size_t last, bool folderOnly) {
    if (last < first || last >= model_->recordCount()) {
        return;
    }
    PerColumn widest{};
    PerColumn widestCharacter{};
    for (int section : kTextSections) {
        widest[section] = std::max(needed_[section], titleWidth_[section]);
        widestCharacter[section] = advancesOf(section).widest();
    }
    const auto measure = [&](int section, std::size_t bytes, auto text) {
        if (static_cast<int>(bytes) * widestCharacter[section] + kCellPadding > widest[section]) {
            widest[section] =
                std::max(widest[section], advancesOf(section).width(text()) + kCellPadding);
        }
    };
    for (std::size_t row = first; row <= last; ++row) {
        const TWFileEntry& record = model_->recordEntry(row);
        const std::string& path = record.filepath();
        const std::string_view folder = model_->relativeFolder(path);
        measure(columns::folder, folder.size(), [folder] { return folder; });
        if (folderOnly) {
            continue;
        }
        const std::string_view name = nameOfPath(path);
        measure(columns::file, name.size(), [name] { return name; });
        measure(columns::expected, record.expectedBytes(),
                [&record] { return std::string_view(recordExpectedShown(record)); });
        measure(columns::result, record.resultBytes(),
                [&record] { return std::string_view(record.result()); });
    }
    for (int section : kTextSections) {
        needed_[section] = widest[section];
    }
    if (!folderOnly) {
        measuredRows_ = std::max(measuredRows_, last + 1);
    }
}

TextAdvances& ColumnWidths::advancesOf(int section) const {
    return section == columns::expected || section == columns::result ? *digitAdvances_
                                                                      : *nameAdvances_;
}

void ColumnWidths::measureFixedColumns() {
    const QFontMetrics metrics(view_->font());
    const auto widestOf = [&metrics](const QStringList& texts) {
        int widest = 0;
        for (const QString& text : texts) {
            widest = std::max(widest, metrics.horizontalAdvance(text));
        }
        return widest + kCellPadding;
    };
    QStringList sizes;
    for (std::uint64_t size = 999; size < (std::uint64_t{1} << 62); size = size * 1024 + 1023) {
        sizes.append(fileSizeText(size));
    }
    needed_[columns::size] = widestOf(sizes);
    needed_[columns::algorithm] = widestOf({QStringLiteral("SHA512"), QStringLiteral("SHA256"),
                                            QStringLiteral("CRC32"), QStringLiteral("SHA1")});
    // A time of wide digits, in the months and hours of the longest names.
    QStringList times;
    for (std::int64_t day : {20450, 20700, 20810}) {
        times.append(modifiedText(day * 86'400'000 + 22 * 3'600'000 + 58 * 60'000));
    }
    needed_[columns::modified] = widestOf(times);
    for (int section : {columns::size, columns::algorithm, columns::modified}) {
        needed_[section] = std::max(needed_[section], titleWidth_[section]);
    }
}

void ColumnWidths::measureAll() {
    measuredRows_ = 0;
    const QFont digits = fontOf(QFont(QStringLiteral("monospace")));
    nameAdvances_ = std::make_unique<TextAdvances>(view_->font());
    digitAdvances_ = std::make_unique<TextAdvances>(digits);
    for (int section = 0; section < columns::count; ++section) {
        titleWidth_[section] = titleWidth(section);
        needed_[section] = titleWidth_[section];
    }
    const QFontMetrics digitMetrics(digits);
    for (int section : kChecksumSections) {
        needed_[section] =
            std::max(needed_[section],
                     digitMetrics.horizontalAdvance(QStringLiteral("00000000")) + kCellPadding);
    }
    checksumLeast_ = digitMetrics.horizontalAdvance(
                         QString(2 * kChecksumEndDigits, QLatin1Char('0')) + QChar(0x2026)) +
                     kCellPadding;
    measureFixedColumns();
    if (model_->recordCount() > 0) {
        measureRows(0, model_->recordCount() - 1);
    }
}

bool ColumnWidths::laidOutByFit(int section) const {
    return !header_->isSectionHidden(section) && userWidth_[section] == 0;
}

// The checksum columns share `room`: each its widest value if both fit, else equal parts,
// the part one does not need going to the other.
void ColumnWidths::shareChecksums(PerColumn& widths, int room) const {
    std::vector<int> fitted;
    for (int section : kChecksumSections) {
        if (laidOutByFit(section)) {
            fitted.push_back(section);
        }
    }
    if (fitted.empty()) {
        return;
    }
    std::sort(fitted.begin(), fitted.end(),
              [this](int a, int b) { return needed_[a] < needed_[b]; });
    int left = room;
    for (std::size_t i = 0; i < fitted.size(); ++i) {
        const int section = fitted[i];
        const int part = left / static_cast<int>(fitted.size() - i);
        const int least =
            std::min(needed_[section], std::max(checksumLeast_, titleWidth_[section]));
        widths[section] =
            std::max({std::min(needed_[section], part), least, header_->minimumSectionSize()});
        left -= widths[section];
    }
}

// The name has priority: it gets its widest value while the checksums keep their least
// width; the folder shares the name's room, a third of it at least when both are long.
void ColumnWidths::share(PerColumn& widths, int room) const {
    const bool name = laidOutByFit(columns::file);
    const bool folder = laidOutByFit(columns::folder);
    int checksumLeast = 0;
    int checksumNeed = 0;
    for (int section : kChecksumSections) {
        if (laidOutByFit(section)) {
            checksumLeast +=
                std::min(needed_[section], std::max(checksumLeast_, titleWidth_[section]));
            checksumNeed += needed_[section];
        }
    }
    const int nameNeed = name ? std::max(needed_[columns::file], kMinimumNameWidth) : 0;
    const int folderNeed = folder ? needed_[columns::folder] : 0;
    const int namesRoom = std::max(0, room - checksumLeast);
    int names = std::min(nameNeed + folderNeed, namesRoom);
    if (nameNeed + folderNeed + checksumNeed <= room) {
        names = nameNeed + folderNeed;
    }
    if (folder) {
        const int third = names / 3;
        widths[columns::folder] =
            std::max(header_->minimumSectionSize(),
                     names >= nameNeed + folderNeed
                         ? folderNeed
                         : std::min(folderNeed, std::max(third, names - nameNeed)));
    }
    if (name) {
        widths[columns::file] =
            std::max(kMinimumNameWidth, names - (folder ? widths[columns::folder] : 0));
    }
    int used = (name ? widths[columns::file] : 0) + (folder ? widths[columns::folder] : 0);
    shareChecksums(widths, room - used);
    // What is left goes to the name.
    for (int section : kChecksumSections) {
        used += laidOutByFit(section) ? widths[section] : 0;
    }
    if (name && used < room) {
        widths[columns::file] += room - used;
    }
}

void ColumnWidths::fit() {
    fitting_ = true;
    PerColumn widths{};
    int fixed = 0;
    for (int section = 0; section < columns::count; ++section) {
        if (header_->isSectionHidden(section)) {
            continue;
        }
        if (section == columns::status) {
            widths[section] = statusWidth_;
        } else if (userWidth_[section] > 0) {
            widths[section] = userWidth_[section];
        } else if (section == columns::size || section == columns::algorithm ||
                   section == columns::modified) {
            widths[section] = needed_[section];
        } else {
            continue;  // shared below
        }
        fixed += widths[section];
    }
    share(widths, view_->viewport()->width() - fixed);
    for (int section = 0; section < columns::count; ++section) {
        if (!header_->isSectionHidden(section) &&
            header_->sectionSize(section) != widths[section]) {
            header_->resizeSection(section, widths[section]);
        }
    }
    fitting_ = false;
}

void ColumnWidths::setColumnHidden(int section, bool hidden) {
    fitting_ = true;
    header_->setSectionHidden(section, hidden);
    fitting_ = false;
    fit();
}

void ColumnWidths::userResized(int section, int size) {
    if (fitting_ || section == columns::status || size <= 0 || header_->isSectionHidden(section)) {
        return;
    }
    userWidth_[static_cast<std::size_t>(section)] = size;
    save();
    fit();
}

void ColumnWidths::restore() {
    const QVariantList stored = QSettings().value(kWidthsSetting).toList();
    for (int section = 1; section < columns::count && section < stored.size(); ++section) {
        userWidth_[static_cast<std::size_t>(section)] = std::max(0, stored[section].toInt());
    }
}

void ColumnWidths::save() const {
    QVariantList stored;
    for (int width : userWidth_) {
        stored.append(width);
    }
    QSettings().setValue(kWidthsSetting, stored);
}
