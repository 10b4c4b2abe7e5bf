#pragma once

// The main action at the foot of a sheet: a large ProgressButton filled with `colour` (the theme's primary
// when none), pressed by Enter, running `action`.
//
//   m_save = mainActionButton(u"SALVA ATTIVITÀ"_s, u"saveActivityButton"_s, [this] { return save(); },
//   purple,
//                             this);

#include "widgets/progress_button.h"

#include <QColor>

ProgressButton* mainActionButton(const QString& text, const QString& objectName,
                                 ProgressButton::Action action, const QColor& colour = {},
                                 QWidget* parent = nullptr);
