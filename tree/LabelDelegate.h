#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>

// Draws and edits tree labels. The picture comes from the pane (a book or
// chapter looks open where that pane has it expanded). A committed edit is
// handed to the pane, which renames the record itself; the model is never
// written by the delegate, so the pane also hears of an edit that left the
// text as it was.
class CLabelDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using EndEdit = std::function<void(const QModelIndex& index, const QString& text)>;
    using IconFor = std::function<QIcon(const QModelIndex& index)>;

    CLabelDelegate(EndEdit onEndEdit, IconFor iconFor, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

    // The label editor last opened: null once deleted, hidden once closed.
    QWidget* OpenEditor() const { return m_pEditor; }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    EndEdit m_onEndEdit;
    IconFor m_iconFor;
    mutable QPointer<QWidget> m_pEditor;
};
