/*
 * Builds the Search dialog in code and carries the criteria through it. SetCriteria copies the
 * criteria into the members, the first showEvent moves them into the controls, OnOK moves the
 * controls back into the members, and GetCriteria then writes those into the caller's criteria.
 * Edits and check boxes are found by number in m_controls, while the radio buttons are read and
 * set through their groups. The rating list stays outside DoDataExchange: OnInitDialog selects its
 * item and OnOK reads it.
 */
#include "search/SearchDlg.h"

#include "search/SearchCriteria.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Keys of m_controls and the numbers GetDlgItem takes. A radio button's number says nothing about
// its mode; that comes from its place in the arrays passed to AddModeGroup.
enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDC_NAME_ALL = 1008,
    IDC_NAME_EXACT = 1009,
    IDC_INGREDIENTS_ALL = 1010,
    IDC_INGREDIENTS_EXACT = 1011,
    IDC_METHOD_ALL = 1013,
    IDC_METHOD_EXACT = 1014,
    IDC_NOTES_ALL = 1015,
    IDC_NOTES_EXACT = 1016,
    IDC_NAME = 1036,
    IDC_METHOD = 1037,
    IDC_NOTES = 1038,
    IDC_INGREDIENTS = 1039,
    IDC_RATING = 1040,
    IDC_MATCH_ALL = 1041,
    IDC_MATCH_ANY = 1042,
    IDC_MATCH_CASE = 1043,
    IDC_SORT_RESULTS = 1044,
    IDC_NAME_ANY = 1045,
    IDC_INGREDIENTS_ANY = 1046,
    IDC_METHOD_ANY = 1047,
    IDC_NOTES_ANY = 1048,
    IDC_CLEAR = 1049,
};

// The order must follow SearchCriteria::MatchMode, because a button's index here becomes its id in
// the group and that id is stored as the mode.
const char* const kModeTexts[3] = {"Или", "И", "Точно"};
// Item i of the rating list stands for the threshold i - 2.
const char* const kRatingItems[] = {"---", "Not Bad", "Not Tested", "Good", "Excellent"};

} // namespace

// Only creates and connects the controls. Their values come from the members when the dialog is
// first shown, so SetCriteria can be called between construction and showing.
CSearchDlg::CSearchDlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Поиск"));
    // A caption with the system menu and a close button, nothing to resize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    auto* grid = new QGridLayout;
    // One entry for each searched field. ppGroup points at the member that receives the group, so
    // the loop below can fill four different members.
    const struct {
        const char* label;
        int nEditID;
        int modeIDs[3];
        QButtonGroup** ppGroup;
    } rows[] = {
        {"Имя:", IDC_NAME, {IDC_NAME_ANY, IDC_NAME_ALL, IDC_NAME_EXACT}, &m_pNameGroup},
        {"Состав:", IDC_INGREDIENTS, {IDC_INGREDIENTS_ANY, IDC_INGREDIENTS_ALL, IDC_INGREDIENTS_EXACT}, &m_pIngredientsGroup},
        {"Способ:", IDC_METHOD, {IDC_METHOD_ANY, IDC_METHOD_ALL, IDC_METHOD_EXACT}, &m_pMethodGroup},
        {"Заметка:", IDC_NOTES, {IDC_NOTES_ANY, IDC_NOTES_ALL, IDC_NOTES_EXACT}, &m_pNotesGroup},
    };
    int row = 0;
    for (const auto& r : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(r.label), this), row, 0);
        grid->addWidget(AddEdit(r.nEditID), row, 1);
        *r.ppGroup = AddModeGroup(r.modeIDs, kModeTexts);
        // AddModeGroup must have run first: it enters the buttons in m_controls, and at() throws
        // for a number that is not there.
        for (int i = 0; i < 3; ++i)
            grid->addWidget(m_controls.at(r.modeIDs[i]), row, 2 + i);
        ++row;
    }

    // The list keeps its order; a text typed into the field is never added.
    m_comboRating = new QComboBox(this);
    m_comboRating->setEditable(true);
    m_comboRating->setInsertPolicy(QComboBox::NoInsert);
    for (const char* item : kRatingItems)
        m_comboRating->addItem(QString::fromUtf8(item));
    m_comboRating->setFixedWidth(DialogUnits(63, 0).width());
    // Typing selects the item whose text it is, or no item at all, so a
    // typed text never passes for the item that was selected before it. No
    // completion: what the field holds is what the user typed.
    m_comboRating->setCompleter(nullptr);
    connect(m_comboRating->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        // With "Goo" in the field no item matches and the result is -1; one more letter makes
        // "Good", which is item 3.
        const int item = m_comboRating->findText(text, Qt::MatchExactly);
        // The selection already agrees with the text, also when both are -1, so the field need not
        // be rewritten while the user types.
        if (item == m_comboRating->currentIndex())
            return;
        QLineEdit* edit = m_comboRating->lineEdit();
        // Changing the index replaces the text and moves the cursor, so both are put back
        // afterwards. setText does not emit textEdited, so this handler is not entered again.
        const int cursor = edit->cursorPosition();
        m_comboRating->setCurrentIndex(item); // rewrites the field
        edit->setText(text);
        edit->setCursorPosition(cursor);
    });
    m_controls[IDC_RATING] = m_comboRating;
    // After the loop row is 4, which puts the rating directly below the four text fields.
    grid->addWidget(new QLabel(QStringLiteral("Метка:"), this), row, 0);
    grid->addWidget(m_comboRating, row, 1, Qt::AlignLeft);
    grid->setColumnMinimumWidth(1, DialogUnits(120, 0).width());
    grid->setColumnStretch(1, 1);
    grid->setHorizontalSpacing(DialogUnits(4, 0).width());

    auto* matchGroupBox = new QGroupBox(QStringLiteral("Способ поиска"), this);
    auto* matchLayout = new QHBoxLayout(matchGroupBox);
    m_pMatchAllGroup = new QButtonGroup(this);
    const struct {
        int nID;
        const char* text;
    } matchButtons[] = {{IDC_MATCH_ANY, "Или"}, {IDC_MATCH_ALL, "И"}};
    for (int i = 0; i < 2; ++i) {
        auto* button = new QRadioButton(QString::fromUtf8(matchButtons[i].text), matchGroupBox);
        // The id is the position in matchButtons, so 0 is any field and 1 is all fields, as
        // m_nMatchAll expects.
        m_pMatchAllGroup->addButton(button, i);
        matchLayout->addWidget(button);
        m_controls[matchButtons[i].nID] = button;
    }
    auto* matchCase = new QCheckBox(QStringLiteral("С учётом регистра"), this);
    auto* sortResults = new QCheckBox(QStringLiteral("Сортировать результаты"), this);
    m_controls[IDC_MATCH_CASE] = matchCase;
    m_controls[IDC_SORT_RESULTS] = sortResults;
    auto* optionsRow = new QHBoxLayout;
    optionsRow->addWidget(matchGroupBox);
    optionsRow->addSpacing(DialogUnits(4, 0).width());
    optionsRow->addWidget(matchCase);
    optionsRow->addSpacing(DialogUnits(4, 0).width());
    optionsRow->addWidget(sortResults);
    optionsRow->addStretch(1);

    auto* search = new QPushButton(QStringLiteral("Поиск"), this);
    auto* clear = new QPushButton(QStringLiteral("Очистить"), this);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    search->setDefault(true);
    m_controls[IDOK] = search;
    m_controls[IDC_CLEAR] = clear;
    m_controls[IDCANCEL] = cancel;
    connect(search, &QPushButton::clicked, this, &CSearchDlg::accept);
    connect(clear, &QPushButton::clicked, this, &CSearchDlg::OnClear);
    connect(cancel, &QPushButton::clicked, this, &CSearchDlg::reject);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    for (QPushButton* button : {search, clear, cancel}) {
        button->setMinimumWidth(DialogUnits(50, 0).width());
        buttonRow->addWidget(button);
        buttonRow->addSpacing(DialogUnits(9, 0).width());
    }
    buttonRow->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    const QSize margin = DialogUnits(7, 7);
    layout->setContentsMargins(margin.width(), margin.height(), margin.width(), margin.height());
    layout->addLayout(grid);
    layout->addLayout(optionsRow);
    layout->addSpacing(DialogUnits(0, 6).height());
    layout->addLayout(buttonRow);
    setMinimumWidth(DialogUnits(280, 0).width());
    // A dialog of a fixed size, as its template gives it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Tab goes through the controls in the order they were made above, which
    // is the order of the dialog's template; a group of buttons is one stop.
}

QLineEdit* CSearchDlg::AddEdit(int nID)
{
    auto* edit = new QLineEdit(this);
    m_controls[nID] = edit;
    return edit;
}

// Makes three radio buttons with the ids 0 to 2 and enters them in m_controls. All mode buttons
// have the dialog as parent, so without a group for each field, choosing a mode for one field
// would clear the choice in another.
QButtonGroup* CSearchDlg::AddModeGroup(const int (&ids)[3], const char* const (&texts)[3])
{
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        auto* button = new QRadioButton(QString::fromUtf8(texts[i]), this);
        group->addButton(button, i);
        m_controls[ids[i]] = button;
    }
    return group;
}

QWidget* CSearchDlg::GetDlgItem(int nID) const
{
    // Uses find because the method is const and an unknown number must give null rather than an
    // exception or a new entry.
    const auto it = m_controls.find(nID);
    return it == m_controls.end() ? nullptr : it->second;
}

QSize CSearchDlg::DialogUnits(int nX, int nY) const
{
    // A unit is a quarter of the average character width and an eighth of
    // the character height.
    const QFontMetrics fm(font());
    static const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The 52 letters are divided by 26 and then halved with rounding. An alphabet 364 pixels wide
    // gives 14, then (14 + 1) / 2 = 7 pixels as the average width.
    const int nBaseX = (fm.horizontalAdvance(kAlphabet) / 26 + 1) / 2;
    const int nBaseY = fm.height();
    // Adding half the divisor rounds to the nearest pixel. With a base width of 7, 50 units give
    // (350 + 2) / 4 = 88 pixels; a zero argument stays zero.
    return QSize((nX * nBaseX + 2) / 4, (nY * nBaseY + 4) / 8);
}

// Fills the members only. The controls follow at the first showing, so a call after that does not
// change what is on the screen.
void CSearchDlg::SetCriteria(const SearchCriteria& crit)
{
    m_strName = crit.m_strNameText;
    m_strIngredients = crit.m_strIngredientsText;
    m_strMethod = crit.m_strMethodText;
    m_strNotes = crit.m_strNotesText;
    m_nNameMode = crit.m_nNameMode;
    m_nIngredientsMode = crit.m_nIngredientsMode;
    m_nMethodMode = crit.m_nMethodMode;
    m_nNotesMode = crit.m_nNotesMode;
    m_nMatchAll = crit.m_bMatchAll ? 1 : 0;
    m_bMatchCase = crit.m_bMatchCase;
    m_bSortResults = crit.m_bSortResults;
    m_nMinRating = crit.m_nMinRating;
}

void CSearchDlg::GetCriteria(SearchCriteria& crit) const
{
    // SetTexts trims the texts and sets the four given flags together, so they cannot disagree.
    // The m_nFound count in crit is left as it was.
    crit.SetTexts(m_strName, m_strIngredients, m_strMethod, m_strNotes);
    crit.m_nMinRating = m_nMinRating;
    crit.m_nNameMode = m_nNameMode;
    crit.m_nIngredientsMode = m_nIngredientsMode;
    crit.m_nMethodMode = m_nMethodMode;
    crit.m_nNotesMode = m_nNotesMode;
    crit.m_bMatchAll = m_nMatchAll != 0;
    crit.m_bMatchCase = m_bMatchCase;
    crit.m_bSortResults = m_bSortResults;
}

// Moves one group's selection to or from an index, relying on the button ids being the indices.
// Saving a group without a checked button gives -1, which loads again as no selection.
void CSearchDlg::ExchangeRadio(QButtonGroup* group, int& nIndex, bool bSaveAndValidate)
{
    if (bSaveAndValidate) {
        nIndex = group->checkedId();
        return;
    }
    if (QAbstractButton* button = group->button(nIndex)) {
        button->setChecked(true);
        return;
    }
    // An index no button has: none is selected.
    group->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, so exclusivity is off while
    // the buttons are cleared and must be restored afterwards.
    for (QAbstractButton* b : group->buttons())
        b->setChecked(false);
    group->setExclusive(true);
}

// Both directions go through the same tables, so a field added to a table is loaded and saved
// alike. The rating is not among them.
void CSearchDlg::DoDataExchange(bool bSaveAndValidate)
{
    const struct {
        int nID;
        QString* pText;
    } texts[] = {
        {IDC_NAME, &m_strName},
        {IDC_NOTES, &m_strNotes},
        {IDC_METHOD, &m_strMethod},
        {IDC_INGREDIENTS, &m_strIngredients},
    };
    for (const auto& t : texts) {
        // The cast is unchecked: each number in the table must be one that the constructor passed
        // to AddEdit.
        auto* edit = static_cast<QLineEdit*>(m_controls.at(t.nID));
        if (bSaveAndValidate)
            *t.pText = edit->text();
        else
            edit->setText(*t.pText);
    }
    ExchangeRadio(m_pMatchAllGroup, m_nMatchAll, bSaveAndValidate);
    const struct {
        int nID;
        bool* pFlag;
    } checks[] = {{IDC_MATCH_CASE, &m_bMatchCase}, {IDC_SORT_RESULTS, &m_bSortResults}};
    for (const auto& c : checks) {
        auto* box = static_cast<QCheckBox*>(m_controls.at(c.nID));
        if (bSaveAndValidate)
            *c.pFlag = box->isChecked();
        else
            box->setChecked(*c.pFlag);
    }
    ExchangeRadio(m_pNameGroup, m_nNameMode, bSaveAndValidate);
    ExchangeRadio(m_pNotesGroup, m_nNotesMode, bSaveAndValidate);
    ExchangeRadio(m_pMethodGroup, m_nMethodMode, bSaveAndValidate);
    ExchangeRadio(m_pIngredientsGroup, m_nIngredientsMode, bSaveAndValidate);
}

void CSearchDlg::OnInitDialog()
{
    DoDataExchange(false);
    // Reverses the i - 2 rule of the list: threshold 1 selects item 3, "Good". A threshold outside
    // the list, such as -3, selects nothing, and OnOK turns that into -3 again.
    const int item = m_nMinRating + 2;
    m_comboRating->setCurrentIndex(item >= 0 && item < m_comboRating->count() ? item : -1);
    m_controls.at(IDC_NAME)->setFocus();
}

void CSearchDlg::OnOK()
{
    m_nMinRating = qint16(m_comboRating->currentIndex() - 2);
    DoDataExchange(true);
    // Comes last, so the members are complete before the dialog reports acceptance. The base class
    // is named explicitly because accept() here calls OnOK and would recurse.
    QDialog::accept();
}

// Resets the members as well as the controls, and that remains so after a cancel; the members are
// meant to be read back only after acceptance. The rating is reset in the list alone, and
// m_nMinRating follows in OnOK.
void CSearchDlg::OnClear()
{
    m_strName.clear();
    m_strIngredients.clear();
    m_strMethod.clear();
    m_strNotes.clear();
    m_nNameMode = m_nIngredientsMode = m_nMethodMode = m_nNotesMode = SearchCriteria::modeAnyWord;
    m_nMatchAll = 0;
    m_bMatchCase = false;
    m_bSortResults = true;
    m_comboRating->setCurrentIndex(0);
    DoDataExchange(false);
}

void CSearchDlg::showEvent(QShowEvent* event)
{
    // Loads the controls only once, so hiding and showing the dialog again keeps what the user
    // entered.
    if (!m_bInitialized) {
        m_bInitialized = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

// The search button's click is connected here, so every acceptance through this slot saves the
// controls first.
void CSearchDlg::accept()
{
    OnOK();
}
