#include "rest/json_writer.h"

#include <QLocale>

namespace server {

void JsonWriter::appendString(QByteArray& out, const QString& text) {
    static const char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    out.append('"');
    // Plain runs go in whole; only the characters JSON must escape are written one by one.
    const char* const begin = utf8.constData();
    const char* const end = begin + utf8.size();
    const char* run = begin;
    for (const char* p = begin; p != end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(run, p - run);
        run = p + 1;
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
        default: {
            const char escape[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            out.append(escape, 6);
        }
        }
    }
    out.append(run, end - run);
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
