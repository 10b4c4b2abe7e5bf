/*
 * Checks that the two JSON writers for a stored column produce the same text. Each data row
 * selects one SQL expression on an in-memory database. The value is written once from the Qt
 * driver's QVariant and once straight from a raw SQLite statement on the same connection, and the
 * two results are compared. The rows cover text that needs escaping, null, values whose storage
 * class differs from the declared column kind, 64-bit integer extremes and JSON held as text.
 */
#include "core/database.h"
#include "rest/json_writer.h"
#include "rest/row_store.h"
#include "test_registry.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QTest>
#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace server;

// Reads answer from SQLite's own values or, with embedded rows, from the Qt driver's QVariants: the two
// must write every stored value as the very same JSON text, whatever the value and however it is stored.
class StoredJsonTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a column kind with an SQL expression. Rows such as the integer 42 under a
    // Text column, or the string '1' under a Bool column, check that both writers handle an
    // unexpected storage class in the same way.
    void directTextEqualsTheDriversText_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("stored"); // an SQL expression of the stored value
        const auto row = [](const char* name, ColumnKind kind, const QString& sql) {
            QTest::newRow(name) << int(kind) << sql;
        };
        row("text", ColumnKind::Text, u"'Giornata serena'"_s);
        row("empty text", ColumnKind::Text, u"''"_s);
        row("null", ColumnKind::Text, u"NULL"_s);
        row("quote and backslash past eight bytes", ColumnKind::Text, u"'ha detto \"ciao\" \\ poi'"_s);
        // Eight plain bytes, then a quote. Together with the row above, this puts the characters
        // that need escaping both inside and after the first eight bytes.
        row("quote in the last bytes", ColumnKind::Text, u"'12345678\"'"_s);
        row("control characters", ColumnKind::Text,
            u"'a' || char(9) || char(10) || char(13) || char(8) || char(12) || char(1) || char(31) || "
            "char(127) || 'z'"_s);
        row("accented and emoji", ColumnKind::Text, u"'Attività 😀 ok'"_s);
        row("text column holding an integer", ColumnKind::Text, u"42"_s);
        row("text column holding a blob", ColumnKind::Text, u"x'41ff00'"_s);
        row("timestamp", ColumnKind::Timestamp, u"'2025-03-05T12:30:00.5'"_s);
        row("true", ColumnKind::Bool, u"1"_s);
        row("false", ColumnKind::Bool, u"0"_s);
        row("bool held as text", ColumnKind::Bool, u"'1'"_s);
        // This value is -2^63, the lowest integer SQLite stores. The next row, 4294967295 (2^32 -
        // 1), is past the 32-bit signed range.
        row("smallest integer", ColumnKind::Int, u"-9223372036854775808"_s);
        row("large integer", ColumnKind::Int, u"4294967295"_s);
        row("integer column holding a real", ColumnKind::Int, u"2.5"_s);
        row("integer column holding text", ColumnKind::Int, u"'12'"_s);
        row("numeric", ColumnKind::Numeric, u"0.1"_s);
        row("numeric held as integer", ColumnKind::Numeric, u"3"_s);
        row("json", ColumnKind::Json, u"'{\"a\":[1,2],\"b\":\"x\\\"y\"}'"_s);
        row("json array with accents", ColumnKind::JsonArray, u"'[\"è\",\"ü\"]'"_s);
        row("empty json text", ColumnKind::TextArray, u"''"_s);
    }
    void directTextEqualsTheDriversText() {
        QFETCH(int, kind);
        QFETCH(QString, stored);
        const ColumnDef column(u"c"_s, ColumnKind(kind));
        // ":memory:" gives a fresh SQLite database that lives only on this connection, so no data
        // row sees what another one selected.
        Database db;
        db.open(u":memory:"_s);

        QSqlQuery query(db.connection());
        QVERIFY(query.exec(u"SELECT "_s + stored));
        QVERIFY(query.next());
        JsonBuffer viaDriver;
        JsonWriter::appendStored(viaDriver, column, query.value(0));
        // The driver's statement is released before a raw statement is prepared on the same
        // connection.
        query.finish();

        // For the Qt SQLite driver, handle() wraps a sqlite3*. constData points at that pointer,
        // so it is read through sqlite3* const* to reach the connection Qt itself uses.
        sqlite3* handle = *static_cast<sqlite3* const*>(db.connection().driver()->handle().constData());
        sqlite3_stmt* statement = nullptr;
        // A length of -1 makes SQLite read the UTF-8 text up to its terminator. The same
        // expression is run again, so both writers see the value SQLite produces for it.
        QCOMPARE(
            sqlite3_prepare_v2(handle, (u"SELECT "_s + stored).toUtf8().constData(), -1, &statement, nullptr),
            SQLITE_OK);
        QCOMPARE(sqlite3_step(statement), SQLITE_ROW);
        JsonBuffer direct;
        JsonWriter::appendColumn(direct, column, statement, 0);
        sqlite3_finalize(statement);

        // The texts are compared whole, so a difference in spacing or escaping fails the row just
        // as a different value would.
        QCOMPARE(direct.take(), viaDriver.take());
    }
};

PIMBROOK_TEST_CLASS(StoredJsonTest)
#include "test_stored_json.moc"
