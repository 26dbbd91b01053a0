#pragma once

#include <QString>
#include <QStringView>

// Text with its control characters named: "<CR><LF>", "<STX>", "<1B>".
QString withControlNames(QStringView text);

// At most `shown` characters of a reading, control characters named, with its full length
// said when it is cut.
QString shownPart(const QString &text, qsizetype shown = 60);
