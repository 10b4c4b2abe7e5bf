#pragma once

// Rows and look-ups shared by the parents' workspace tests.

#include "diary_rows.h"
#include "models/child_profile.h"
#include "models/iso_date_time.h"
#include "screen_harness.h"
#include "screen_lookup.h"
#include "utils/run_detached.h"
#include "widgets/app_ui.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <optional>

namespace parenttest {

using namespace Qt::StringLiterals;
using testsupport::diaryRow;
using testsupport::shownButton;
using testsupport::texts;

// The Monday the parents' tests are set in.
inline const QDate monday(2025, 3, 10);

inline QJsonObject childRow(const QString& id, const QString& school, const QString& parent,
                            const QString& classId, const QString& first) {
    QJsonObject row{{u"id"_s, id},
                    {u"school_id"_s, school},
                    {u"parent_id"_s, parent},
                    {u"first_name"_s, first},
                    {u"last_name"_s, u"Bianchi"_s}};
    if (!classId.isEmpty()) row.insert(u"assigned_class_id"_s, classId);
    return row;
}

inline ChildProfile child(const QString& id, const QString& parent, const QString& first) {
    ChildProfile c;
    c.id = id;
    c.parentId = parent;
    c.childInfo.firstName = first;
    c.childInfo.lastName = u"Bianchi"_s;
    return c;
}

// Writes `values` into the school's tenant row, as the administration would.
inline void patchTenant(testsupport::TestServer& server, const QString& schoolId, const QJsonObject& values) {
    const auto reply = server.send("PATCH", u"/rest/v1/school_tenants?id=eq."_s + schoolId,
                                   server.headersFor(server.serviceKey()),
                                   QJsonDocument(values).toJson(QJsonDocument::Compact));
    if (reply.status >= 300) qFatal("tenant not written");
}

inline void clearTable(testsupport::TestServer& server, const QString& table, const QString& filter) {
    const auto reply =
        server.send("DELETE", u"/rest/v1/"_s + table + u'?' + filter, server.headersFor(server.serviceKey()));
    if (reply.status >= 300) qFatal("rows not cleared");
}

// Opens a sheet (made from the desk's context and `args`) over the desk's blank page and hands it back once
// shown.
template <typename Sheet, typename... Args> Sheet* openOver(testsupport::ScreenHarness& desk, Args... args) {
    desk.open({}, u"/home"_s, {u"/home"_s});
    QWidget* home = desk.page<QWidget>();
    runDetached(home, openSheet<Sheet>(home, desk.context(), args...));
    Sheet* sheet = nullptr;
    [&] { QTRY_VERIFY((sheet = desk.window()->findChild<Sheet*>())); }();
    return sheet;
}

} // namespace parenttest
