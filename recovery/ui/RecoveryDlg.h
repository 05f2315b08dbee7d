#pragma once

#include "recovery/RecoveryLeftovers.h"

#include <QDialog>

#include <vector>

class QTreeWidget;

// Offers the unsaved work of collections whose program is gone: each with
// its file, the time of its last change and the size of what was kept.
class CRecoveryDlg : public QDialog
{
    Q_OBJECT
public:
    enum Choice { restore, discard, later };

    CRecoveryDlg(const std::vector<RecoveryLeftovers::Entry>& entries, QWidget* parent = nullptr);
    Choice GetChoice() const { return m_choice; }
    QTreeWidget* GetList() const { return m_pList; }

private:
    void Choose(Choice choice);

    QTreeWidget* m_pList;
    Choice m_choice = later;
};
