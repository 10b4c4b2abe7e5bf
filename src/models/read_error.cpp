#include "models/read_error.h"

namespace models {

// Formats the message as table.column: reason, for example "locker_notes.note: missing", and keeps
// the three parts separately as well.
ReadError::ReadError(const QString& table, const QString& column, const QString& reason)
    : std::runtime_error((table + u'.' + column + QStringLiteral(": ") + reason).toStdString())
    , m_table(table)
    , m_column(column)
    , m_reason(reason) {}

} // namespace models
