#pragma once

#include <QDialog>
#include <QString>

#include <map>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QCheckBox;
struct SearchCriteria;

// The Search dialog: four texts with their match modes, the lowest rating,
// any or all fields, case, and sorting. It works on its own members and
// gives them back only when closed with "Поиск".
class CSearchDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CSearchDlg(QWidget* parent = nullptr);

    // The members from the last criteria, and back into the criteria after
    // "Поиск": texts trimmed, a field given exactly when its text is left.
    void SetCriteria(const SearchCriteria& crit);
    void GetCriteria(SearchCriteria& crit) const;

    // The control with this number of the dialog's template, or null.
    QWidget* GetDlgItem(int nID) const;

    // Moves the members into the controls, or the controls into the members
    // when bSaveAndValidate is set.
    void DoDataExchange(bool bSaveAndValidate);

    QString m_strName;
    QString m_strIngredients;
    QString m_strMethod;
    QString m_strNotes;
    int m_nMatchAll = -1;  // index in the "Способ поиска" group: 0 any field, 1 all
    bool m_bMatchCase = false;
    bool m_bSortResults = false;
    int m_nNameMode = -1;  // index in a field's group: 0 "Или", 1 "И", 2 "Точно"
    int m_nIngredientsMode = -1;
    int m_nMethodMode = -1;
    int m_nNotesMode = -1;
    qint16 m_nMinRating = 0;

    QComboBox* m_comboRating = nullptr;

protected:
    // First time shown: the members go into the controls and the rating
    // item is selected.
    void OnInitDialog();
    // "Поиск" and Enter: the selected rating item alone sets the threshold
    // (none selected: -3, no rating test), then the controls go into the
    // members.
    void OnOK();
    // "Очистить": the controls take the start-up criteria; nothing is stored.
    void OnClear();

    void showEvent(QShowEvent* event) override;
    void accept() override;

private:
    QLineEdit* AddEdit(int nID);
    QButtonGroup* AddModeGroup(const int (&ids)[3], const char* const (&texts)[3]);
    static void ExchangeRadio(QButtonGroup* group, int& nIndex, bool bSaveAndValidate);
    // A size of nX by nY dialog units in the dialog's font.
    QSize DialogUnits(int nX, int nY) const;

    std::map<int, QWidget*> m_controls;
    QButtonGroup* m_pNameGroup = nullptr;
    QButtonGroup* m_pIngredientsGroup = nullptr;
    QButtonGroup* m_pMethodGroup = nullptr;
    QButtonGroup* m_pNotesGroup = nullptr;
    QButtonGroup* m_pMatchAllGroup = nullptr;
    bool m_bInitialized = false;
};
