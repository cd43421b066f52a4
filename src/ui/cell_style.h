#pragma once

#include <QProxyStyle>
#include <QStyledItemDelegate>
#include <memory>

// The widget style for drawing the file table's cells: the application's own style, save that
// it finds where a cell's check box, image and text go without laying the text out. Qt's
// styles measure the text for each of the three places, though in a table cell (where the
// selection takes the whole cell) none of them depends on it; with thousands of rows
// arriving, that measuring was a third of each paint of the table.
class CellStyle : public QProxyStyle {
public:
    // A new instance of the style named `key`, as the application's style is made.
    explicit CellStyle(const QString& key);

    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override;
};

// Draws cells as QStyledItemDelegate does, through a CellStyle of the view's style; a view
// whose style is another (a style sheet's, say) is drawn by Qt's own way.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(QObject* parent = nullptr);
    ~CellDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    // The style to draw `option`'s cell with.
    const QStyle* styleFor(const QStyleOptionViewItem& option) const;

private:
    mutable std::unique_ptr<CellStyle> style_;
};
