#pragma once

// The choice of a child's parent among the school's parents: a caption over a drop-down of the parents
// offered (object name "parentComboBox", named by the caption), none chosen at first unless the page's
// choice is among them, and an optional error line ("parentErrorLabel") for a save without a choice.
// Made by a body's build each time the parents are read; the page keeps the choice.
//
//   auto* picker = new ParentPicker({.label = u"Genitore Responsabile"_s, .missing = u"Seleziona…"_s},
//                                   approved, m_parentId);
//   connect(picker, &ParentPicker::chosen, this, [this](const QString& id) { m_parentId = id; });

#include "models/app_user.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;

struct ParentPickerLook {
    QString label;       // the caption above, and the drop-down's spoken name
    QString placeholder; // shown while none is chosen (none: the label)
    char32_t icon = 0;   // inside the box, drawn like the text fields (none: a plain drop-down)
    bool strongCaption = false;
    QString missing; // the error line's text (none: no error line)
    // A parent's entry (none: the full name).
    std::function<QString(const AppUser&)> text;
};

class ParentPicker : public QWidget {
    Q_OBJECT

public:
    ParentPicker(const ParentPickerLook& look, const QList<AppUser>& parents,
                 const std::optional<QString>& chosenId, QWidget* parent = nullptr);

    QComboBox* comboBox() const { return m_box; }
    // Null without `missing`.
    QLabel* errorLabel() const { return m_error; }
    // The parent shown as chosen; none when the page's choice is not offered.
    std::optional<QString> chosenId() const;
    void showMissing();

Q_SIGNALS:
    // A parent was picked (the error line goes).
    void chosen(const QString& parentId);

private:
    QComboBox* m_box = nullptr;
    QLabel* m_error = nullptr;
};
