#include "ui/cell_style.h"

#include <QApplication>
#include <QWidget>

CellStyle::CellStyle(const QString& key) : QProxyStyle(key) {}

// The check box's and the image's places never depend on the text, and the text's only
// through its size when the selection is drawn behind the text alone: for these the style
// is asked about the cell without its text, which it then does not lay out.
QRect CellStyle::subElementRect(SubElement element, const QStyleOption* option,
                                const QWidget* widget) const {
    const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
    const bool placeOfText =
        element == SE_ItemViewItemText && item != nullptr && item->showDecorationSelected;
    const bool placeBesideText =
        element == SE_ItemViewItemCheckIndicator || element == SE_ItemViewItemDecoration;
    if (item == nullptr || !(placeOfText || placeBesideText) ||
        !(item->features & QStyleOptionViewItem::HasDisplay)) {
        return QProxyStyle::subElementRect(element, option, widget);
    }
    QStyleOptionViewItem textless = *item;
    textless.text.clear();
    textless.features &= ~QStyleOptionViewItem::HasDisplay;
    return QProxyStyle::subElementRect(element, &textless, widget);
}

CellDelegate::CellDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

CellDelegate::~CellDelegate() = default;

const QStyle* CellDelegate::styleFor(const QStyleOptionViewItem& option) const {
    const QStyle* viewStyle =
        option.widget != nullptr ? option.widget->style() : QApplication::style();
    if (style_ == nullptr || style_->baseStyle()->name() != viewStyle->name()) {
        style_ = std::make_unique<CellStyle>(viewStyle->name());
    }
    // A style sheet's style, or any other the factory does not make by that name, is
    // drawn with as it is.
    return style_->baseStyle()->metaObject() == viewStyle->metaObject() ? style_.get() : viewStyle;
}

void CellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    styleFor(cell)->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
}
