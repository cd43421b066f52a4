// The cells' style, offscreen: it places and draws every cell exactly as the application's
// style does.
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <utility>

#include "ui/cell_style.h"
#include "window_test_main.h"

// Holds the cells' own style and delegate to what Qt does, using the running application's style
// as the reference instead of stored rectangles or images. The first test asks both styles for the
// place of each part of a cell over a table of layouts. The second paints one table twice, first
// with the view's default delegate and then with CellDelegate, and compares the pixels. The model
// built for it mixes the features a cell can have, so that they also meet in one row.
class CellStyleTest : public QObject {
    Q_OBJECT
private slots:
    void placesEveryPartOfACellAsTheStyleDoes();
    void drawsTheTableAsQtsDelegateDoes();
};

namespace {

QIcon anIcon() {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::darkGreen);
    return QIcon(pixmap);
}

}  // namespace

void CellStyleTest::placesEveryPartOfACellAsTheStyleDoes() {
    QTableView view;
    // Built from the name of the application's style, so both sides of the comparison start from
    // the same style whichever one is running.
    CellStyle cells(QApplication::style()->name());
    const QStyle* style = QApplication::style();
    struct Variant {
        const char* name;
        bool decoration;
        bool check;
        bool decorationSelected;
        Qt::LayoutDirection direction;
        QStyleOptionViewItem::Position position;
        Qt::Alignment alignment;
    };
    const Variant variants[] = {
        {"text", false, false, true, Qt::LeftToRight, QStyleOptionViewItem::Left,
         Qt::AlignLeft | Qt::AlignVCenter},
        {"text right to left", false, false, true, Qt::RightToLeft, QStyleOptionViewItem::Left,
         Qt::AlignLeft | Qt::AlignVCenter},
        {"text centred, selection behind it alone", false, false, false, Qt::LeftToRight,
         QStyleOptionViewItem::Left, Qt::AlignCenter},
        {"image left", true, false, true, Qt::LeftToRight, QStyleOptionViewItem::Left,
         Qt::AlignRight | Qt::AlignVCenter},
        {"image right, right to left", true, false, true, Qt::RightToLeft,
         QStyleOptionViewItem::Right, Qt::AlignLeft | Qt::AlignVCenter},
        {"image on top", true, false, true, Qt::LeftToRight, QStyleOptionViewItem::Top,
         Qt::AlignHCenter | Qt::AlignTop},
        {"check and image", true, true, true, Qt::LeftToRight, QStyleOptionViewItem::Left,
         Qt::AlignLeft | Qt::AlignVCenter},
        {"check, selection behind the text alone", false, true, false, Qt::RightToLeft,
         QStyleOptionViewItem::Left, Qt::AlignRight | Qt::AlignBottom},
    };
    const QStyle::SubElement parts[] = {
        QStyle::SE_ItemViewItemCheckIndicator, QStyle::SE_ItemViewItemDecoration,
        QStyle::SE_ItemViewItemText, QStyle::SE_ItemViewItemFocusRect};
    for (const Variant& v : variants) {
        // One text that fits, one that must be elided and one that is empty. With eight variants
        // and four parts this makes 96 comparisons.
        for (const char* text : {"short", "a name far too long for its cell, elided.bin", ""}) {
            // A fresh option for each case, so that an icon or a feature flag of an earlier
            // variant can't carry over.
            QStyleOptionViewItem option;
            // Fills in the view's palette, font, direction and rectangle, so it has to come before
            // the lines that set the case's own values.
            option.initFrom(&view);
            option.widget = &view;
            // Away from the origin, so that a result which ignores the cell's position would
            // differ.
            option.rect = QRect(40, 30, 120, 24);
            option.text = QString::fromLatin1(text);
            // Without HasDisplay the style treats the cell as having no text, which is how an
            // empty cell reaches it.
            option.features = option.text.isEmpty() ? QStyleOptionViewItem::None
                                                    : QStyleOptionViewItem::HasDisplay;
            if (v.decoration) {
                option.features |= QStyleOptionViewItem::HasDecoration;
                option.icon = anIcon();
                option.decorationSize = QSize(16, 16);
            }
            if (v.check) {
                option.features |= QStyleOptionViewItem::HasCheckIndicator;
                option.checkState = Qt::Checked;
            }
            option.showDecorationSelected = v.decorationSelected;
            option.direction = v.direction;
            option.decorationPosition = v.position;
            option.displayAlignment = v.alignment;
            option.textElideMode = Qt::ElideMiddle;
            for (QStyle::SubElement part : parts) {
                QCOMPARE(cells.subElementRect(part, &option, &view),
                         style->subElementRect(part, &option, &view));
            }
        }
    }
}

namespace {

// A table with what the file table's cells hold and more: long texts elided in the middle,
// a monospace column, images, check boxes, text aligned each way, colours, selected rows
// and the current cell.
QStandardItemModel* makeModel(QObject* parent) {
    // The parent owns the model, so a view passed as parent frees it along with itself.
    auto* model = new QStandardItemModel(0, 4, parent);
    const QFont digits(QStringLiteral("monospace"));
    for (int row = 0; row < 14; ++row) {
        QList<QStandardItem*> items;
        // Long names are elided, short ones drawn whole.
        auto* name = new QStandardItem(
            row % 2 == 0
                ? QStringLiteral("/home/user/folder %1/a rather long file name %1.bin").arg(row)
                : QStringLiteral("name %1.bin").arg(row));
        // The different divisors make the features overlap: icons fall on rows 0, 3, 6, 9 and 12,
        // check boxes on 1, 5, 9 and 13, so row 9 has both.
        if (row % 3 == 0) {
            name->setIcon(anIcon());
        }
        if (row % 4 == 1) {
            name->setCheckable(true);
            name->setCheckState(Qt::Checked);
        }
        items << name;
        // The unsigned product wraps at 32 bits, so it always fits eight hex digits, padded with
        // zeros: row 0 gives 00000000, row 1 gives 9e3779b1 and row 2 gives 3c6ef362.
        auto* expected =
            new QStandardItem(QStringLiteral("%1").arg(row * 2654435761U, 8, 16, QLatin1Char('0')));
        expected->setFont(digits);
        items << expected;
        auto* result = new QStandardItem(row % 5 == 2 ? QStringLiteral("Missing")
                                                      : expected->text().toUpper());
        result->setFont(digits);
        result->setTextAlignment(row % 2 == 0 ? Qt::AlignRight | Qt::AlignVCenter
                                              : Qt::AlignCenter);
        if (row % 5 == 2) {
            result->setForeground(Qt::red);
        }
        items << result;
        auto* note = new QStandardItem(row % 6 == 0 ? QString() : QStringLiteral("ü ß é"));
        // An empty brush leaves the alternating row colour visible. Row 0 has a yellow background
        // and no text, so a background is also drawn in an empty cell.
        note->setBackground(row % 7 == 0 ? QBrush(Qt::yellow) : QBrush());
        items << note;
        model->appendRow(items);
    }
    return model;
}

QImage drawn(QTableView& view) {
    // The update and the event loop let pending layout and repaint work finish before the picture
    // is taken, so a delegate just set is the one that draws.
    view.viewport()->update();
    QCoreApplication::processEvents();
    return view.grab().toImage();
}

}  // namespace

void CellStyleTest::drawsTheTableAsQtsDelegateDoes() {
    // Rows of the style's height, and taller by an odd number of pixels: the text is centred
    // in them as the style centres it.
    for (const auto& [direction, rowHeight] :
         {std::pair{Qt::LeftToRight, 0}, std::pair{Qt::RightToLeft, 0},
          std::pair{Qt::LeftToRight, 31}}) {
        QTableView view;
        // Zero stands for the height the view picks by itself.
        if (rowHeight > 0) {
            view.verticalHeader()->setDefaultSectionSize(rowHeight);
        }
        view.setLayoutDirection(direction);
        view.setModel(makeModel(&view));
        view.setAlternatingRowColors(true);
        view.setWordWrap(false);
        view.setTextElideMode(Qt::ElideMiddle);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.resize(520, 360);
        view.setColumnWidth(0, 180);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.selectionModel()->select(view.model()->index(2, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view.selectionModel()->select(view.model()->index(3, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view.setCurrentIndex(view.model()->index(5, 1));
        // Focus matters to the picture, since the current cell's focus mark depends on it.
        view.setFocus();
        for (bool enabled : {true, false}) {
            view.setEnabled(enabled);
            const QImage qts = drawn(view);
            auto* cells = new CellDelegate(&view);
            // The view doesn't own its delegates, so the default one stays alive while replaced
            // and can be put back for the next turn.
            QAbstractItemDelegate* before = view.itemDelegate();
            view.setItemDelegate(cells);
            const QImage ours = drawn(view);
            // Put back before the delete, so the view isn't left without a delegate, and before
            // the check, which returns from the test when it fails.
            view.setItemDelegate(before);
            delete cells;
            // Compares the whole images exactly, so a single differing pixel fails. The message
            // tells which state of the view it was.
            QVERIFY2(qts == ours, enabled ? "enabled" : "disabled");
        }
    }
}

int main(int argc, char** argv) {
    return runWindowTest<CellStyleTest>(argc, argv);
}

#include "cell_style_test.moc"
