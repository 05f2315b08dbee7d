/*
 * Builds the page for a recipe's notes, tags and rating, and moves the values between the page's
 * members and its widgets. The rating is a row of five radio buttons whose group ids, 0 to 4, are
 * the values of m_nRatingIndex. Just one of them is a Tab stop at a time: the arrow keys, caught
 * in eventFilter, check a neighbour, and the group's toggle signal then makes UpdateRatingTabStop
 * move the stop there.
 */
#include "edit/NotePage.h"

#include "edit/TagCompleter.h"
#include "edit/TagListText.h"
#include "res/Icons.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

struct RatingColumn {
    const char* label; // the rating's name above its button
    const char* button;
};

// A row's position is its button's group id and the rating index, so "-2" is index 0 and "0" is
// index 2. Reordering rows would change what an existing index means, and the loops on this page
// count on five rows.
const RatingColumn kRatings[] = {
    {"Плохо", "-2"},
    {"Не очень", "-1"},
    {"Не пробовал(а)", "0"},
    {"Хорошо", "+1"},
    {"Замечательно", "+2"},
};

} // namespace

CNotePage::CNotePage(QWidget* parent)
    : CRecipePage(QStringLiteral("Примечание"), &AppSettings::m_fontNote, parent)
    , m_pRatingGroup(new QButtonGroup(this))
    , m_pTags(new QLineEdit(this))
    , m_pTagCompleter(new TagCompleter(this))
{
    m_pTags->setObjectName(QStringLiteral("tags"));
    m_pTags->setPlaceholderText(QStringLiteral("через запятую: постное, на праздник"));
    m_pTags->setCompleter(m_pTagCompleter);
    m_edit.setMinimumSize(DialogUnits(258, 70));

    auto* group = new QGroupBox(QStringLiteral("Мои заметки"), this);
    auto* grid = new QGridLayout(group);
    for (int i = 0; i < 5; ++i) {
        auto* label = new QLabel(QString::fromUtf8(kRatings[i].label), group);
        auto* button = new QRadioButton(QString::fromUtf8(kRatings[i].button), group);
        auto* picture = new QLabel(group);
        picture->setPixmap(RatingPicture(i));
        m_pRatingGroup->addButton(button, i);
        // Sends the button's key presses through eventFilter, which handles the arrows.
        button->installEventFilter(this);
        grid->addWidget(label, 0, i, Qt::AlignHCenter);
        grid->addWidget(button, 1, i, Qt::AlignHCenter);
        grid->addWidget(picture, 2, i, Qt::AlignHCenter);
        grid->setColumnStretch(i, 1);
    }
    grid->setVerticalSpacing(DialogUnits(0, 2).height());

    auto* layout = new QVBoxLayout(this);
    const QSize margin = DialogUnits(7, 7);
    layout->setContentsMargins(margin.width(), margin.height(), margin.width(), margin.height());
    layout->setSpacing(DialogUnits(0, 5).height());
    layout->addWidget(&m_edit, 1);
    auto* tagsRow = new QHBoxLayout;
    auto* tagsLabel = new QLabel(QStringLiteral("Метки:"), this);
    tagsLabel->setBuddy(m_pTags);
    tagsRow->addWidget(tagsLabel);
    tagsRow->addWidget(m_pTags, 1);
    layout->addLayout(tagsRow);
    layout->addWidget(group);
    setMinimumSize(DialogUnits(272, 143));

    m_pRatingGroup->setExclusive(true);
    connect(m_pRatingGroup, &QButtonGroup::idToggled, this, &CNotePage::UpdateRatingTabStop);
    // Nothing has been toggled yet, so the first Tab stop has to be set by hand.
    UpdateRatingTabStop();
}

void CNotePage::OnInitDialog()
{
    CRecipePage::OnInitDialog();
    // The rating comes before the notes when moving with Tab. Set here, in
    // the sheet's window: the order set on the page before it went into the
    // sheet did not survive the move.
    for (int i = 0; i < 4; ++i)
        setTabOrder(RatingButton(i), RatingButton(i + 1));
    // The chain is buttons 0 to 4, then the notes, then the tags. As only one button accepts Tab,
    // a single Tab leads from the rating to the notes.
    setTabOrder(RatingButton(4), &m_edit);
    setTabOrder(&m_edit, m_pTags);
}

void CNotePage::SetTagCandidates(const QStringList& tags)
{
    m_pTagCompleter->SetTags(tags);
}

void CNotePage::UpdateRatingTabStop()
{
    // checkedId() is -1 when no button is checked; button 0 then becomes the stop, so the rating
    // can still be reached with Tab.
    const int tabStop = qMax(m_pRatingGroup->checkedId(), 0);
    // Every policy is set anew, so it does not matter how many toggle signals one change sends.
    // The other buttons still take the focus by mouse.
    for (QAbstractButton* b : m_pRatingGroup->buttons())
        b->setFocusPolicy(m_pRatingGroup->id(b) == tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

bool CNotePage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return CRecipePage::eventFilter(watched, event);
    auto* button = qobject_cast<QAbstractButton*>(watched);
    // id() also gives -1 for a button outside the group, so such widgets fall through to the base
    // class together with those that are not buttons.
    const int id = button ? m_pRatingGroup->id(button) : -1;
    if (id < 0)
        return CRecipePage::eventFilter(watched, event);
    int step = 0;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        step = -1;
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        step = 1;
        break;
    default:
        return CRecipePage::eventFilter(watched, event);
    }
    // The move wraps round within the group.
    const int count = int(m_pRatingGroup->buttons().size());
    // Adding count keeps the left operand from going negative: left from button 0 gives (0 - 1 +
    // 5) % 5 = 4, and right from button 4 gives (4 + 1 + 5) % 5 = 0. This needs ids that run from
    // 0 without gaps.
    QAbstractButton* next = m_pRatingGroup->button((id + step + count) % count);
    // Checking comes before focusing, so UpdateRatingTabStop has already made this button the Tab
    // stop when the focus arrives. The exclusive group unchecks the old one.
    next->setChecked(true);
    next->setFocus(step < 0 ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    // Returning true ends the event here; otherwise the button would handle the same arrow key as
    // well.
    return true;
}

QAbstractButton* CNotePage::RatingButton(int nIndex) const
{
    return m_pRatingGroup->button(nIndex);
}

void CNotePage::DoDataExchange(bool bSaveAndValidate)
{
    CRecipePage::DoDataExchange(bSaveAndValidate);
    // The tag line was filled with Join(m_tags), so a field that still equals it has not been
    // changed, and the list is kept without a new parse.
    if (bSaveAndValidate) {
        // The tags as they came stay so; only a changed line is read again.
        if (m_pTags->text() != TagListText::Join(m_tags))
            m_tags = TagListText::Parse(m_pTags->text());
        // With no button selected (an index the buttons do not have was
        // preset) the caller's value stays rather than turning into -1.
        if (m_pRatingGroup->checkedId() >= 0)
            m_nRatingIndex = m_pRatingGroup->checkedId();
        return;
    }
    m_pTags->setText(TagListText::Join(m_tags));
    // button() gives null for an index that no button has, which leads to the branch that clears
    // the rating.
    if (QAbstractButton* button = m_pRatingGroup->button(m_nRatingIndex)) {
        button->setChecked(true);
    } else {
        // An exclusive group does not let its checked button be unchecked, so the rule is lifted
        // while all are cleared and must be put back afterwards, or several ratings could be
        // checked at once.
        m_pRatingGroup->setExclusive(false);
        for (QAbstractButton* b : m_pRatingGroup->buttons())
            b->setChecked(false);
        m_pRatingGroup->setExclusive(true);
    }
}
