/*
 * Reads the formats from the system locale; the watch has nothing to hear here.
 */
#include "RegionalSettings.h"

FormatSettings userFormatSettings()
{
    return FormatSettings::fromLocale(QLocale::system());
}

RegionalSettingsWatch::RegionalSettingsWatch(QObject *parent) : QObject(parent)
{
}

RegionalSettingsWatch::~RegionalSettingsWatch() = default;
