// Classes and the school row.

#include "services/data/guarded_write.h"
#include "services/data/insert_once.h"
#include "services/data/row_reading.h"
#include "services/data/supabase_data_service.h"
#include "supabase/supabase_client.h"

using namespace Qt::StringLiterals;

// Braced lists are built before a co_await, never inside one (GCC 12 miscompiles them there).
// Each operation copies what it needs before its first await, so the service object may go away while
// the call runs.

QCoro::Task<QList<SchoolClass>> SupabaseDataService::getClasses(QString schoolId) const {
    supabase::SupabaseClient& client = *m_client;
    const QJsonValue rows =
        co_await client.from(u"school_classes"_s).select().eq(u"school_id"_s, schoolId).execute();
    co_return services::readRows(rows, &SchoolClass::fromJson);
}

QCoro::Task<QJsonObject> SupabaseDataService::rowById(supabase::SupabaseClient& client, QString table,
                                                      QString id) {
    const QJsonValue row = co_await client.from(table).select().eq(u"id"_s, id).single().execute();
    co_return row.toObject();
}

QCoro::Task<SchoolTenant> SupabaseDataService::getSchoolTenant(QString schoolId) const {
    const QJsonObject row = co_await rowById(*m_client, u"school_tenants"_s, schoolId);
    co_return SchoolTenant::fromJson(row);
}

QCoro::Task<> SupabaseDataService::addClass(SchoolClass schoolClass, QString schoolId) const {
    supabase::SupabaseClient& client = *m_client;
    const QJsonObject row = schoolClass.toInsertJson(schoolId);
    co_await insertOnce(client.from(u"school_classes"_s), row);
}

QCoro::Task<> SupabaseDataService::updateClass(SchoolClass schoolClass, OpenedColumns opened) const {
    supabase::SupabaseClient& client = *m_client;
    co_await writeChangedColumns(client.from(u"school_classes"_s), u"id"_s, schoolClass.id, opened,
                                 schoolClass.toUpdateJson());
}

QCoro::Task<> SupabaseDataService::deleteClass(QString classId) const {
    supabase::SupabaseClient& client = *m_client;
    // Children first: a failure between the steps must not leave children pointing at a gone class.
    const QJsonObject noClass{{u"assigned_class_id"_s, QJsonValue::Null}};
    co_await guardedWrite(client.from(u"children"_s).update(noClass).eq(u"assigned_class_id"_s, classId),
                          NoRow::Fine);
    co_await guardedWrite(client.from(u"school_classes"_s).remove().eq(u"id"_s, classId), NoRow::Fine);
}

QCoro::Task<> SupabaseDataService::updateSchoolTenant(QString schoolId, QJsonObject values,
                                                      OpenedColumns opened) const {
    supabase::SupabaseClient& client = *m_client;
    co_await writeChangedColumns(client.from(u"school_tenants"_s), u"id"_s, schoolId, opened, values);
}
