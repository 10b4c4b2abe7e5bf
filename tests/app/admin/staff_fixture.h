#pragma once

// What the staff and approvals tests share: a school of their own per case (so that lists start known),
// with an administrator and the classes "Farfalle" and "Api", and the account mail domain in use.

#include "admin_fixture.h"
#include "services/providers/app_environment.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

namespace admintest {

struct StaffSchool {
    QString id;
    testsupport::SeededUser admin;
    QString farfalle, api;
};

class StaffScreenTest : public AdminScreenTest {
protected:
    static inline const QString domain = u"girasoli.test"_s;
    int m_schools = 0;

    StaffSchool newSchool() {
        const QString tag = u"staff%1"_s.arg(++m_schools);
        StaffSchool school;
        school.id = m_server->createSchool(u"Scuola "_s + tag, u"school_"_s + tag);
        school.admin = m_server->createUser(school.id, u"ADMIN"_s, u"admin@"_s + tag + u".it"_s);
        school.farfalle = tag + u"_farfalle"_s;
        school.api = tag + u"_api"_s;
        m_server->seed(u"school_classes"_s, QJsonArray{QJsonObject{{u"id"_s, school.farfalle},
                                                                   {u"school_id"_s, school.id},
                                                                   {u"name"_s, u"Farfalle"_s},
                                                                   {u"color"_s, -26624}},
                                                       QJsonObject{{u"id"_s, school.api},
                                                                   {u"school_id"_s, school.id},
                                                                   {u"name"_s, u"Api"_s},
                                                                   {u"color"_s, -16121}}});
        return school;
    }

    // A further class of `school` named `name`; its id.
    QString addClass(const StaffSchool& school, const QString& name) {
        const QString id = school.id + u'_' + name.toLower();
        m_server->seed(
            u"school_classes"_s,
            QJsonArray{QJsonObject{
                {u"id"_s, id}, {u"school_id"_s, school.id}, {u"name"_s, name}, {u"color"_s, -4560696}}});
        return id;
    }
    // An educator of `school` with the given names, linked to `classIds` in that order.
    testsupport::SeededUser newEducator(const StaffSchool& school, const QString& email, const QString& first,
                                        const QString& last, const QStringList& classIds = {}) {
        auto educator = m_server->createUser(school.id, u"EDUCATOR"_s, email, u"password123"_s, true,
                                             {{u"first_name"_s, first}, {u"last_name"_s, last}});
        QJsonArray links;
        for (const QString& classId : classIds)
            links.append(QJsonObject{{u"educator_id"_s, educator.id}, {u"class_id"_s, classId}});
        if (!links.isEmpty()) m_server->seed(u"educator_classes"_s, links);
        return educator;
    }

    void useDomain(testsupport::ScreenHarness& desk) {
        desk.container().setState(appEnvironmentProvider,
                                  QHash<QString, QString>{{u"ACCOUNT_EMAIL_DOMAIN"_s, domain}});
    }

    QJsonObject profileRow(const QString& id) {
        const QJsonArray rows = m_server->rows(u"profiles"_s, u"id=eq."_s + id);
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }
    // The class ids linked to the educator, in the table's order.
    QStringList linksOf(const QString& educatorId) {
        QStringList ids;
        for (const QJsonValue& row : m_server->rows(u"educator_classes"_s, u"educator_id=eq."_s + educatorId))
            ids.append(row.toObject().value(u"class_id"_s).toString());
        return ids;
    }
    int accountAdminCalls() const {
        return int(std::count_if(m_log.cbegin(), m_log.cend(), [](const QString& line) {
            return line.contains(u"/functions/v1/account-admin"_s);
        }));
    }
};

} // namespace admintest
