#pragma once

#include "find/RecipeTags.h"

#include <QDialog>

#include <vector>

class QTreeWidget;

// "Метки": every tag of a collection with how many recipes carry it; the
// tag chosen ("Показать", Enter or a double click) is the one whose recipes
// are shown.
class CTagsDlg : public QDialog
{
    Q_OBJECT
public:
    CTagsDlg(const std::vector<TagCount>& tags, QWidget* parent = nullptr);

    // The tag chosen; empty when none is.
    QString SelectedTag() const;
    QTreeWidget* List() const { return m_pList; }

private:
    QTreeWidget* m_pList;
};
