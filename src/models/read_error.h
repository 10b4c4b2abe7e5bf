#pragma once

#include <QString>
#include <stdexcept>

namespace models {

// A backend row that cannot become a record: a required column is missing or holds a value of
// another kind. One such row fails the whole list it belongs to.
class ReadError : public std::runtime_error {
public:
    ReadError(const QString& table, const QString& column, const QString& reason);

    const QString& table() const { return m_table; }
    const QString& column() const { return m_column; }
    const QString& reason() const { return m_reason; }

private:
    QString m_table;
    QString m_column;
    QString m_reason;
};

} // namespace models
