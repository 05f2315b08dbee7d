#pragma once

#include "options/PropertyPage.h"

struct AppSettings;
class QSpinBox;

// The third page of the Options sheet: how often unsaved work is kept for
// recovery, how many older versions of a collection each save keeps, and
// whether large pictures are made smaller as they are added. Works on copies
// until applied.
class CSavePropPage : public CPropertyPage
{
    Q_OBJECT
public:
    explicit CSavePropPage(AppSettings& settings);

    bool OnApply() override;

    int GetAutosaveSecondsCopy() const { return m_nAutosaveSeconds; }
    int GetBackupCountCopy() const { return m_nBackupCount; }
    bool GetShrinkPicturesCopy() const { return m_bShrinkPictures; }

protected:
    void OnInitDialog() override;

private:
    AppSettings& m_settings;
    int m_nAutosaveSeconds;
    int m_nBackupCount;
    bool m_bShrinkPictures;
};
