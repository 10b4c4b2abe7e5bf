#pragma once

// What the administrator's screen tests share: the school row put back to a school never set up before
// each case, fresh preferences, the objects a storage bucket holds, and pictures to pick.

#include "models/school_tenant.h"
#include "refusing_front.h"
#include "screen_harness.h"
#include "services/platform/credential_store.h"
#include "services/platform/local_storage_service.h"

#include <QImage>
#include <QTemporaryDir>

namespace admintest {

using namespace Qt::StringLiterals;

class AdminScreenTest : public testsupport::ServerTest {
protected:
    QTemporaryDir m_files;

    QString schoolId() const { return m_school->schoolId; }

    // The shared school as a school that was never set up, plus `columns`.
    void resetSchool(const QJsonObject& columns = {}) {
        QJsonObject row{{u"id"_s, schoolId()},
                        {u"name"_s, u"Girasoli"_s},
                        {u"address"_s, u"Via Roma 1"_s},
                        {u"city"_s, u"Milano"_s},
                        {u"pec"_s, u"girasoli@pec.it"_s},
                        {u"fiscal_code"_s, QString()},
                        {u"vat_number"_s, QJsonValue::Null},
                        {u"billing_name"_s, QJsonValue::Null},
                        {u"billing_address"_s, QJsonValue::Null},
                        {u"logo_url"_s, QJsonValue::Null},
                        {u"weekly_schedule"_s, QJsonValue::Null},
                        {u"canteen_booking_deadline"_s, QJsonValue::Null},
                        {u"canteen_enabled"_s, true},
                        {u"is_setup_completed"_s, false}};
        for (auto it = columns.begin(); it != columns.end(); ++it)
            row.insert(it.key(), it.value());
        m_server->seed(u"school_tenants"_s, QJsonArray{row});
    }
    QJsonObject storedRow() {
        return m_server->rows(u"school_tenants"_s, u"id=eq."_s + schoolId()).first().toObject();
    }
    SchoolTenant storedSchool() { return SchoolTenant::fromJson(storedRow()); }

    // A desk signed in as the administrator whose requests pass `front`.
    std::unique_ptr<testsupport::ScreenHarness> adminThrough(testsupport::RefusingFront& front) {
        return std::make_unique<testsupport::ScreenHarness>(front.client(m_school->admin));
    }

    void resetPreferences() {
        const QString path = m_files.filePath(u"preferences.ini"_s);
        QFile::remove(path);
        testsupport::await(LocalStorageService::init(path, std::make_shared<MemoryCredentialStore>()));
    }

    QStringList objectsIn(const QString& bucket) const { return m_server->storedObjects(bucket); }
    QString picture(const QString& name, const QColor& colour) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = m_files.filePath(name);
        if (!image.save(path)) qFatal("cannot write the test picture");
        return path;
    }
};

} // namespace admintest
