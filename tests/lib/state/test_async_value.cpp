/*
 * Replays scripted sequences of loading, data and error steps on an AsyncValue<int>. For each
 * sequence it checks the resulting flags, the kept value, the error text and the branch that
 * when() picks. A second test checks what value() and valueOr() do when no data is held. Each row
 * starts from a default-constructed value, so the empty "first load" row shows that a fresh value
 * reports loading.
 */
#include "state/async_value.h"
#include "test_registry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using state::AsyncValue;

class AsyncValueTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Steps: "data:N", "error:TEXT", "loading" (a new computation starts).
    void transitions_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("refreshing");
        QTest::addColumn<int>("value"); // -1: none
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("branch");

        QTest::newRow("first load") << QStringList{} << true << false << -1 << QString() << u"loading"_s;
        QTest::newRow("data") << QStringList{u"data:1"_s} << false << false << 1 << QString() << u"data"_s;
        QTest::newRow("refreshing keeps value")
            << QStringList{u"data:1"_s, u"loading"_s} << true << true << 1 << QString() << u"data"_s;
        QTest::newRow("error keeps previous value") << QStringList{u"data:1"_s, u"loading"_s, u"error:boom"_s}
                                                    << false << false << 1 << u"boom"_s << u"error"_s;
        QTest::newRow("error without value")
            << QStringList{u"error:boom"_s} << false << false << -1 << u"boom"_s << u"error"_s;
        QTest::newRow("refreshing after error keeps both")
            << QStringList{u"data:1"_s, u"error:boom"_s, u"loading"_s} << true << true << 1 << u"boom"_s
            << u"error"_s;
        QTest::newRow("data clears the error")
            << QStringList{u"data:1"_s, u"error:boom"_s, u"loading"_s, u"data:2"_s} << false << false << 2
            << QString() << u"data"_s;
    }
    // A step other than "loading" or one starting with "data:" falls to the error branch. mid(5)
    // skips "data:" and mid(6) skips "error:", so "error:boom" stores the message "boom".
    void transitions() {
        QFETCH(QStringList, steps);
        QFETCH(bool, loading);
        QFETCH(bool, refreshing);
        QFETCH(int, value);
        QFETCH(QString, error);
        QFETCH(QString, branch);

        // The default-constructed value is the loading state with no value and no error; each step
        // replaces v with a new value derived from it.
        AsyncValue<int> v;
        for (const auto& step : steps) {
            if (step == u"loading")
                v = v.asLoading();
            else if (step.startsWith(u"data:"))
                v = AsyncValue<int>::data(step.mid(5).toInt());
            else
                v = v.withError(std::make_exception_ptr(std::runtime_error(step.mid(6).toStdString())));
        }

        QCOMPARE(v.isLoading(), loading);
        QCOMPARE(v.isRefreshing(), refreshing);
        // The value column encodes presence: -1 means no value, and any number 0 or above is the
        // value expected.
        QCOMPARE(v.hasValue(), value >= 0);
        if (value >= 0) QCOMPARE(v.value(), value);
        QCOMPARE(v.hasError(), !error.isEmpty());
        QCOMPARE(v.errorMessage(), error);
        // The rows fix the precedence: "refreshing keeps value" is loading yet picks data, and
        // "refreshing after error keeps both" holds a value yet picks error. So error wins over
        // data, and data wins over loading.
        const QString chosen = v.when([](int) { return u"data"_s; },
                                      [](std::exception_ptr, const QString&) { return u"error"_s; },
                                      [] { return u"loading"_s; });
        QCOMPARE(chosen, branch);
    }

    void valueWithoutDataThrowsTheError() {
        const auto failed = AsyncValue<int>::error(std::make_exception_ptr(std::runtime_error("boom")));
        // value() rethrows the stored exception when there is an error, but a plain loading value
        // with nothing stored throws std::logic_error. valueOr returns the fallback instead of
        // throwing.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, failed.value());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, AsyncValue<int>::loading().value());
        QCOMPARE(failed.valueOr(7), 7);
    }
};

PIMBROOK_TEST_CLASS(AsyncValueTest)
#include "test_async_value.moc"
