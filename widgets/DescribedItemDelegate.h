#pragma once

#include <QStyledItemDelegate>

// Shows a list item by its description where it has one, in place of its text: a port box's
// list names the adapter ("USB-SERIAL CH340 (COM7)") while the box takes the name that opens
// it ("COM7").
class DescribedItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kDescriptionRole = Qt::UserRole + 1;

    using QStyledItemDelegate::QStyledItemDelegate;

    // What the list shows for the item.
    static QString shownText(const QModelIndex &index);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
