/*
 * Edits the autosave interval, the number of backups and the picture shrinking on copies taken in
 * the constructor. Each control writes its copy as it changes and marks the page modified; OnApply
 * moves the copies into the settings, which have to outlive the page.
 */
#include "options/SavePropPage.h"

#include "settings/AppSettings.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>

// The refresh callback is left empty, and OnApply accordingly never asks for a view update.
CSavePropPage::CSavePropPage(AppSettings& settings)
    : CPropertyPage(QStringLiteral("Сохранение"), {}),
      m_settings(settings),
      m_nAutosaveSeconds(settings.m_nAutosaveSeconds),
      m_nBackupCount(settings.m_nBackupCount),
      m_bShrinkPictures(settings.m_bShrinkPictures)
{
}

void CSavePropPage::OnInitDialog()
{
    auto* autosave = new QSpinBox(this);
    autosave->setObjectName(QStringLiteral("autosaveSeconds"));
    // The range starts at 0 because that value means no autosave, as the label says; the backup
    // count uses 0 the same way.
    autosave->setRange(0, kMaxAutosaveSeconds);
    autosave->setValue(m_nAutosaveSeconds);
    auto* backups = new QSpinBox(this);
    backups->setObjectName(QStringLiteral("backupCount"));
    backups->setRange(0, kMaxBackupCount);
    backups->setValue(m_nBackupCount);

    // The labels get their keyboard letters with the sheet's buttons.
    auto* autosaveLabel = new QLabel(QStringLiteral("Сохранять для восстановления каждые (с, 0 — нет):"), this);
    autosaveLabel->setBuddy(autosave);
    auto* backupsLabel = new QLabel(QStringLiteral("Хранить резервных копий (0 — нет):"), this);
    backupsLabel->setBuddy(backups);
    auto* form = new QFormLayout(this);
    form->addRow(autosaveLabel, autosave);
    form->addRow(backupsLabel, backups);
    auto* shrink = new QCheckBox(QStringLiteral("Уменьшать добавляемые фото до 2048 точек"), this);
    shrink->setObjectName(QStringLiteral("shrinkPictures"));
    shrink->setChecked(m_bShrinkPictures);
    form->addRow(shrink);
    // Connected, like the two spin boxes below, only after the stored value is set, so filling in
    // the controls does not mark the page as modified.
    connect(shrink, &QCheckBox::toggled, this, [this](bool on) {
        m_bShrinkPictures = on;
        SetModified();
    });

    connect(autosave, &QSpinBox::valueChanged, this, [this](int value) {
        m_nAutosaveSeconds = value;
        SetModified();
    });
    connect(backups, &QSpinBox::valueChanged, this, [this](int value) {
        m_nBackupCount = value;
        SetModified();
    });
}

bool CSavePropPage::OnApply()
{
    m_settings.m_nAutosaveSeconds = m_nAutosaveSeconds;
    m_settings.m_nBackupCount = m_nBackupCount;
    m_settings.m_bShrinkPictures = m_bShrinkPictures;
    return CPropertyPage::OnApply();
}
