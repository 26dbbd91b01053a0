#pragma once

#include <QFont>

// The layout was drawn for Tahoma's metrics. Where the system has no Tahoma, Wine's
// metric-compatible one stands in, loaded without its capital İ: Wine draws that glyph off
// centre, leaving a gap after it. FreeSans then gives what Tahoma lacks (that İ, the control
// pictures the lists show for control characters), and Tahoma everything else.
void loadWindowFonts();

QFont windowFont(int pixelSize, bool bold = false);
