#include "schema/row_validator.h"

#include "rest/api_error.h"
#include "schema/value_codec.h"

#include <QJsonArray>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace server {

namespace {

QJsonObject normalizePayload(const TableDef& table, const QJsonObject& payload) {
    QJsonObject out;
    for (auto it = payload.begin(); it != payload.end(); ++it) {
        const ColumnDef* column = table.column(it.key());
        if (!column) throw ApiError::unknownPayloadColumn(table.name, it.key());
        QJsonValue value = ValueCodec::normalize(*column, it.value());
        // Profile e-mails are identities: stored in one form so lookups and uniqueness agree.
        if (table.name == u"profiles"_s && column->name == u"email"_s && value.isString())
            value = value.toString().trimmed().toLower();
        out.insert(column->name, value);
    }
    return out;
}

[[noreturn]] void checkFailed(const TableDef& table, const QString& constraint) {
    throw ApiError(ApiErrorKind::CheckViolation,
                   u"new row for relation \"%1\" violates check constraint \"%1_%2_check\""_s.arg(
                       table.name, constraint));
}

bool validMediaAsset(const QJsonObject& asset) {
    const QString type = asset.value(u"media_type"_s).toString();
    return asset.value(u"url"_s).isString() && (type == u"photo"_s || type == u"video"_s) &&
           asset.value(u"created_at"_s).isString() &&
           ValueCodec::canonicalTimestamp(asset.value(u"created_at"_s).toString(), false).has_value();
}

void checkValue(const TableDef& table, const ColumnDef& column, const QJsonValue& value) {
    if (value.isNull() || value.isUndefined()) {
        if (column.required)
            throw ApiError(
                ApiErrorKind::NotNullViolation,
                u"null value in column \"%1\" of relation \"%2\" violates not-null constraint"_s.arg(
                    column.name, table.name));
        return;
    }
    if (!column.allowed.isEmpty() && !column.allowed.contains(value.toString()))
        checkFailed(table, column.name);
    if (column.minimum && value.toDouble() < *column.minimum) checkFailed(table, column.name);
    if (column.maximum && value.toDouble() > *column.maximum) checkFailed(table, column.name);
    if (column.kind == ColumnKind::JsonArray && column.name == u"media_assets"_s) {
        for (const auto& asset : value.toArray())
            if (!validMediaAsset(asset.toObject())) checkFailed(table, column.name);
    }
}

} // namespace

QJsonObject RowValidator::prepareInsert(const TableDef& table, const QJsonObject& payload) {
    QJsonObject row = normalizePayload(table, payload);
    for (const auto& column : table.columns) {
        if (column.serverSetOnInsert) {
            row.insert(column.name, ValueCodec::nowTimestamptz());
            continue;
        }
        if (row.contains(column.name)) continue;
        switch (column.defaultKind) {
        case DefaultKind::None:
            row.insert(column.name, QJsonValue::Null);
            break;
        case DefaultKind::Value:
            row.insert(column.name, column.defaultValue);
            break;
        case DefaultKind::Uuid:
            row.insert(column.name, QUuid::createUuid().toString(QUuid::WithoutBraces));
            break;
        case DefaultKind::Now:
            row.insert(column.name, ValueCodec::nowTimestamptz());
            break;
        }
    }
    checkRow(table, row);
    return row;
}

QJsonObject RowValidator::preparePatch(const TableDef& table, const QJsonObject& payload) {
    QJsonObject values = normalizePayload(table, payload);
    for (auto it = values.begin(); it != values.end(); ++it)
        checkValue(table, *table.column(it.key()), it.value());
    return values;
}

void RowValidator::checkRow(const TableDef& table, const QJsonObject& row) {
    for (const auto& column : table.columns)
        checkValue(table, column, row.value(column.name));
}

} // namespace server
