#pragma once

#include <QPointer>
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

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

    // The label editor last opened: null once deleted, hidden once closed.
    QWidget* OpenEditor() const { return m_pEditor; }

private:
    EndEdit m_onEndEdit;
    mutable QPointer<QWidget> m_pEditor;
};
