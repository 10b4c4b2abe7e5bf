/*
 * Tests asynchronous providers of the state library. FutureProviders run coroutines that park on a
 * shared Parking until the test releases or fails them. Dependents watch or await those values,
 * and a StreamProvider is fed by FakeSource signals. The globals parking, counts and sources are
 * shared by every test: init clears counts and sources, and cleanup fails any coroutine still
 * parked. Steps are short strings run through apply, which settles the event loop after each one
 * so listeners see the container's deferred work.
 */
#include "parking.h"
#include "state/provider.h"
#include "test_registry.h"

#include <QCoroTask>
#include <QPointer>
#include <QTest>
#include <map>
#include <memory>
#include <string>

using namespace Qt::StringLiterals;
using state::AsyncValue;
using state::ProviderContainer;
using state::Ref;

namespace {

// Shared by all computations in this file; slots are numbered in the order computations park.
Parking parking;
// Event counters keyed by name, read by tests to see how often computations started, were disposed
// or were cancelled.
std::map<std::string, int> counts;

// Starts at 1, so slow results are 1000 plus the released number until input changes.
const state::StateProvider<int> inputProvider{"input", 1};

// input * 1000 + the number the test releases it with.
const state::FutureProvider<int> slowProvider{"slow", [](Ref& ref) -> QCoro::Task<int> {
                                                  ++counts["slow"];
                                                  // The dispose callback is registered before parking,
                                                  // so a computation superseded while parked is
                                                  // disposed at once, as onlyLatestComputationWins
                                                  // counts.
                                                  ref.onDispose([] { ++counts["slow disposed"]; });
                                                  // watch ties this computation to input, so a change
                                                  // of input starts a new one.
                                                  const int input = ref.watch(inputProvider);
                                                  // Suspends until the test releases or fails this
                                                  // slot; a failure is rethrown here.
                                                  const int released = co_await parking.park();
                                                  try {
                                                      // Touching ref after the wait throws CancelledError
                                                      // in a computation that is no longer current. The
                                                      // error is counted and rethrown so the computation
                                                      // still ends as cancelled.
                                                      ref.read(inputProvider);
                                                  } catch (const state::CancelledError&) {
                                                      ++counts["slow cancelled"];
                                                      throw;
                                                  }
                                                  // For example, input 3 released with 3 gives 3003.
                                                  co_return input * 1000 + released;
                                              }};

// Follows the async value without waiting for it.
const state::Provider<QString> labelProvider{"label", [](Ref& ref) {
                                                 // Watching a FutureProvider yields its AsyncValue,
                                                 // so the label shows … until data arrives.
                                                 const auto v = ref.watch(slowProvider);
                                                 return v.hasValue() ? QString::number(v.value()) : u"…"_s;
                                             }};

// Waits for the value.
const state::FutureProvider<int> nextProvider{"next", [](Ref& ref) -> QCoro::Task<int> {
                                                  ++counts["next"];
                                                  // ref.future waits for the next settled value of
                                                  // slowProvider; an error there propagates out of
                                                  // this computation.
                                                  co_return co_await ref.future(slowProvider) + 1;
                                              }};

// Signal source tagged with the channel it was created for, so each mapped value shows which
// source emitted it.
class FakeSource : public QObject {
    Q_OBJECT
public:
    FakeSource(int channel, QObject* parent)
        : QObject(parent)
        , channel(channel) {}
    const int channel;
Q_SIGNALS:
    void emitted(int value);
};

// Every source created, in creation order, held by QPointer so tests can emit on one and see it
// deleted.
std::vector<QPointer<FakeSource>> sources;
const state::StateProvider<int> channelProvider{"channel", 1};
// autoDispose lets the stream and its source go with the last listener, as the stream test checks.
const state::StreamProvider<int> streamProvider{
    "stream",
    [](Ref& ref, state::StreamSink<int> sink) {
        // Parented to sink.scope(), which the tests observe deleting the source when the stream
        // restarts or is disposed.
        auto* source = new FakeSource(ref.watch(channelProvider), sink.scope());
        sources.emplace_back(source);
        // Maps each value to channel * 100 + v, and a throw becomes a stream error. For example,
        // channel 2 emitting 7 gives 207, and emitting -1 gives an error.
        sink.connect(source, &FakeSource::emitted, [channel = source->channel](int v) {
            if (v < 0) throw std::runtime_error("negative");
            return channel * 100 + v;
        });
    },
    state::autoDispose};

// Applies one step: "release:N" / "fail" end the newest parked computation, "invalidate" and "input:N" start
// a new one.
void apply(ProviderContainer& container, const QString& step) {
    // release and fail always target the newest slot, parking.count() - 1. mid(8) and mid(6) strip
    // the prefixes.
    if (step.startsWith(u"release:"))
        parking.release(parking.count() - 1, step.mid(8).toInt());
    else if (step == u"fail")
        parking.fail(parking.count() - 1, "boom");
    else if (step == u"invalidate")
        container.invalidate(slowProvider);
    else if (step.startsWith(u"input:"))
        container.setState(inputProvider, step.mid(6).toInt());
    // Runs the event loop so the container's scheduled work, such as notifying listeners, happens
    // before the next step.
    settle();
}

} // namespace

class AsyncProvidersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The globals persist across tests, so counters and source pointers are cleared before each
    // one.
    void init() {
        counts.clear();
        sources.clear();
    }
    // Fails every still-parked coroutine with test over, so none outlives the test.
    void cleanup() { parking.reset(); }

    // value -1 means no data is expected and an empty error means no error. 1005 is input 1 × 1000
    // plus release 5.
    void errorKeepsPreviousValue_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<int>("value"); // -1: none
        QTest::addColumn<QString>("error");

        QTest::newRow("first load fails") << QStringList{u"fail"_s} << false << -1 << u"boom"_s;
        // After invalidate the old value stays while loading is true again.
        QTest::newRow("refreshing shows the previous value")
            << QStringList{u"release:5"_s, u"invalidate"_s} << true << 1005 << QString();
        QTest::newRow("failure after data keeps the value")
            << QStringList{u"release:5"_s, u"invalidate"_s, u"fail"_s} << false << 1005 << u"boom"_s;
        QTest::newRow("recovers after an error")
            << QStringList{u"fail"_s, u"invalidate"_s, u"release:6"_s} << false << 1006 << QString();
    }
    void errorKeepsPreviousValue() {
        QFETCH(QStringList, steps);
        QFETCH(bool, loading);
        QFETCH(int, value);
        QFETCH(QString, error);

        ProviderContainer container;
        QObject owner;
        AsyncValue<int> last;
        // listen delivers the current state at once, so last holds the first loading state before
        // any step runs.
        container.listen(slowProvider, &owner, [&last](const AsyncValue<int>& v) { last = v; });
        QVERIFY(last.isLoading() && !last.hasValue());
        for (const auto& step : steps)
            apply(container, step);

        QCOMPARE(last.isLoading(), loading);
        QCOMPARE(last.hasValue(), value >= 0);
        if (value >= 0) QCOMPARE(last.value(), value);
        QCOMPARE(last.errorMessage(), error);
        // read must agree with what the listener last received.
        QCOMPARE(container.read(slowProvider).errorMessage(), error);
    }

    // Slots are numbered in the order the computations started; slot i is released with i + 1.
    void onlyLatestComputationWins_data() {
        QTest::addColumn<QStringList>("restarts");
        QTest::addColumn<QList<int>>("releaseOrder");
        QTest::addColumn<int>("expected");

        const QStringList once{u"invalidate"_s};
        // Two computations park in slots 0 and 1. Slot 1 is the latest and is released with 2,
        // giving 1002 whatever the order.
        QTest::newRow("newer finishes first") << once << QList<int>{1, 0} << 1002;
        QTest::newRow("older finishes first") << once << QList<int>{0, 1} << 1002;
        QTest::newRow("three in flight")
            << QStringList{u"invalidate"_s, u"invalidate"_s} << QList<int>{2, 0, 1} << 1003;
        // The latest computation runs with input 3 and its slot 2 is released with 3, giving 3003.
        QTest::newRow("dependency changes in flight")
            << QStringList{u"input:2"_s, u"input:3"_s} << QList<int>{0, 2, 1} << 3003;
    }
    void onlyLatestComputationWins() {
        QFETCH(QStringList, restarts);
        QFETCH(QList<int>, releaseOrder);
        QFETCH(int, expected);

        ProviderContainer container;
        QObject owner;
        QList<int> delivered;
        container.listen(slowProvider, &owner, [&delivered](const AsyncValue<int>& v) {
            if (v.isData()) delivered.append(v.value());
        });
        for (const auto& step : restarts)
            apply(container, step);
        // One computation for the initial listen plus one per restart.
        QCOMPARE(parking.count(), restarts.size() + 1);
        QCOMPARE(counts["slow disposed"], restarts.size()); // each superseded computation was told at once

        for (int slot : releaseOrder)
            parking.release(slot, slot + 1);
        settle();

        QCOMPARE(delivered, QList<int>{expected}); // a stale result is never delivered, before or after
        QCOMPARE(container.read(slowProvider).value(), expected);
        QCOMPARE(counts["slow cancelled"], restarts.size()); // stale coroutines stopped at their next ref use
    }

    // Steps as in apply(), plus "future" (ask for the value) and "destroy" (drop the container).
    void futureAwaitsValueOrError_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("thrown");

        QTest::newRow("next value") << QStringList{u"future"_s, u"release:7"_s} << 1007 << QString();
        QTest::newRow("settled value at once")
            << QStringList{u"release:7"_s, u"future"_s} << 1007 << QString();
        QTest::newRow("error") << QStringList{u"future"_s, u"fail"_s} << 0 << u"boom"_s;
        QTest::newRow("settled error at once") << QStringList{u"fail"_s, u"future"_s} << 0 << u"boom"_s;
        QTest::newRow("refreshing waits for the new value")
            << QStringList{u"release:1"_s, u"invalidate"_s, u"future"_s, u"release:2"_s} << 1002 << QString();
        QTest::newRow("invalidated while awaited gives the latest")
            << QStringList{u"future"_s, u"invalidate"_s, u"release:3"_s} << 1003 << QString();
        // Dropping the container ends the pending future with CancelledError, listed as cancelled.
        QTest::newRow("container destroyed") << QStringList{u"future"_s, u"destroy"_s} << 0 << u"cancelled"_s;
    }
    void futureAwaitsValueOrError() {
        QFETCH(QStringList, steps);
        QFETCH(int, expected);
        QFETCH(QString, thrown);

        auto container = std::make_unique<ProviderContainer>();
        // read starts the first computation, so slot 0 exists before any step.
        container->read(slowProvider); // starts the first computation
        // Kept in an optional so the task can be created partway through the steps and outlive the
        // container in the destroy row.
        std::optional<QCoro::Task<int>> task;
        for (const auto& step : steps) {
            if (step == u"future")
                task.emplace(container->future(slowProvider));
            else if (step == u"destroy")
                container.reset();
            else
                apply(*container, step);
        }
        QVERIFY(task);
        // Every row has settled the task by its last step, so it is already ready here.
        QVERIFY(task->isReady());
        try {
            // waitForResult rethrows the task's error, so each expected failure reaches one of the
            // catch clauses below.
            const int value = waitForResult(*task);
            // The failure message shows the value the task gave when an error was expected.
            QVERIFY2(thrown.isEmpty(), qPrintable(QString::number(value)));
            QCOMPARE(value, expected);
        } catch (const state::CancelledError&) {
            QCOMPARE(u"cancelled"_s, thrown);
        } catch (const std::runtime_error& e) {
            QCOMPARE(QString::fromUtf8(e.what()), thrown);
        }
    }

    // label watches the AsyncValue and is recomputed on each change, while next awaits the value
    // and so runs once per value.
    void dependentsFollowAsyncValues() {
        ProviderContainer container;
        QObject owner;
        QStringList labels;
        AsyncValue<int> next;
        container.listen(labelProvider, &owner, [&labels](const QString& v) { labels.append(v); });
        container.listen(nextProvider, &owner, [&next](const AsyncValue<int>& v) { next = v; });
        QVERIFY(next.isLoading());

        apply(container, u"release:5"_s);
        QCOMPARE(labels, (QStringList{u"…"_s, u"1005"_s})); // recomputed when the value arrived
        QCOMPARE(next.value(), 1006);
        QCOMPARE(counts["next"], 1); // waited, no recomputation needed

        apply(container, u"invalidate"_s); // the awaited provider starts again: so does its dependent
        // While refreshing, next keeps 1006 until the new slow value 1006 gives 1007.
        QVERIFY(next.isRefreshing());
        QCOMPARE(next.value(), 1006);
        apply(container, u"release:6"_s);
        QCOMPARE(next.value(), 1007);
        QCOMPARE(counts["next"], 2);
        QCOMPARE(labels.last(), u"1006"_s);
    }

    // A change of channel builds a new source on channel 2 and deletes the old one, while the last
    // value stays through the refresh. A throwing mapper yields an error that keeps the value, and
    // the next emission clears the error.
    void streamReplacesItsSourceWhenADependencyChanges() {
        ProviderContainer container;
        QObject owner;
        AsyncValue<int> last;
        auto subscription =
            container.listen(streamProvider, &owner, [&last](const AsyncValue<int>& v) { last = v; });
        QCOMPARE(sources.size(), 1u);
        QVERIFY(last.isLoading());

        Q_EMIT sources[0]->emitted(5);
        QCOMPARE(last.value(), 105);
        // The stream already has data, so the future resolves to 105.
        QCOMPARE(QCoro::waitFor(container.future(streamProvider)), 105);

        container.setState(channelProvider, 2);
        settle();
        QCOMPARE(sources.size(), 2u);
        QTRY_VERIFY(!sources[0]); // the old source was released
        QVERIFY(last.isRefreshing());
        QCOMPARE(last.value(), 105);

        Q_EMIT sources[1]->emitted(7);
        QCOMPARE(last.value(), 207);
        Q_EMIT sources[1]->emitted(-1);
        QVERIFY(last.hasError());
        QCOMPARE(last.value(), 207);
        Q_EMIT sources[1]->emitted(8);
        QVERIFY(last.isData());
        QCOMPARE(last.value(), 208);

        subscription.cancel(); // auto-dispose: the source goes with the last listener
        settle();
        QTRY_VERIFY(!sources[1]);
        // Once the last listener is gone and the event loop has run, the container no longer holds
        // the stream.
        QVERIFY(!container.exists(streamProvider));
    }
};

PIMBROOK_TEST_CLASS(AsyncProvidersTest)
#include "test_async_providers.moc"
