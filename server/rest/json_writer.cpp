#include "rest/json_writer.h"

#include <QLocale>

namespace server {

namespace {

const char hex[] = "0123456789abcdef";

// The escape of a byte JSON does not take as it is, or none.
qsizetype escape(unsigned c, char* to) {
    switch (c) {
    case '"':
    case '\\':
        to[0] = '\\';
        to[1] = char(c);
        return 2;
    case '\n':
        to[0] = '\\';
        to[1] = 'n';
        return 2;
    case '\r':
        to[0] = '\\';
        to[1] = 'r';
        return 2;
    case '\t':
        to[0] = '\\';
        to[1] = 't';
        return 2;
    case '\b':
        to[0] = '\\';
        to[1] = 'b';
        return 2;
    case '\f':
        to[0] = '\\';
        to[1] = 'f';
        return 2;
    default:
        if (c >= 0x20) return 0;
        const char sequence[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
        std::memcpy(to, sequence, 6);
        return 6;
    }
}

} // namespace

void JsonWriter::appendString(JsonBuffer& out, const QString& text) {
    // Room for the worst case (every character escaped as \u00XX), so the loops write unchecked.
    out.reserve(out.m_size + 6 * text.size() + 2);
    const qsizetype start = out.m_size;
    char* to = out.m_data + out.m_size;
    *to++ = '"';
    // Most stored text is ASCII: written as it is read, without a UTF-8 copy.
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u >= 0x80) {
            to = nullptr;
            break;
        }
        const qsizetype n = escape(u, to);
        if (n == 0) *to++ = char(u);
        to += n;
    }
    if (!to) {
        const QByteArray utf8 = text.toUtf8();
        out.reserve(start + 6 * utf8.size() + 2);
        to = out.m_data + start + 1;
        for (const char byte : utf8) {
            const auto c = static_cast<unsigned char>(byte);
            const qsizetype n = c < 0x80 ? escape(c, to) : 0;
            if (n == 0) *to++ = byte;
            to += n;
        }
    }
    *to++ = '"';
    out.m_size = to - out.m_data;
}

void JsonWriter::appendStored(JsonBuffer& out, const ColumnDef& column, const QVariant& stored) {
    if (stored.isNull()) {
        out.append("null", 4);
        return;
    }
    switch (column.kind) {
    case ColumnKind::Bool:
        if (stored.toLongLong() != 0)
            out.append("true", 4);
        else
            out.append("false", 5);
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
        if (text.isEmpty())
            out.append("null", 4);
        else
            out.append(text);
        break;
    }
    default:
        appendString(out, stored.toString());
        break;
    }
}

} // namespace server
