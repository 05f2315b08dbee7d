#pragma once

#include <QStyledItemDelegate>

#include <functional>

// Edits tree labels. A committed edit is handed to the pane, which renames the
// record and the item itself; the model is never written by the delegate, so
// the pane also hears of an edit that left the text as it was.
class CLabelDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using EndEdit = std::function<void(const QModelIndex& index, const QString& text)>;

    CLabelDelegate(EndEdit onEndEdit, QObject* parent);

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

private:
    EndEdit m_onEndEdit;
};
