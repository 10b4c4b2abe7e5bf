/*
 * Serves the read, insert, upsert, update and delete requests on one table, judging each row
 * through an AccessPolicy and carrying the work out on a RowStore. read either writes JSON
 * straight from stored rows, when the SQL read scope alone decides visibility, or loads the
 * matches, filters them row by row with canRead and shapes them. In the direct case the body can
 * be streamed to m_sink in pieces. Writes validate payloads through RowValidator and check rows
 * with the access rules before the store changes. They return rows through respondRows when a
 * representation is preferred.
 */
#include "rest/table_handler.h"

#include "access/table_rules.h"
#include "rest/api_error.h"
#include "rest/read_where.h"
#include "rest/select_plan.h"
#include "rest/sql_builder.h"
#include "schema/row_validator.h"
#include "schema/value_codec.h"

#include <QJsonDocument>
#include <QJsonParseError>

using namespace Qt::StringLiterals;

namespace server {

namespace {

const QByteArray kObjectType = QByteArrayLiteral("application/vnd.pgrst.object+json; charset=utf-8");

// Carries the row count in the details, for any count other than one when a single object was
// asked.
ApiError notSingle(qsizetype rows) {
    return ApiError(ApiErrorKind::NotSingleObject, u"JSON object requested, multiple (or no) rows returned"_s,
                    u"The result contains %1 rows"_s.arg(rows));
}

} // namespace

TableHandler::TableHandler(RowStore& store, AccessPolicy& access, AccountDirectory& accounts,
                           const TableDef& table, ParsedQuery query, Preferences prefer, int maxRows)
    : m_store(store)
    , m_access(access)
    , m_accounts(&accounts)
    , m_table(table)
    , m_query(std::move(query))
    , m_prefer(prefer)
    , m_maxRows(maxRows) {}

// ---- read ----

QString TableHandler::contentRange(qint64 offset, qint64 count, qint64 total) const {
    const QString totalText = m_prefer.countExact ? QString::number(total) : u"*"_s;
    return count == 0 ? u"*/"_s + totalText
                      : u"%1-%2/%3"_s.arg(offset).arg(offset + count - 1).arg(totalText);
}

ApiResponse TableHandler::read() {
    const SelectPlan plan = SelectPlan::plan(m_table, m_query.select);
    // A caller with hidden columns reads, filters, orders and counts the table with them masked. ReadWhere's
    // term-by-term reads go to the stored table by rowid, so such a read takes the plain WHERE.
    const SqlFragment source = m_access.readSource(m_table);
    const SqlFragment where = source.isEmpty() ? ReadWhere::of(m_table, m_query.filters)
                                               : SqlBuilder::where(m_table, m_query.filters);
    const QString order = SqlBuilder::orderBy(m_table, m_query.order);
    // Comes after the plan, filters and order are built, so a bad select, filter or order still
    // fails for an anonymous caller.
    if (m_access.standing() == AccessPolicy::Standing::Anon && m_table.name == u"profiles"_s)
        return anonymousEmailCheck();

    const qint64 offset = m_query.offset.value_or(0);
    qint64 limit = m_query.limit.value_or(-1);
    // A positive m_maxRows caps the page. With 1000, a missing limit becomes 1000 and a limit of
    // 50 stays 50.
    if (m_maxRows > 0 && (limit < 0 || limit > m_maxRows)) limit = m_maxRows;

    const auto scope = m_access.readScope(m_table, m_query.filters);
    ApiResponse response;
    response.status = 200;
    if (scope && m_access.readScopeIsExact(m_table)) {
        // The SQL scope alone decides visibility: write the answer straight from the stored rows.
        const SqlFragment condition = SqlFragment::conjunction({where, *scope});
        qsizetype rows = 0;
        // A single object needs the whole body to check the count and strip the brackets, so only
        // array answers stream.
        if (m_sink && !m_prefer.singleObject) {
            bool started = false;
            // The first piece sends the head before any text. A body that never reaches
            // kStreamFromBytes never calls spill, and it falls through to the ordinary response
            // below.
            const auto spill = [&](QByteArray piece) {
                if (!started) {
                    m_sink->begin();
                    // The head goes before the rows are all read: the range is counted in the same snapshot.
                    const qint64 counted = m_store.countRange(m_table, condition, limit, offset, source);
                    const qint64 all = m_prefer.countExact ? m_store.count(m_table, condition, source) : 0;
                    ApiResponse head;
                    head.headers.append({QByteArrayLiteral("content-type"),
                                         QByteArrayLiteral("application/json; charset=utf-8")});
                    head.headers.append(
                        {QByteArrayLiteral("content-range"), contentRange(offset, counted, all).toLatin1()});
                    m_sink->start(std::move(head));
                    started = true;
                }
                // A failed write throws AnswerAbandoned to stop reading rows no one will receive.
                if (!m_sink->write(std::move(piece))) throw AnswerAbandoned();
            };
            QByteArray rest =
                plan.readsDirectly()
                    ? plan.writeArrayDirectly(m_table, m_store, {condition, source}, order, limit, offset,
                                              &rows, spill, kStreamFromBytes)
                    : writeEmbeddingInBatches(plan, {condition, source}, order, limit, offset, &rows, spill);
            if (started) {
                // Once streaming began, the closing text goes the same way and the empty response
                // tells the caller the sink already holds the answer.
                spill(std::move(rest));
                return {};
            }
            response.body = std::move(rest);
        } else if (plan.readsDirectly()) {
            response.body =
                plan.writeArrayDirectly(m_table, m_store, {condition, source}, order, limit, offset, &rows);
        } else {
            const QList<QVariantList> stored =
                m_store.selectStored(m_table, condition, order, limit, offset, source);
            rows = stored.size();
            response.body = plan.writeArray(m_table, stored, m_store, m_access);
        }
        const qint64 total = m_prefer.countExact ? m_store.count(m_table, condition, source) : 0;
        if (m_prefer.singleObject && rows != 1) throw notSingle(rows);
        // Strips the outer brackets, turning [{...}] into {...}, which holds only because exactly
        // one row was checked above.
        if (m_prefer.singleObject) response.body = response.body.mid(1, response.body.size() - 2);
        response.headers.append(
            {QByteArrayLiteral("content-type"),
             m_prefer.singleObject ? kObjectType : QByteArrayLiteral("application/json; charset=utf-8")});
        response.headers.append(
            {QByteArrayLiteral("content-range"), contentRange(offset, rows, total).toLatin1()});
        return response;
    }

    // Without a read scope nothing is visible: no rows, a total of 0, and an empty array, or
    // notSingle(0) for a single object.
    QList<QJsonObject> rows;
    qint64 total = 0;
    if (scope) {
        QList<QJsonObject> visible;
        for (const auto& row :
             m_store.select(m_table, SqlFragment::conjunction({where, *scope}), order, -1, 0, source))
            if (m_access.canRead(m_table.name, row)) visible.append(m_access.readableRow(m_table.name, row));
        total = visible.size();
        // Offset and limit are applied in memory after canRead, so the total counts visible rows
        // only. With 30 visible, offset 10 and limit 5 give rows 10 to 14 and total 30.
        rows = visible.mid(offset, limit < 0 ? -1 : limit);
    }
    if (m_prefer.singleObject && rows.size() != 1) throw notSingle(rows.size());
    const QJsonArray shaped = plan.shape(rows, m_store, m_access);
    response = m_prefer.singleObject ? ApiResponse::json(200, shaped.first(), kObjectType)
                                     : ApiResponse::json(200, shaped);
    response.headers.append(
        {QByteArrayLiteral("content-range"), contentRange(offset, rows.size(), total).toLatin1()});
    return response;
}

// Rows with embedded ones, shaped a batch at a time (each batch's embedded rows looked up together),
// the text handed to `spill` as it grows past a piece.
QByteArray TableHandler::writeEmbeddingInBatches(const SelectPlan& plan, const ReadFrom& read,
                                                 const QString& order, qint64 limit, qint64 offset,
                                                 qsizetype* rows, const SelectPlan::Spill& spill) {
    // Each batch of up to 2000 stored rows goes through writeArray, so embedded targets are
    // fetched once per batch. Each batch's brackets are stripped and the batches are joined with
    // commas.
    constexpr qsizetype kBatchRows = 2000;
    QByteArray text("[");
    QList<QVariantList> batch;
    bool anyWritten = false;
    // Rows are read in full table column order, the layout writeArray expects.
    const int columns = int(m_table.columns.size());
    const auto flush = [&] {
        if (batch.isEmpty()) return;
        const QByteArray shaped = plan.writeArray(m_table, batch, m_store, m_access);
        batch.clear();
        if (anyWritten) text.append(',');
        anyWritten = true;
        // Drops the batch's own [ and ]. `text` may be empty after a spill, and then the comma
        // opens the new piece.
        text.append(QByteArrayView(shaped).sliced(1, shaped.size() - 2));
        if (text.size() >= kStreamFromBytes) spill(std::exchange(text, QByteArray()));
    };
    *rows = m_store.readStored(
        m_table, read.where, order, limit, offset,
        [&](sqlite3_stmt* statement) {
            QVariantList row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row.append(storedValue(statement, i));
            batch.append(std::move(row));
            if (batch.size() == kBatchRows) flush();
        },
        read.from);
    // Writes the final partial batch, if any.
    flush();
    text.append(']');
    return text;
}

// Anonymous callers may only ask whether an e-mail has a profile, in exactly one shape.
ApiResponse TableHandler::anonymousEmailCheck() {
    // Accepts exactly two parameters, select=id and email=eq.<address>; the address is trimmed and
    // lowercased. Any other shape, or an empty address, gives an empty array rather than an error.
    QString email;
    bool shapeOk = m_query.params.size() == 2;
    for (const auto& [key, value] : m_query.params) {
        if (key == u"select"_s && value == u"id"_s) continue;
        if (key == u"email"_s && value.startsWith(u"eq."_s)) {
            email = value.mid(3).trimmed().toLower();
            continue;
        }
        shapeOk = false;
    }
    QJsonArray out;
    if (shapeOk && !email.isEmpty()) {
        // The query text is fixed and the address is bound.
        const auto found = m_store.query(u"SELECT id FROM profiles WHERE email = ? LIMIT 1"_s, {email});
        if (!found.isEmpty()) out.append(QJsonObject{{u"id"_s, found.first().first().toString()}});
    }
    if (m_prefer.singleObject && out.size() != 1) throw notSingle(out.size());
    ApiResponse response = m_prefer.singleObject ? ApiResponse::json(200, out.first(), kObjectType)
                                                 : ApiResponse::json(200, out);
    response.headers.append({QByteArrayLiteral("content-range"),
                             out.isEmpty() ? QByteArrayLiteral("*/*") : QByteArrayLiteral("0-0/*")});
    return response;
}

// With filterReadable, rows the caller cannot read are dropped. Every kept row is masked by
// readableRow and then shaped by the request's select.
ApiResponse TableHandler::respondRows(int status, const QList<QJsonObject>& rows, bool filterReadable) {
    QList<QJsonObject> visible;
    for (const auto& row : rows)
        if (!filterReadable || m_access.canRead(m_table.name, row))
            visible.append(m_access.readableRow(m_table.name, row));
    const SelectPlan plan = SelectPlan::plan(m_table, m_query.select);
    const QJsonArray shaped = plan.shape(visible, m_store, m_access);
    if (m_prefer.singleObject) {
        if (shaped.size() != 1) throw notSingle(shaped.size());
        return ApiResponse::json(status, shaped.first(), kObjectType);
    }
    return ApiResponse::json(status, shaped);
}

// ---- writes ----

QList<QJsonObject> TableHandler::parsePayloads(const QByteArray& body) {
    // A single object is one payload. An array must hold only objects whose key lists all equal
    // the first one's, and an empty array gives no payloads.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || doc.isNull())
        throw ApiError(ApiErrorKind::InvalidBody, u"Empty or invalid json"_s, error.errorString());
    if (doc.isObject()) return {doc.object()};
    if (!doc.isArray()) throw ApiError(ApiErrorKind::InvalidBody, u"Empty or invalid json"_s);
    QList<QJsonObject> payloads;
    QStringList keys;
    for (const auto& item : doc.array()) {
        if (!item.isObject()) throw ApiError(ApiErrorKind::InvalidBody, u"Empty or invalid json"_s);
        const QJsonObject object = item.toObject();
        if (payloads.isEmpty())
            keys = object.keys();
        else if (object.keys() != keys)
            throw ApiError(ApiErrorKind::InvalidBody, u"All object keys must match"_s);
        payloads.append(object);
    }
    return payloads;
}

// Every payload is prepared and every row passes the access checks before any row is stored. The
// duplicate preferences route the whole request through upsert.
ApiResponse TableHandler::insert(const QByteArray& body) {
    const QList<QJsonObject> payloads = parsePayloads(body);
    SelectPlan::plan(m_table, m_query.select); // a bad select fails before anything is written
    if (m_prefer.mergeDuplicates || m_prefer.ignoreDuplicates) return upsert(payloads);
    QList<QJsonObject> rows;
    for (const auto& p : payloads)
        rows.append(RowValidator::prepareInsert(m_table, p));
    for (const auto& row : rows) {
        if (!m_access.canInsert(m_table.name, row)) throw ApiError::rowSecurity(m_table.name);
        m_access.guardWrite(m_table.name, row);
    }
    for (const auto& row : rows)
        m_store.insert(m_table, row);
    if (!m_prefer.returnRepresentation) return ApiResponse::empty(201);
    return respondRows(201, rows, true);
}

ApiResponse TableHandler::upsert(const QList<QJsonObject>& payloads) {
    // The target must equal the primary key or one unique column list exactly, order included.
    // Otherwise unknown columns are reported before the missing-constraint error.
    const QStringList target = m_query.onConflict.isEmpty() ? m_table.primaryKey : m_query.onConflict;
    bool isConstraint = target == m_table.primaryKey;
    for (const auto& u : m_table.uniques)
        isConstraint = isConstraint || u == target;
    if (!isConstraint) {
        for (const auto& c : target)
            if (!m_table.hasColumn(c)) throw ApiError::unknownColumn(m_table.name, c);
        throw ApiError(ApiErrorKind::NoConflictTarget,
                       u"there is no unique or exclusion constraint matching the ON CONFLICT columns"_s);
    }

    bool inserted = false;
    QList<QJsonObject> written;
    for (const auto& payload : payloads) {
        const QJsonObject row = RowValidator::prepareInsert(m_table, payload);
        QList<SqlFragment> parts;
        for (const auto& c : target)
            parts.append(
                {quoteIdentifier(c) + u" = ?"_s, {ValueCodec::toStorage(*m_table.column(c), row.value(c))}});
        // Finds the existing row by the target columns' values converted to storage form.
        const auto existing = m_store.select(m_table, SqlFragment::conjunction(parts));
        if (existing.isEmpty()) {
            if (!m_access.canInsert(m_table.name, row)) throw ApiError::rowSecurity(m_table.name);
            m_access.guardWrite(m_table.name, row);
            m_store.insert(m_table, row);
            inserted = true;
            written.append(row);
            continue;
        }
        // With ignore and no merge, an existing row is left as it is and not returned.
        if (m_prefer.ignoreDuplicates && !m_prefer.mergeDuplicates) continue;
        const QJsonObject& old = existing.first();
        QJsonObject merged = old;
        for (auto it = payload.begin(); it != payload.end(); ++it) {
            // Columns the server sets on insert keep the stored row's values on the update path.
            if (m_table.column(it.key())->serverSetOnInsert) continue;
            merged.insert(it.key(), row.value(it.key()));
        }
        RowValidator::checkRow(m_table, merged);
        // The update path writes every sent column, the primary key too (a repeated booking takes the
        // new id over). The access rules judge the other columns: a sent key is the upsert's own doing,
        // not a change of the row's key by an update. A key that names another row is a 23505 below.
        QJsonObject judged = merged;
        for (const auto& key : m_table.primaryKey)
            judged.insert(key, old.value(key));
        if (m_access.checkUpdate(m_table.name, old, judged) != AccessPolicy::UpdateVerdict::Allowed)
            throw ApiError::rowSecurity(m_table.name);
        m_access.guardWrite(m_table.name, old);
        m_access.guardWrite(m_table.name, merged);
        m_store.update(m_table, old, merged);
        written.append(merged);
    }
    // 201 when at least one payload was inserted, otherwise 200.
    const int status = inserted ? 201 : 200;
    if (!m_prefer.returnRepresentation) return ApiResponse::empty(status);
    return respondRows(status, written, true);
}

// The rows a write's filters match, judged on what the caller reads (hidden columns masked) and
// returned as stored.
QList<QJsonObject> TableHandler::matchingRows() {
    const SqlFragment where = SqlBuilder::where(m_table, m_query.filters);
    const auto scope = m_access.readScope(m_table);
    if (!scope) return {};
    const SqlFragment condition = SqlFragment::conjunction({where, *scope});
    const QString order = SqlBuilder::orderBy(m_table, m_query.order);
    const SqlFragment source = m_access.readSource(m_table);
    if (source.isEmpty()) return m_store.select(m_table, condition, order);
    QList<QJsonObject> stored;
    for (const auto& seen : m_store.select(m_table, condition, order, -1, 0, source))
        stored += m_store.select(m_table, primaryKeyCondition(m_table, seen));
    return stored;
}

ApiResponse TableHandler::update(const QByteArray& body) {
    // A filterless update is refused before the body is even parsed.
    if (m_query.filters.isEmpty())
        throw ApiError(ApiErrorKind::MissingWhere, u"UPDATE requires a WHERE clause"_s);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw ApiError(ApiErrorKind::InvalidBody, u"Empty or invalid json"_s, error.errorString());
    // The patch is prepared once and laid over each matched row in turn.
    const QJsonObject values = RowValidator::preparePatch(m_table, doc.object());
    SelectPlan::plan(m_table, m_query.select);

    QList<QJsonObject> updated;
    for (const auto& old : matchingRows()) {
        QJsonObject row = old;
        for (auto it = values.begin(); it != values.end(); ++it)
            row.insert(it.key(), it.value());
        // Skip drops the row silently, ColumnDenied answers as a permission error, and
        // RowRuleBroken answers as a row security error.
        switch (m_access.checkUpdate(m_table.name, old, row)) {
        case AccessPolicy::UpdateVerdict::Skip:
            continue;
        case AccessPolicy::UpdateVerdict::ColumnDenied:
            throw ApiError::permissionDenied(m_table.name);
        case AccessPolicy::UpdateVerdict::RowRuleBroken:
            throw ApiError::rowSecurity(m_table.name);
        case AccessPolicy::UpdateVerdict::Allowed:
            break;
        }
        m_access.guardWrite(m_table.name, old);
        m_access.guardWrite(m_table.name, row);
        RowValidator::checkRow(m_table, row);
        m_store.update(m_table, old, row);
        updated.append(row);
    }
    // 204 without a representation, 200 with one.
    if (!m_prefer.returnRepresentation) return ApiResponse::empty(204);
    return respondRows(200, updated, true);
}

// Rows the caller may not delete are skipped silently. The table's afterDelete hook runs for each
// row right after its removal, and the removed rows are kept in m_removed.
ApiResponse TableHandler::remove() {
    if (m_query.filters.isEmpty())
        throw ApiError(ApiErrorKind::MissingWhere, u"DELETE requires a WHERE clause"_s);
    SelectPlan::plan(m_table, m_query.select);
    m_removed.clear();
    const TableRules& rules = tableRules(m_table.name);
    for (const auto& row : matchingRows()) {
        if (!m_access.canDelete(m_table.name, row)) continue;
        m_access.guardDelete(m_table.name, row);
        m_store.remove(m_table, row);
        if (rules.afterDelete) rules.afterDelete(m_store, m_access, *m_accounts, row);
        m_removed.append(row);
    }
    if (!m_prefer.returnRepresentation) return ApiResponse::empty(204);
    // Readability is not checked again: every removed row comes back masked by readableRow.
    return respondRows(200, m_removed, false);
}

} // namespace server
