/*
 * Edits the look of the recipe pane and the glass size on working copies of the settings, with a
 * sample recipe showing fonts and background. Each control handler changes a copy, marks the page
 * modified and, where the change is visible, redraws the preview. The settings are written only in
 * OnApply, through pointers taken in the constructor, so the settings object has to outlive the
 * page. The preview and the buttons exist only after OnInitDialog, and the handlers rely on them.
 */
#include "options/RecipePropPage.h"

#include "options/FontDialog.h"
#include "recipeview/RecipeDocument.h"

#include <QColorDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

// The four font pointers stand in the order of the Section values, because OnSectionFont indexes
// the copies by section and FormatPreview hands them over by position.
CRecipePropPage::CRecipePropPage(AppSettings& settings, std::function<void()> updateAllViews)
    : CPropertyPage(QStringLiteral("Настройка просмотра рецепта"), std::move(updateAllViews)),
      m_pFonts{&settings.m_fontName, &settings.m_fontIngredients, &settings.m_fontMethod, &settings.m_fontNote},
      m_pBackColor(&settings.m_crBackground),
      m_pDefaultBack(&settings.m_bDefaultBackground),
      m_crBackground(settings.m_crBackground),
      m_bDefaultBackground(settings.m_bDefaultBackground),
      m_pGlassMillilitres(&settings.m_nGlassMillilitres),
      m_nGlassMillilitres(settings.m_nGlassMillilitres)
{
    for (int s = 0; s < RecipeRendering::SectionCount; ++s) {
        m_fonts[s] = *m_pFonts[s];
        // Only a first value for the chooser: OnSectionFont works out the height anew from the
        // copy before each opening.
        m_lfDialog[s] = LogFontFromCharFormat(m_fonts[s].cf);
    }
}

RecipeRendering CRecipePropPage::PreviewRendering()
{
    RecipeRendering r;
    r.m_strText = QStringLiteral("Name\n\nIngredients\n\nMethod\n\nNotes");
    // Each range is a start and an end one past its last character, counted in the text above:
    // "Ingredients" takes 6 to 16 and its line break 17, giving {6, 18}. The second line break of
    // each blank line (5, 18, 26) lies in no range. Changing a word means counting all later
    // ranges again.
    r.m_ranges = {{{0, 5}, {6, 18}, {19, 26}, {27, 32}}};
    return r;
}

void CRecipePropPage::OnInitDialog()
{
    const QFontMetrics fm(font());
    // Scales sizes with the page's font, in whole pixels: at an average character width of 7,
    // dluX(50) is 350 / 4 = 87.
    const auto dluX = [&fm](int n) { return n * fm.averageCharWidth() / 4; };
    const auto dluY = [&fm](int n) { return n * fm.height() / 8; };

    // Made in the order the keyboard goes through them.
    m_pPreview = new QTextEdit(this);
    m_pPreview->setObjectName(QStringLiteral("preview"));
    m_pPreview->setReadOnly(true);
    m_pPreview->setLineWrapMode(QTextEdit::NoWrap);
    m_pPreview->setMinimumSize(dluX(114), dluY(134));
    auto* fontsCaption = new QLabel(QStringLiteral("Шрифты рецепта"), this);
    const struct {
        Section section;
        const char* text;
        const char* name;
    } fontButtons[] = {
        {RecipeRendering::Name, "Имя...", "nameFontButton"},
        {RecipeRendering::Ingredients, "Состав...", "ingredientsFontButton"},
        {RecipeRendering::Method, "Способ...", "methodFontButton"},
        {RecipeRendering::Notes, "Замечания...", "notesFontButton"},
    };
    auto* fontColumn = new QVBoxLayout;
    fontColumn->addWidget(fontsCaption);
    for (const auto& b : fontButtons) {
        auto* button = new QPushButton(QString::fromUtf8(b.text), this);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setMinimumWidth(dluX(50));
        // Copied because the lambda runs long after the local table b refers to is gone.
        const Section section = b.section;
        connect(button, &QPushButton::clicked, this, [this, section] { OnSectionFont(section); });
        fontColumn->addWidget(button, 0, Qt::AlignHCenter);
    }
    auto* backCaption = new QLabel(QStringLiteral("Цвет фона"), this);
    m_pDefaultRadio = new QRadioButton(QStringLiteral("По умолчанию"), this);
    m_pDefaultRadio->setObjectName(QStringLiteral("defaultBackground"));
    m_pChosenRadio = new QRadioButton(QStringLiteral("Выбрать"), this);
    m_pChosenRadio->setObjectName(QStringLiteral("chosenBackground"));
    m_pColorButton = new QPushButton(QStringLiteral("..."), this);
    m_pColorButton->setObjectName(QStringLiteral("colorButton"));
    // The 18 units give way when the three dots and 12 pixels of border need more.
    m_pColorButton->setMaximumWidth(qMax(dluX(18), fm.horizontalAdvance(QStringLiteral("...")) + 12));

    auto* chosenRow = new QHBoxLayout;
    chosenRow->addWidget(m_pChosenRadio);
    chosenRow->addWidget(m_pColorButton);
    chosenRow->addStretch(1);
    fontColumn->addSpacing(dluY(4));
    fontColumn->addWidget(backCaption);
    fontColumn->addWidget(m_pDefaultRadio);
    fontColumn->addLayout(chosenRow);
    // What "стакан" in a recipe means when the pane converts to millilitres.
    auto* glassCaption = new QLabel(QStringLiteral("Стакан"), this);
    m_pGlass = new QComboBox(this);
    m_pGlass->setObjectName(QStringLiteral("glass"));
    m_pGlass->addItem(QStringLiteral("200 мл"), 200);
    m_pGlass->addItem(QStringLiteral("250 мл"), 250);
    // Anything but 250 shows as the 200 ml entry. The index is set before the signal is connected,
    // so opening the page does not mark it modified.
    m_pGlass->setCurrentIndex(m_nGlassMillilitres == 250 ? 1 : 0);
    glassCaption->setBuddy(m_pGlass);
    fontColumn->addSpacing(dluY(4));
    fontColumn->addWidget(glassCaption);
    fontColumn->addWidget(m_pGlass);
    fontColumn->addStretch(1);
    connect(m_pGlass, &QComboBox::currentIndexChanged, this, [this] {
        // The millilitres travel as the item's data, so the visible text can change without
        // touching this.
        m_nGlassMillilitres = m_pGlass->currentData().toInt();
        SetModified(true);
    });

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_pPreview, 0, 0);
    grid->addLayout(fontColumn, 0, 1);
    grid->setColumnStretch(0, 1);

    // The radio buttons report clicked, which setChecked does not emit, so choosing the initial
    // button below runs neither handler and leaves the page unmodified.
    connect(m_pDefaultRadio, &QRadioButton::clicked, this, &CRecipePropPage::OnDefaultBackground);
    connect(m_pChosenRadio, &QRadioButton::clicked, this, &CRecipePropPage::OnChosenBackground);
    connect(m_pColorButton, &QPushButton::clicked, this, &CRecipePropPage::OnBackgroundColor);

    m_pColorButton->setEnabled(!m_bDefaultBackground);
    (m_bDefaultBackground ? m_pDefaultRadio : m_pChosenRadio)->setChecked(true);
    SetPreviewBackground(m_bDefaultBackground, m_crBackground);
    FormatPreview();
}

void CRecipePropPage::FormatPreview()
{
    // Section formats go over the text as in the recipe pane, from the copies
    // as they are, chosen or not.
    FillRecipeDocument(*m_pPreview->document(), PreviewRendering(),
                       {&m_fonts[0].cf, &m_fonts[1].cf, &m_fonts[2].cf, &m_fonts[3].cf});
    // A new cursor on the document stands at its start, so the refilled preview is shown from the
    // top.
    m_pPreview->setTextCursor(QTextCursor(m_pPreview->document()));
}

void CRecipePropPage::SetPreviewBackground(bool bDefault, COLORREF color)
{
    // Left unset, the base colour follows the system's window colour.
    QPalette palette;
    // Starting from a fresh palette also drops a base colour set earlier, which is how going back
    // to the default background takes effect.
    if (!bDefault)
        palette.setColor(QPalette::Base, ColorFromRef(color));
    m_pPreview->setPalette(palette);
}

// Runs the chooser for one section. Cancelling leaves the section's format and the preview as they
// were; accepting updates both the format copy and the chooser's next starting font.
void CRecipePropPage::OnSectionFont(Section section)
{
    RcpFont& copy = m_fonts[section];
    LOGFONT& lf = m_lfDialog[section];
    // The dialog opens on whole points of the copy's size, in its colour.
    lf.lfHeight = LogFontHeight(copy.cf.yHeight, logicalDpiY());
    CFontDialog dlg(lf, this);
    dlg.SetColor(copy.cf.crTextColor);
    if (dlg.DoModal() != QDialog::Accepted)
        return;

    lf = dlg.GetCurrentFont();
    copy.cf = CharFormatFromChoice(copy.cf, lf, dlg.GetSize(), dlg.GetColor());
    // From here on the section counts as having a chosen font.
    copy.bEmpty = false;
    FormatPreview();
    SetModified(true);
}

void CRecipePropPage::OnBackgroundColor()
{
    // Starts from the colour last applied, not from one chosen since.
    QColorDialog dlg(ColorFromRef(*m_pBackColor), this);
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The default flag needs no change here: the button is enabled only while the chosen
    // background is selected.
    m_crBackground = RefFromColor(dlg.selectedColor());
    SetPreviewBackground(false, m_crBackground);
    SetModified(true);
}

// The chosen colour stays in m_crBackground, so OnChosenBackground can bring it back without
// asking again.
void CRecipePropPage::OnDefaultBackground()
{
    m_pColorButton->setEnabled(false);
    m_bDefaultBackground = true;
    SetPreviewBackground(true, m_crBackground);
    SetModified(true);
}

void CRecipePropPage::OnChosenBackground()
{
    m_pColorButton->setEnabled(true);
    m_bDefaultBackground = false;
    SetPreviewBackground(false, m_crBackground);
    SetModified(true);
}

// Writes every copy, changed or not, and only then has the views refreshed, so that they find the
// new values in the settings.
bool CRecipePropPage::OnApply()
{
    for (int s = 0; s < RecipeRendering::SectionCount; ++s)
        *m_pFonts[s] = m_fonts[s];
    *m_pBackColor = m_crBackground;
    *m_pDefaultBack = m_bDefaultBackground;
    *m_pGlassMillilitres = m_nGlassMillilitres;
    UpdateAllViews();
    return CPropertyPage::OnApply();
}
