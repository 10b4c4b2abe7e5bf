#pragma once

// Writes JSON text straight from stored values, for the read path where building
// QJsonObjects per row would cost more than the query itself.

#include "schema/table_schema.h"

#include <QByteArray>
#include <QVariant>
#include <algorithm>
#include <cstring>
#include <utility>

struct sqlite3_stmt;

namespace server {

// A body written through a raw cursor: an answer is tens of thousands of appends of a few bytes, each
// of which QByteArray would take through its general insert. The caller sizes it when it can; it doubles
// when it must, so that a body written without knowing its size is copied about once in all.
class JsonBuffer {
public:
    explicit JsonBuffer(qsizetype capacity = 256) { reserve(capacity); }

    qsizetype size() const { return m_size; }
    qsizetype capacity() const { return m_bytes.size(); }
    // Room for at least `capacity` bytes in all.
    void reserve(qsizetype capacity) {
        if (capacity <= m_bytes.size()) return;
        m_bytes.resize(capacity);
        m_data = m_bytes.data();
    }
    void append(char c) {
        if (m_size == m_bytes.size()) grow(1);
        m_data[m_size++] = c;
    }
    void append(const char* bytes, qsizetype count) {
        if (m_bytes.size() - m_size < count) grow(count);
        std::memcpy(m_data + m_size, bytes, size_t(count));
        m_size += count;
    }
    void append(const QByteArray& bytes) { append(bytes.constData(), bytes.size()); }
    // The text written; the buffer is left empty.
    QByteArray take() {
        m_bytes.truncate(m_size);
        m_size = 0;
        m_data = nullptr;
        return std::exchange(m_bytes, QByteArray());
    }

private:
    friend class JsonWriter;
    void grow(qsizetype more) { reserve(std::max(2 * m_bytes.size(), m_size + more)); }

    QByteArray m_bytes;
    char* m_data = nullptr;
    qsizetype m_size = 0;
};

class JsonWriter {
public:
    static void appendString(JsonBuffer& out, const QString& text);
    // A stored value of `column` in its API JSON form.
    static void appendStored(JsonBuffer& out, const ColumnDef& column, const QVariant& stored);
    // The same from a column of the row a statement stands on; the text is exactly that of appendStored.
    static void appendColumn(JsonBuffer& out, const ColumnDef& column, sqlite3_stmt* statement, int index);
};

} // namespace server
