#pragma once

// The family on the child's page: "Famiglia" with the parent (or a note that the parent has no account)
// and the second parent, then "Delegati al ritiro" with one card per delegate. Every person with a phone
// button; a tap calls through the system's phone handler.

#include "models/app_user.h"
#include "models/child_profile.h"
#include "widgets/searchable_list_fwd.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class PremiumCard;
class QLabel;
class QVBoxLayout;

namespace family {

// The woman for a first name that ends in "a" (trimmed, any case), else the man.
char32_t parentIcon(const QString& firstName);

// By the first keyword the relation holds (any case): "nonn" elderly, "zi" face, "amic" group,
// "mamma"/"madre" woman, "papà"/"padre"/"papa" man; otherwise as parentIcon of the first name.
char32_t relativeIcon(const std::optional<QString>& relation, const QString& firstName);

// The school's delegates among the child's guardians, in the list's order.
QList<AppUser> delegatesOf(const ChildProfile& child, const QList<AppUser>& people);

// Calls the number with the system, or says why not ("Nessun numero di telefono registrato",
// "Impossibile avviare la chiamata") in the window of `page`.
void call(QWidget* page, const std::optional<QString>& number);

} // namespace family

class ChildFamilySection : public QWidget {
    Q_OBJECT

public:
    explicit ChildFamilySection(QWidget* parent = nullptr);

    // The school's parents and delegates as the page has them. Until they have loaded once the parent's
    // row waits; when the first load failed (`error`: ErrorHandler's sentence) the row says so, since a
    // parent cannot be called "not registered" from a list that never arrived; once loaded, a parent
    // missing from them is said to have no account.
    struct People {
        QList<AppUser> people;
        bool loaded = false;
        QString error;
    };

    void setFamily(const ChildProfile& child, const People& people);

private:
    void buildContent();
    QWidget* buildFamilyCard(const ChildProfile& child, const std::optional<AppUser>& parent,
                             const People& people);
    QWidget* buildDelegateCard(const AppUser& delegate);
    QWidget* personRow(char32_t icon, QRgb tint, const QString& name, const QString& subtitle,
                       const std::optional<QString>& phone, const QString& objectName);

    QVBoxLayout* m_column = nullptr;
    // Made with the first family.
    PremiumCard* m_familyCard = nullptr;
    QWidget* m_familyContent = nullptr; // in the card, made again with each family
    QLabel* m_delegatesHeading = nullptr;
    SearchableList<AppUser>* m_delegates = nullptr;
};
