#pragma once

// Who is signed in, at the top of the settings page: a round avatar with the first name's initial, the
// full name, the e-mail and a small badge with the role, on a dark gradient.

#include "models/app_user.h"
#include "models/user_role.h"

#include <QWidget>

class IdentityCard : public QWidget {
    Q_OBJECT

public:
    explicit IdentityCard(const AppUser& user, QWidget* parent = nullptr);

    // The badge text of a role, e.g. "🏫 Amministratore".
    static QString roleName(UserRole role);
    // The first character of the first name in capitals, "?" when the first name is empty.
    static QString avatarLetter(const QString& firstName);

protected:
    void paintEvent(QPaintEvent* event) override;
};
