#pragma once

// The pieces the registration steps are made of: text fields with the wizard's required/optional rule,
// the M/F choice and the relation choice.

#include <QString>
#include <QWidget>
#include <optional>

class ChipGroup;
class QComboBox;
class TextField;

namespace registration {

inline const QString requiredMessage = QStringLiteral("Campo obbligatorio");
inline const QString shortPasswordMessage = QStringLiteral("La password deve avere almeno 6 caratteri.");

// A required field shows " *" after its label and refuses a blank value; an optional one accepts
// anything. A password field hides its text and also refuses fewer than six characters.
// `editName` names the line edit (tests and accessibility tools find it by it).
TextField* buildTextField(const QString& label, char32_t icon, const QString& editName, QWidget* parent,
                          bool isPassword = false, bool isRequired = true);

} // namespace registration

// "M" or "F" as choice chips under a label; nothing is chosen at start.
class GenderChoice : public QWidget {
    Q_OBJECT

public:
    GenderChoice(const QString& label, const QString& name, QWidget* parent = nullptr);

    std::optional<QString> value() const;
    // An empty text chooses nothing.
    void setValue(const QString& gender);
    ChipGroup* chips() const { return m_chips; }

private:
    ChipGroup* m_chips;
};

// "Madre", "Padre" or "Altro" under the label "Parentela *".
class RelationChoice : public QWidget {
    Q_OBJECT

public:
    RelationChoice(const QString& initial, const QString& name, QWidget* parent = nullptr);

    QString value() const;
    // A text that is not one of the three leaves the choice as it is.
    void setValue(const QString& relation);
    QComboBox* combo() const { return m_combo; }

private:
    QComboBox* m_combo;
};

namespace registration {

// A white card headed by `title` (and `subtitle` when given) holding `content`.
QWidget* sectionCard(const QString& title, const QString& subtitle, QWidget* content, QWidget* parent);

// A page of the wizard: `content` in a scroll area.
QWidget* scrollingPage(QWidget* content, const QString& name, QWidget* parent);

} // namespace registration
