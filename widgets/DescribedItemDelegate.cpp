/*
 * Draws each list item by its description where the description role holds a non-empty string,
 * leaving every other style option to the base delegate.
 */
#include "DescribedItemDelegate.h"

QString DescribedItemDelegate::shownText(const QModelIndex &index)
{
    const QString description = index.data(kDescriptionRole).toString();
    return description.isEmpty() ? index.data(Qt::DisplayRole).toString() : description;
}

void DescribedItemDelegate::initStyleOption(QStyleOptionViewItem *option,
                                            const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = shownText(index);
}
