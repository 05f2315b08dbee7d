#pragma once

#include "recovery/RecoveryLeftovers.h"

#include <QDialog>

#include <vector>

class QPushButton;
class QTreeWidget;

// Offers the unsaved work of collections whose program is gone: each with
// its file, the time of its last change and the size of what was kept.
// "Восстановить" and "Удалить" act on the rows selected (all of them at
// first); "Удалить" asks first. The rows not chosen stay for the next start.
class CRecoveryDlg : public QDialog
{
    Q_OBJECT
public:
    enum Choice { restore, discard, later };

    CRecoveryDlg(const std::vector<RecoveryLeftovers::Entry>& entries, QWidget* parent = nullptr);
    Choice GetChoice() const { return m_choice; }
    // The entries chosen (indexes into those given, in their order); none
    // for "Позже".
    const std::vector<size_t>& GetChosen() const { return m_chosen; }
    QTreeWidget* GetList() const { return m_pList; }

private:
    void Choose(Choice choice);
    void UpdateButtons();

    QTreeWidget* m_pList;
    QPushButton* m_pRestore;
    QPushButton* m_pDiscard;
    Choice m_choice = later;
    std::vector<size_t> m_chosen;
};
