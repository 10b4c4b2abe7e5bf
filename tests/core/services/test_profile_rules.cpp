// The naming and landing rules read from a profile row or record alone, without a backend.

#include "models/app_user.h"
#include "services/data/account_landing.h"
#include "services/data/sender_name.h"
#include "test_registry.h"

#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

// Each check is data-driven: a _data slot fills named columns row by row, and QTest runs the
// matching slot once per row, which reads the columns with QFETCH.
class ProfileRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void displayName_data() {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QString>("name");
        // Every row carries the same first and last name, so only role and gender vary, and the
        // expected strings differ only in the suffix after the name.
        const auto row = [](const QJsonValue& role, const QJsonValue& gender) {
            QJsonObject r{{u"first_name"_s, u"Giulia"_s}, {u"last_name"_s, u"Verdi"_s}, {u"role"_s, role}};
            // An Undefined gender leaves the key out of the row, while Null stores an explicit
            // null, so the two educator rows check that a missing gender and a null gender both
            // give the feminine form.
            if (!gender.isUndefined()) r.insert(u"gender"_s, gender);
            return r;
        };
        QTest::newRow("educator, gender m") << row(u"EDUCATOR"_s, u"m"_s) << u"Giulia Verdi (Educatore)"_s;
        QTest::newRow("educator, gender Maschio")
            << row(u"EDUCATOR"_s, u"Maschio"_s) << u"Giulia Verdi (Educatore)"_s;
        QTest::newRow("educator, no gender")
            << row(u"EDUCATOR"_s, QJsonValue::Undefined) << u"Giulia Verdi (Educatrice)"_s;
        QTest::newRow("educator, null gender")
            << row(u"EDUCATOR"_s, QJsonValue::Null) << u"Giulia Verdi (Educatrice)"_s;
        QTest::newRow("educator, gender F") << row(u"EDUCATOR"_s, u"F"_s) << u"Giulia Verdi (Educatrice)"_s;
        QTest::newRow("administrator") << row(u"ADMIN"_s, u"M"_s) << u"Giulia Verdi (Scuola)"_s;
        QTest::newRow("parent") << row(u"PARENT"_s, u"M"_s) << u"Giulia Verdi"_s;
        QTest::newRow("delegate") << row(u"DELEGATE"_s, QJsonValue::Undefined) << u"Giulia Verdi"_s;
        // Role matching is case-sensitive: a lowercase educator gets no suffix at all, the same as
        // a parent.
        QTest::newRow("role in lower case") << row(u"educator"_s, u"M"_s) << u"Giulia Verdi"_s;
    }
    void displayName() {
        QFETCH(QJsonObject, row);
        QFETCH(QString, name);
        QCOMPARE(senderDisplayName(row), name);
    }

    // The server stores only the four roles, so a role without a workspace is checked on the record.
    void landingByProfile_data() {
        QTest::addColumn<UserRole>("role");
        QTest::addColumn<bool>("approved");
        QTest::addColumn<bool>("mustChange");
        // The expected step is held as an int, and the result is cast before comparing, so the
        // enum itself is never a column type.
        QTest::addColumn<int>("step");
        using S = AccountLanding::Step;
        QTest::newRow("unknown role") << UserRole::unknown << true << false << int(S::UnknownRole);
        QTest::newRow("unknown role, forced change")
            << UserRole::unknown << true << true << int(S::ChangePassword);
        // Together with the two rows above, this pins the order: approval is checked before the
        // forced password change, and the forced change before the role.
        QTest::newRow("not approved beats forced change")
            << UserRole::admin << false << true << int(S::NotApproved);
        QTest::newRow("administrator") << UserRole::admin << true << false << int(S::Administrator);
        QTest::newRow("delegate") << UserRole::delegate << true << false << int(S::RoleHome);
    }
    void landingByProfile() {
        QFETCH(UserRole, role);
        QFETCH(bool, approved);
        QFETCH(bool, mustChange);
        QFETCH(int, step);
        // Only role, approval and the forced change are set; every other field keeps AppUser's
        // defaults.
        AppUser user;
        user.role = role;
        user.isApproved = approved;
        user.requiresPasswordChange = mustChange;
        QCOMPARE(int(AccountLanding::stepFor(user)), step);
        // This does not depend on the row data: an unknown role maps to an empty transition, and
        // it is checked again on every row.
        QCOMPARE(AccountLanding::transitionFor(UserRole::unknown), QString());
    }
};

PIMBROOK_TEST_CLASS(ProfileRulesTest)
#include "test_profile_rules.moc"
