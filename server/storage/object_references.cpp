#include "storage/object_references.h"

#include "schema/table_schema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace server {

const QList<ObjectColumn>& objectColumns() {
    static const QList<ObjectColumn> columns = [] {
        const QList<ObjectColumn> all{
            {u"school_tenants"_s, u"logo_url"_s},       // school_logos, or the set-up logo in avatars
            {u"children"_s, u"profile_photo_path"_s},   // avatars
            {u"daily_events"_s, u"image_url"_s},        // daily_events_media
            {u"daily_events"_s, u"media_assets"_s},     // daily_events_media, each item's "url"
            {u"school_fees"_s, u"receipt_path"_s},      // school_documents/S/invoices
            {u"announcements"_s, u"attachment_url"_s},  // documents
            {u"school_documents"_s, u"url"_s},          // school_documents
            {u"document_submissions"_s, u"file_url"_s}, // document_submissions
        };
        // A column renamed or dropped would silently name nothing: that must stop the server instead.
        for (const ObjectColumn& c : all) {
            const TableDef* table = Schema::instance().table(c.table);
            if (!table || !table->hasColumn(c.column))
                throw std::logic_error(
                    (u"object column missing from the schema: "_s + c.table + u'.' + c.column).toStdString());
        }
        return all;
    }();
    return columns;
}

ObjectNames ObjectNames::read(Database& db) {
    ObjectNames names;
    for (const ObjectColumn& c : objectColumns()) {
        // Table and column come from the list above, checked against the schema: never outside input.
        QSqlQuery q(db.connection());
        q.setForwardOnly(true);
        if (!q.exec(u"SELECT \"%2\" FROM \"%1\" WHERE \"%2\" IS NOT NULL AND \"%2\" <> ''"_s.arg(c.table,
                                                                                                 c.column)))
            throw std::runtime_error((u"object names unreadable: "_s + q.lastError().text()).toStdString());
        while (q.next())
            names.add(q.value(0).toString());
    }
    return names;
}

void ObjectNames::add(const QString& value) {
    const QString trimmed = value.trimmed();
    if (trimmed.startsWith(u'[') || trimmed.startsWith(u'{')) {
        const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8());
        const QJsonArray items = document.isArray() ? document.array() : QJsonArray{document.object()};
        for (const QJsonValue& item : items) {
            if (item.isString()) addAddress(item.toString());
            const QJsonObject object = item.toObject();
            for (auto it = object.begin(); it != object.end(); ++it)
                if (it.value().isString()) addAddress(it.value().toString());
        }
    }
    addAddress(trimmed);
}

void ObjectNames::addAddress(QString address) {
    if (address.isEmpty()) return;
    // Both as written and decoded: a name is kept whichever way the row spelled it.
    QStringList forms{address};
    const qsizetype query = address.indexOf(u'?');
    if (query >= 0) forms.append(address.left(query));
    const QString decoded = QUrl::fromPercentEncoding(forms.constLast().toUtf8());
    if (decoded != forms.constLast()) forms.append(decoded);
    for (const QString& form : std::as_const(forms)) {
        // "<bucket>/<path>" has at most four segments (daily_events_media/activities/S/name): only the
        // address's last ones can be one.
        qsizetype start = form.size();
        for (int segments = 0; segments < kMaxKeySegments && start > 0; ++segments) {
            start = form.lastIndexOf(u'/', start - 1);
            m_tails.insert(qHash(QStringView(form).mid(start + 1)));
            if (start < 0) break;
        }
    }
}

bool ObjectNames::names(const QString& bucket, const QString& path) const {
    return m_tails.contains(qHash(QString(bucket + u'/' + path))) || m_tails.contains(qHash(path));
}

} // namespace server
