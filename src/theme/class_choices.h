#pragma once

// The colours and icons a class can take, offered by the class sheet for a new class and for an edit:
// twelve Material 500 shades and thirty-four glyphs (eleven of the icon font, then twenty-three emoji).

#include "models/icon_descriptor.h"

#include <QColor>
#include <QList>

const QList<QColor>& classColorChoices();
const QList<IconDescriptor>& classIconChoices();
