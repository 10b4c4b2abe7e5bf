#pragma once

// Rows and look-ups shared by the educator workspace's screen tests.

#include "models/iso_date_time.h"
#include "screen_harness.h"
#include "screen_lookup.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QWidget>

namespace educatortest {

using namespace Qt::StringLiterals;
using testsupport::named;
using testsupport::shownButton;
using testsupport::texts;

inline QJsonObject childRow(const QString& id, const QString& school, const QString& parent,
                            const QString& classId, const QString& first, const QString& last,
                            const QString& gender = u"F"_s, const QDate& born = QDate(2021, 3, 5)) {
    QJsonObject row{{u"id"_s, id},
                    {u"school_id"_s, school},
                    {u"parent_id"_s, parent},
                    {u"first_name"_s, first},
                    {u"last_name"_s, last},
                    {u"gender"_s, gender},
                    {u"date_of_birth"_s, born.toString(Qt::ISODate)}};
    if (!classId.isEmpty()) row.insert(u"assigned_class_id"_s, classId);
    return row;
}

inline QJsonObject presenceRow(const QString& id, const QString& school, const QString& child,
                               const QDateTime& at, const QString& title, const QString& author) {
    return {{u"id"_s, id},
            {u"school_id"_s, school},
            {u"child_id"_s, child},
            {u"date"_s, models::toIsoLocalText(at)},
            {u"type"_s, u"presence"_s},
            {u"title"_s, title},
            {u"description"_s, QString()},
            {u"author_id"_s, author}};
}

inline QJsonObject bookingRow(const QString& id, const QString& school, const QString& child,
                              const QDate& day) {
    return {{u"id"_s, id},
            {u"school_id"_s, school},
            {u"child_id"_s, child},
            {u"date"_s, day.toString(Qt::ISODate)},
            {u"booked_at"_s, models::toIsoLocalText(QDateTime(day.addDays(-1), QTime(9, 0)))}};
}

} // namespace educatortest
