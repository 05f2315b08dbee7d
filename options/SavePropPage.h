#pragma once

#include "options/PropertyPage.h"

struct AppSettings;
class QSpinBox;

// The third page of the Options sheet: how often unsaved work is kept for
// recovery, and how many older versions of a collection each save keeps.
// Works on copies of the two numbers until applied.
class CSavePropPage : public CPropertyPage
{
    Q_OBJECT
public:
    explicit CSavePropPage(AppSettings& settings);

    bool OnApply() override;

    int GetAutosaveSecondsCopy() const { return m_nAutosaveSeconds; }
    int GetBackupCountCopy() const { return m_nBackupCount; }

protected:
    void OnInitDialog() override;

private:
    AppSettings& m_settings;
    int m_nAutosaveSeconds;
    int m_nBackupCount;
};
