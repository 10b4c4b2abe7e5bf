#pragma once

// Reader for ".env" files: KEY=VALUE lines, blank lines and '#' comments, values
// optionally wrapped in single or double quotes ("export KEY=…" is accepted too).

#include <QHash>
#include <QString>
#include <stdexcept>

namespace dotenv {

class ParseError : public std::runtime_error {
public:
    ParseError(int line, const QString& reason)
        : std::runtime_error(reason.toStdString())
        , m_line(line)
        , m_reason(reason) {}
    int line() const { return m_line; }
    const QString& reason() const { return m_reason; }

private:
    int m_line;
    QString m_reason;
};

// Parses the text of a .env file. Throws ParseError naming the first malformed line (1-based).
QHash<QString, QString> parse(const QString& text);

// Reads and parses a file. Throws std::runtime_error when it cannot be read, ParseError when malformed.
QHash<QString, QString> load(const QString& filePath);

} // namespace dotenv
