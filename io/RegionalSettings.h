#pragma once

#include "FormatSettings.h"

#include <QObject>

// The number and date formats the user chose. On Linux the locale's, fixed for the life of a
// process. On Windows the user's own regional settings, which may differ from the locale's
// defaults and change while the program runs: Qt keeps the decimal and thousands marks it read
// at start, so they are read from Windows again.
FormatSettings userFormatSettings();

// Tells when the user changes the regional settings. Windows announces it to every top-level
// window (WM_SETTINGCHANGE, "intl"), hidden ones too: this keeps a hidden window of its own to
// hear it, whatever Qt's windows pass on. Linux has no such announcement; this never signals
// there.
class RegionalSettingsWatch : public QObject {
    Q_OBJECT
public:
    explicit RegionalSettingsWatch(QObject *parent = nullptr);
    ~RegionalSettingsWatch() override;

signals:
    void changed();

private:
    void *m_listener = nullptr;
};
