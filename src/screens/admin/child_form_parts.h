#pragma once

// The parts the enrolment dialog ("Nuova Iscrizione") and the child edit dialog ("Modifica Bambino")
// lay out alike: bold section headings, small notes, the birth date row and the "Assegna alla Classe
// (Opzionale)" chips over the classes.

#include "models/school_class.h"
#include "widgets/screen_context.h"

#include <QList>
#include <QRgb>
#include <QString>
#include <functional>

class AsyncBody;
class ChipGroup;
class QLabel;
class QVBoxLayout;
class QWidget;
struct FieldLook;

namespace childForm {

QLabel* heading(const QString& text, QWidget* parent);
QLabel* note(const QString& text, QRgb colour, const QString& name);

// The form table's "Data di Nascita  dd/MM/yyyy  CAMBIA" row, picking from 2015 to today.
FieldLook birthDateLook();

// The heading and a body over the school's classes; `build` makes the chips (see classChips).
AsyncBody* addClassChoice(QVBoxLayout* column, QWidget* body, const ScreenContext& context,
                          std::function<QWidget*(const QList<SchoolClass>&)> build);
// One choice chip a class, none chosen; none may be chosen again.
ChipGroup* classChips(const QList<SchoolClass>& classes);

} // namespace childForm
