#include "rest/json_writer.h"

#include <QLocale>

namespace server {

void JsonWriter::appendString(QByteArray& out, const QString& text) {
    static const char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    out.append('"');
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out.append("\\\"", 2);
            break;
        case '\\':
            out.append("\\\\", 2);
            break;
        case '\n':
            out.append("\\n", 2);
            break;
        case '\r':
            out.append("\\r", 2);
            break;
        case '\t':
            out.append("\\t", 2);
            break;
        case '\b':
            out.append("\\b", 2);
            break;
        case '\f':
            out.append("\\f", 2);
            break;
        default:
            if (c < 0x20) {
                const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
                out.append(escape, 6);
            } else {
                out.append(ch);
            }
        }
    }
    out.append('"');
}

void JsonWriter::appendStored(QByteArray& out, const ColumnDef& column, const QVariant& stored) {
    if (stored.isNull()) {
        out.append("null", 4);
        return;
    }
    switch (column.kind) {
    case ColumnKind::Bool:
        out.append(stored.toLongLong() != 0 ? "true" : "false");
        break;
    case ColumnKind::Int:
        out.append(QByteArray::number(stored.toLongLong()));
        break;
    case ColumnKind::Numeric: {
        const double d = stored.toDouble();
        if (qIsFinite(d))
            out.append(QByteArray::number(d, 'g', QLocale::FloatingPointShortest));
        else
            out.append("null", 4);
        break;
    }
    case ColumnKind::Json:
    case ColumnKind::TextArray:
    case ColumnKind::JsonArray: {
        // Stored as compact JSON written by this server.
        const QByteArray text = stored.toByteArray();
        out.append(text.isEmpty() ? QByteArray("null") : text);
        break;
    }
    default:
        appendString(out, stored.toString());
        break;
    }
}

} // namespace server
