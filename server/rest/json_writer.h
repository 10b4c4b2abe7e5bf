#pragma once

// Writes JSON text straight from stored values, for the read path where building
// QJsonObjects per row would cost more than the query itself.

#include "schema/table_schema.h"

#include <QByteArray>
#include <QVariant>

namespace server {

class JsonWriter {
public:
    static void appendString(QByteArray& out, const QString& text);
    // A stored value of `column` in its API JSON form.
    static void appendStored(QByteArray& out, const ColumnDef& column, const QVariant& stored);
};

} // namespace server
