#pragma once

// "Azioni Rapide" of the class-wide diary: four cards (meal, nap, bathroom, locker note) for the children
// ticked; a card closes the sheet with its action, which the page then opens.

#include "widgets/app_ui.h"

#include <QMetaType>
#include <QWidget>

enum class ClassAction { meal, sleep, bathroom, locker };
Q_DECLARE_METATYPE(ClassAction)

class ClassActionSheet : public QWidget {
    Q_OBJECT

public:
    using Result = ClassAction;

    ClassActionSheet(int selectedCount, QWidget* parent = nullptr);
};
