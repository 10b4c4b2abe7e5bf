/*
 * Parses .env text line by line into a hash of keys and values: parse finds the key and the equals
 * sign, unquote cleans the value, and load reads a file as UTF-8 and hands it to parse.
 */
#include "utils/dotenv.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace dotenv {

namespace {

// Unquoted values are trimmed and cut at " #"; quoted ones end at the first matching quote, with
// no escape for it, and only a comment may follow.
QString unquote(const QString& raw, int lineNumber) {
    const QString value = raw.trimmed();
    if (value.isEmpty()) return value;
    const QChar quote = value.front();
    if (quote != u'"' && quote != u'\'') {
        // An unquoted value ends at a comment introduced by " #".
        const qsizetype comment = value.indexOf(QStringLiteral(" #"));
        return (comment >= 0 ? value.left(comment) : value).trimmed();
    }
    const qsizetype closing = value.indexOf(quote, 1);
    if (closing < 0) throw ParseError(lineNumber, QStringLiteral("virgolette non chiuse"));
    const QString rest = value.mid(closing + 1).trimmed();
    if (!rest.isEmpty() && !rest.startsWith(u'#'))
        throw ParseError(lineNumber, QStringLiteral("testo dopo le virgolette di chiusura"));
    QString inner = value.mid(1, closing - 1);
    // Only double-quoted values turn a written backslash-n into a newline; single quotes keep it
    // as typed.
    if (quote == u'"') inner.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    return inner;
}

} // namespace

QHash<QString, QString> parse(const QString& text) {
    static const QRegularExpression keyPattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    QHash<QString, QString> values;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int lineNumber = int(i + 1);
        QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        // The 7 is the length of "export " with its space.
        if (line.startsWith(QStringLiteral("export "))) line = line.mid(7).trimmed();
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0) throw ParseError(lineNumber, QStringLiteral("manca il segno '='"));
        const QString key = line.left(equals).trimmed();
        if (!keyPattern.match(key).hasMatch())
            throw ParseError(lineNumber, QStringLiteral("nome di chiave non valido: \"%1\"").arg(key));
        // A repeated key keeps its last value, since insert replaces it.
        values.insert(key, unquote(line.mid(equals + 1), lineNumber));
    }
    return values;
}

QHash<QString, QString> load(const QString& filePath) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("cannot read " + filePath.toStdString() + ": " +
                                 file.errorString().toStdString());
    return parse(QString::fromUtf8(file.readAll()));
}

} // namespace dotenv
