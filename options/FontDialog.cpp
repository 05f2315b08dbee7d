#include "options/FontDialog.h"

#include <QColor>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

struct NamedColor {
    COLORREF cr;
    const char* name;
};

// The colours a label or section text can take from the font dialog.
const NamedColor kStandardColors[] = {
    {0x000000, "Черный"},      {0x000080, "Бордовый"},    {0x008000, "Зеленый"},
    {0x008080, "Оливковый"},   {0x800000, "Темно-синий"}, {0x800080, "Фиолетовый"},
    {0x808000, "Сине-зеленый"}, {0x808080, "Серый"},       {0xC0C0C0, "Серебристый"},
    {0x0000FF, "Красный"},     {0x00FF00, "Салатовый"},   {0x00FFFF, "Желтый"},
    {0xFF0000, "Синий"},       {0xFF00FF, "Фуксия"},      {0xFFFF00, "Голубой"},
    {0xFFFFFF, "Белый"},
};

QIcon Swatch(COLORREF cr)
{
    QPixmap pixmap(24, 12);
    pixmap.fill(ColorFromRef(cr));
    return QIcon(pixmap);
}

// The chooser finds a font's style in the family's list by its name, and a
// font without a style name is named by the translation ("Полужирный" for
// bold), which no list holds: it would open on the family's first style, and
// OK would lose the bold. The style is named as the family names it; of
// several that fit, the plainest ("Bold" before "Condensed Bold").
QFont WithFamilyStyleName(QFont font)
{
    if (!font.styleName().isEmpty())
        return font;
    const QString family = font.family();
    QString chosen;
    for (const QString& style : QFontDatabase::styles(family)) {
        const QFont styled = QFontDatabase::font(family, style, 12);
        if (styled.weight() == font.weight() && styled.italic() == font.italic()
            && (chosen.isEmpty() || style.size() < chosen.size()))
            chosen = style;
    }
    if (!chosen.isEmpty())
        font.setStyleName(chosen);
    return font;
}

} // namespace

CFontDialog::CFontDialog(const LOGFONT& start, QWidget* parent) : QDialog(parent), m_lfStart(start)
{
    setWindowTitle(QStringLiteral("Шрифт"));

    // The toolkit's dialog, held as a part of this one: its own buttons go,
    // ours close both.
    m_pFontChooser = new QFontDialog(this);
    m_pFontChooser->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    m_pFontChooser->setWindowFlags(Qt::Widget);
    // The chooser still ends itself on Esc, and on Enter in its lists and
    // fields, which would leave this dialog open without it: its ending ends
    // this dialog the same way, and it is shown again for the next opening.
    connect(m_pFontChooser, &QDialog::finished, this, [this](int result) {
        m_pFontChooser->show();
        done(result);
    });
    // A face that is not installed opens on the face drawn in its place.
    QFont font = FontFromLogFont(start);
    if (!QFontDatabase::families().contains(start.lfFaceName, Qt::CaseInsensitive))
        font.setFamily(QFontInfo(font).family());
    SetCurrentFont(font);

    m_pColorBox = new QComboBox(this);
    m_pColorBox->setObjectName(QStringLiteral("colorBox"));
    for (const NamedColor& c : kStandardColors)
        m_pColorBox->addItem(Swatch(c.cr), QString::fromUtf8(c.name), uint(c.cr));
    m_pColorBox->setCurrentIndex(0);
    auto* colorLabel = new QLabel(QStringLiteral("&Цвет:"), this);
    colorLabel->setBuddy(m_pColorBox);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(colorLabel);
    colorRow->addWidget(m_pColorBox);
    colorRow->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pFontChooser);
    layout->addLayout(colorRow);
    layout->addWidget(buttons);
}

void CFontDialog::SetCurrentFont(const QFont& font)
{
    m_pFontChooser->setCurrentFont(WithFamilyStyleName(font));
}

void CFontDialog::SetColor(COLORREF color)
{
    color &= 0xFFFFFF;
    int index = m_pColorBox->findData(uint(color));
    if (index < 0) {
        m_pColorBox->addItem(Swatch(color), QStringLiteral("Другой"), uint(color));
        index = m_pColorBox->count() - 1;
    }
    m_pColorBox->setCurrentIndex(index);
}

int CFontDialog::DoModal()
{
    return exec();
}

LOGFONT CFontDialog::GetCurrentFont() const
{
    return LogFontFromFont(m_pFontChooser->currentFont(), m_lfStart, logicalDpiY());
}

int CFontDialog::GetSize() const
{
    return PointSizeTenths(m_pFontChooser->currentFont(), logicalDpiY());
}

COLORREF CFontDialog::GetColor() const
{
    return COLORREF(m_pColorBox->currentData().toUInt());
}
