#include "rest/json_writer.h"

#include "rest/row_store.h"

#include <QLocale>
#include <array>
#include <charconv>
#include <sqlite3.h>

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

// What a stored byte asks of the writer: 0 copied as it is, 1 escaped, 2 not ASCII (text that is not
// the same in UTF-8 and UTF-16 goes the driver's way).
constexpr auto kByteClass = [] {
    std::array<unsigned char, 256> classes{};
    for (int c = 0; c < 256; ++c)
        classes[size_t(c)] = c >= 0x80 ? 2 : (c < 0x20 || c == '"' || c == '\\') ? 1 : 0;
    return classes;
}();

// The strongest class among the bytes, eight at a time while they are plain ASCII.
unsigned char byteClass(const unsigned char* bytes, int size) {
    constexpr quint64 ones = 0x0101010101010101ULL;
    constexpr quint64 highs = 0x8080808080808080ULL;
    const auto hasZeroByte = [](quint64 v) { return (v - ones) & ~v & highs; };
    unsigned char strongest = 0;
    int i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, bytes + i, 8);
        if (word & highs) return 2;
        // With no high bit set, a byte below 0x20 is one that borrows when 0x20 is taken from it.
        if (((word - 0x20 * ones) & ~word & highs) || hasZeroByte(word ^ ('"' * ones)) ||
            hasZeroByte(word ^ ('\\' * ones)))
            strongest = 1;
    }
    for (; i < size; ++i)
        strongest |= kByteClass[bytes[i]];
    return strongest;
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

void JsonWriter::appendColumn(JsonBuffer& out, const ColumnDef& column, sqlite3_stmt* statement, int index) {
    // The common stored forms are written from SQLite's own bytes; any other (text that is not plain
    // ASCII, a value stored in another type than its column's) goes through the driver's QVariant, so
    // that the text stays exactly that of appendStored.
    const int type = sqlite3_column_type(statement, index);
    if (type == SQLITE_NULL) {
        out.append("null", 4);
        return;
    }
    switch (column.kind) {
    case ColumnKind::Bool:
        if (type != SQLITE_INTEGER) break;
        if (sqlite3_column_int64(statement, index) != 0)
            out.append("true", 4);
        else
            out.append("false", 5);
        return;
    case ColumnKind::Int: {
        if (type != SQLITE_INTEGER) break;
        char digits[24];
        const auto end =
            std::to_chars(digits, digits + sizeof digits, sqlite3_column_int64(statement, index)).ptr;
        out.append(digits, end - digits);
        return;
    }
    case ColumnKind::Numeric:
        break;
    case ColumnKind::Json:
    case ColumnKind::TextArray:
    case ColumnKind::JsonArray: {
        if (type != SQLITE_TEXT) break;
        const auto* text = sqlite3_column_text(statement, index);
        const int size = sqlite3_column_bytes(statement, index);
        if (byteClass(text, size) > 1) break;
        if (size == 0)
            out.append("null", 4);
        else
            out.append(reinterpret_cast<const char*>(text), size);
        return;
    }
    default: {
        if (type != SQLITE_TEXT) break;
        const auto* text = sqlite3_column_text(statement, index);
        const int size = sqlite3_column_bytes(statement, index);
        const unsigned char kind = byteClass(text, size);
        if (kind > 1) break;
        if (kind == 0) {
            out.reserve(out.m_size + qsizetype(size) + 2);
            char* to = out.m_data + out.m_size;
            *to++ = '"';
            std::memcpy(to, text, size_t(size));
            to[size] = '"';
            out.m_size += size + 2;
            return;
        }
        // Room for the worst case (every byte escaped as \u00XX), so the loop writes unchecked.
        out.reserve(out.m_size + 6 * qsizetype(size) + 2);
        char* to = out.m_data + out.m_size;
        *to++ = '"';
        for (int i = 0; i < size; ++i) {
            const qsizetype n = escape(text[i], to);
            if (n == 0) *to++ = char(text[i]);
            to += n;
        }
        *to++ = '"';
        out.m_size = to - out.m_data;
        return;
    }
    }
    appendStored(out, column, storedValue(statement, index));
}

} // namespace server
