#pragma once

#include <QString>
#include <QStringView>

// A caption or a report line shows at most this much of a reading; the lists keep all of it.
// A scale left on the wrong baud rate can make one reading of megabytes, which a label or a
// title bar cannot show and would take seconds to lay out.
constexpr qsizetype kShownCharacters = 1000;

// The text cut to kShownCharacters, an ellipsis marking the cut.
QString captionOf(const QString &text);

// A control byte's name: "CR", "STX", "NUL", "DEL"; empty for a byte that stands for itself.
QString controlName(unsigned char byte);

// Text with its control characters named: "<CR><LF>", "<STX>", "<1B>".
QString withControlNames(QStringView text);

// At most `shown` characters of a reading, control characters named, with its full length
// said when it is cut.
QString shownPart(const QString &text, qsizetype shown = 60);
