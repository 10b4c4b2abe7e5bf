#pragma once

#include <QString>

// Text as a search compares it: case folded, accents and other combining marks dropped ("Nicolò" and
// "NICOLO" fold alike).
QString searchFold(const QString& text);
