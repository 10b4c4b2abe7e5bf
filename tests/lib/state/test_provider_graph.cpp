/*
 * Builds a small graph of int and bool providers over one StateProvider and checks how a
 * ProviderContainer recomputes, notifies, caches and prunes them. Every compute function bumps a
 * per-name counter in computes, which init() clears before each test, so expected counts start
 * from zero. The providers are file-level constants shared by all tests, while each test makes its
 * own container. A test sets state, calls settle() to let queued work finish, then compares
 * listener notifications, read() results and counters.
 */
#include "parking.h"
#include "state/provider.h"
#include "test_registry.h"

#include <QPointer>
#include <QTest>
#include <map>
#include <string>

using namespace Qt::StringLiterals;
using state::ProviderContainer;
using state::Ref;

namespace {

// Keyed by provider name and bumped once per computation. It is shared by every test, so it relies
// on init() clearing it.
std::map<std::string, int> computes;

// Source starts at 1, which gives the starting values doubled 2, plusOne 2, tenfold 20, sum 4 and
// parity 1.
const state::StateProvider<int> sourceProvider{"source", 1};
const state::Provider<int> doubledProvider{"doubled", [](Ref& ref) {
                                               ++computes["doubled"];
                                               return ref.watch(sourceProvider) * 2;
                                           }};
const state::Provider<int> plusOneProvider{"plusOne", [](Ref& ref) {
                                               ++computes["plusOne"];
                                               return ref.watch(sourceProvider) + 1;
                                           }};
// source -> doubled -> tenfold
const state::Provider<int> tenfoldProvider{"tenfold", [](Ref& ref) {
                                               ++computes["tenfold"];
                                               return ref.watch(doubledProvider) * 10;
                                           }};
// source -> doubled, plusOne -> sum
const state::Provider<int> sumProvider{"sum", [](Ref& ref) {
                                           ++computes["sum"];
                                           return ref.watch(doubledProvider) + ref.watch(plusOneProvider);
                                       }};
// source -> isOdd -> parity: parity only changes when isOdd does
const state::Provider<bool> isOddProvider{"isOdd", [](Ref& ref) {
                                              // For sources 1 and 3 this yields true both times,
                                              // which is what lets parity skip recomputation in
                                              // the "equal intermediate value" row.
                                              ++computes["isOdd"];
                                              return ref.watch(sourceProvider) % 2 != 0;
                                          }};
const state::Provider<int> parityProvider{"parity", [](Ref& ref) {
                                              ++computes["parity"];
                                              return ref.watch(isOddProvider) ? 1 : 0;
                                          }};
// Depends on source only while the switch is on.
const state::StateProvider<bool> switchProvider{"switch", true};
// When the switch is false, watch(sourceProvider) is never called, so that computation records no
// dependency on source.
const state::Provider<int> switchedProvider{"switched", [](Ref& ref) {
                                                ++computes["switched"];
                                                return ref.watch(switchProvider) ? ref.watch(sourceProvider)
                                                                                 : -1;
                                            }};

// Maps a row's target name to its provider. at() throws std::out_of_range for unknown names. All
// three entries are Provider<int>, which keeps the caller's static_cast back from the base pointer
// valid.
const state::detail::ProviderBase* providerNamed(const QString& name) {
    static const std::map<QString, const state::Provider<int>*> providers{
        {u"tenfold"_s, &tenfoldProvider}, {u"sum"_s, &sumProvider}, {u"parity"_s, &parityProvider}};
    return providers.at(name);
}

// build() watches source, so a source change rebuilds the state as source*100. increment() uses
// read(), which adds the current source without creating a dependency.
class CounterNotifier : public state::Notifier<int> {
public:
    void increment() { setState(state() + ref().read(sourceProvider)); }

protected:
    int build(Ref& ref) override { return ref.watch(sourceProvider) * 100; }
};
const state::NotifierProvider<CounterNotifier> counterProvider{"counter"};

} // namespace

class ProviderGraphTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { computes.clear(); }

    void recomputesDependentsOnce_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("newSource");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("notifications");
        QTest::addColumn<QStringList>(
            "counted"); // name=computations, after the first computation and the change

        // Trace: listening gives 20 (1*2*10). Setting source to 3 gives doubled 6 and tenfold 60,
        // so there are two notifications and each node computes twice.
        QTest::newRow("chain") << u"tenfold"_s << 3 << 60 << 2 << QStringList{u"doubled=2"_s, u"tenfold=2"_s};
        // Source 3 gives 6 + 4 = 10. sum computes twice in total, not once per changed parent.
        QTest::newRow("diamond computes the join once")
            << u"sum"_s << 3 << 10 << 2 << QStringList{u"doubled=2"_s, u"plusOne=2"_s, u"sum=2"_s};
        // Source 3 is still odd, so isOdd recomputes to an equal value and parity keeps its single
        // computation and its one notification.
        QTest::newRow("equal intermediate value stops propagation")
            << u"parity"_s << 3 << 1 << 1 << QStringList{u"isOdd=2"_s, u"parity=1"_s};
        QTest::newRow("changed intermediate value propagates")
            << u"parity"_s << 2 << 0 << 2 << QStringList{u"isOdd=2"_s, u"parity=2"_s};
        // Source 1 equals the initial value, so nothing recomputes and only the first value is
        // delivered.
        QTest::newRow("setting an equal source changes nothing")
            << u"sum"_s << 1 << 4 << 1 << QStringList{u"doubled=1"_s, u"plusOne=1"_s, u"sum=1"_s};
    }
    void recomputesDependentsOnce() {
        QFETCH(QString, target);
        QFETCH(int, newSource);
        QFETCH(int, expected);
        QFETCH(int, notifications);
        QFETCH(QStringList, counted);

        ProviderContainer container;
        QObject owner;
        QList<int> seen;
        const auto& provider = static_cast<const state::Provider<int>&>(*providerNamed(target));
        // The rows with no effective change still expect one notification, so the value at listen
        // time counts in seen.
        container.listen(provider, &owner, [&seen](const int& v) { seen.append(v); });

        container.setState(sourceProvider, newSource);
        settle();

        QCOMPARE(seen.size(), notifications);
        // last() needs a non-empty list, which holds because every row expects at least one
        // notification.
        QCOMPARE(seen.last(), expected);
        for (const auto& entry : counted) {
            const auto parts = entry.split(u'=');
            // Each entry has the form "name=count", split on '=' into the counter key and its
            // expected value.
            QVERIFY2(computes[parts[0].toStdString()] == parts[1].toInt(), qPrintable(entry));
        }
    }

    void readIsLazyAndBringsValuesUpToDate() {
        ProviderContainer container;
        QVERIFY(!container.exists(sumProvider));
        QCOMPARE(computes["sum"], 0);

        container.setState(sourceProvider, 4);
        // 4*2 + (4+1) = 13, and next 5*2 + 6 = 16, each computed by read() alone.
        QCOMPARE(container.read(sumProvider), 13); // no listener and no event loop turn needed
        container.setState(sourceProvider, 5);
        QCOMPARE(container.read(sumProvider), 16);
        QCOMPARE(computes["sum"], 2);

        // Nobody listens: a change marks it but does not compute it until it is read again.
        container.setState(sourceProvider, 6);
        settle();
        // With no listener, the change only marks sum. The next read computes 6*2 + 7 = 19.
        QCOMPARE(computes["sum"], 2);
        QCOMPARE(container.read(sumProvider), 19);
    }

    void dropsDependenciesNoLongerWatched() {
        ProviderContainer container;
        QCOMPARE(container.read(switchedProvider), 1);
        container.setState(switchProvider, false);
        QCOMPARE(container.read(switchedProvider), -1);
        container.setState(sourceProvider, 9); // no longer watched
        QCOMPARE(container.read(switchedProvider), -1);
        // Only the first read and the read after the switch flip computed. The source change to 9
        // arrived after the dependency was dropped.
        QCOMPARE(computes["switched"], 2);
        container.setState(switchProvider, true);
        // Turning the switch back on recomputes, re-watches source and sees the 9 set earlier.
        QCOMPARE(container.read(switchedProvider), 9);
    }

    void notifierKeepsItsObjectAcrossRebuilds() {
        ProviderContainer container;
        auto* notifier = &container.notifier(counterProvider);
        QCOMPARE(container.read(counterProvider), 100);
        // 100 + source 1 = 101. The state is set through the same notifier object that build()
        // produced.
        notifier->increment();
        QCOMPARE(container.read(counterProvider), 101);
        container.setState(counterProvider, 7);
        QCOMPARE(container.read(counterProvider), 7);

        container.setState(sourceProvider, 2); // build() watched the source: back to the new initial value
        QCOMPARE(container.read(counterProvider), 200);
        QCOMPARE(&container.notifier(counterProvider), notifier);

        // Source 3 rebuilds to 300 before increment() runs, so the sum is 300 + 3 = 303 rather
        // than 200 + 3.
        container.setState(sourceProvider, 3); // an operation right after the change sees the rebuilt state
        notifier->increment();
        QCOMPARE(container.read(counterProvider), 303);
    }

    // The false fourth argument suppresses the value at listen time, so firstSeen starts at 6.
    // Trace: source 3 gives 6, and the listener sets source 6. That gives 12 and it sets 12. That
    // gives 24, which is not below 20, so it stops.
    void listenersMayChangeStateAndDestroyOtherOwners() {
        ProviderContainer container;
        auto* second = new QObject;
        QPointer<QObject> secondGuard(second);
        QObject first;
        QList<int> firstSeen;
        QList<int> secondSeen;
        container.listen(
            doubledProvider, &first,
            [&](const int& v) {
                firstSeen.append(v);
                // Only the first call deletes anything: after that the QPointer is null, and
                // deleting a null pointer does nothing.
                delete secondGuard.data(); // the other listener's owner goes mid-notification
                if (v < 20) container.setState(sourceProvider, v); // re-entrant change: doubles again
            },
            false);
        container.listen(
            doubledProvider, second, [&](const int& v) { secondSeen.append(v); }, false);

        container.setState(sourceProvider, 3);
        // QTRY_COMPARE spins the event loop until the re-entrant changes settle at 24 or the
        // timeout passes.
        QTRY_COMPARE(container.read(doubledProvider), 24);
        settle();
        QCOMPARE(firstSeen, (QList<int>{6, 12, 24}));
        // The second listener never hears a value, because its owner is deleted during the first
        // notification, before its turn.
        QVERIFY(secondSeen.isEmpty());
        QVERIFY(!secondGuard);
    }

    void dependencyCycleIsAnError() {
        ProviderContainer container;
        // Reading cycleA watches cycleB, which watches cycleA again; the container reports this
        // with std::logic_error.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, container.read(cycleA));
    }

private:
    // Both are declared as static members before either is defined, so each lambda can name the
    // other.
    static const state::Provider<int> cycleA;
    static const state::Provider<int> cycleB;
};

const state::Provider<int> ProviderGraphTest::cycleA{"cycleA",
                                                     [](Ref& ref) { return ref.watch(cycleB) + 1; }};
const state::Provider<int> ProviderGraphTest::cycleB{"cycleB",
                                                     [](Ref& ref) { return ref.watch(cycleA) + 1; }};

PIMBROOK_TEST_CLASS(ProviderGraphTest)
#include "test_provider_graph.moc"
