/*
 * Checks when a ProviderContainer creates, keeps and disposes providers. autoDispose providers are
 * disposed when their last subscription, owner or dependent goes, while keep-alive providers stay
 * cached until the container itself is destroyed. Family keys behave as separate providers that
 * can be invalidated singly or together. Compute functions and onDispose callbacks bump counters
 * in lifetimeCounts, which init() clears, so lifetime is judged by those counts and by exists().
 */
#include "parking.h"
#include "state/provider.h"
#include "test_registry.h"

#include <QPointer>
#include <QTest>
#include <map>
#include <optional>
#include <string>

using namespace Qt::StringLiterals;
using state::AsyncValue;
using state::ProviderContainer;
using state::Ref;

namespace {

std::map<std::string, int> lifetimeCounts;

const state::StateProvider<int> baseProvider{"base", 1};

// Computes base*10 and registers a dispose callback on every computation, so each disposal or
// superseded computation adds one to "disposable disposed".
const state::Provider<int> disposableProvider{"disposable",
                                              [](Ref& ref) {
                                                  ++lifetimeCounts["disposable"];
                                                  ref.onDispose(
                                                      [] { ++lifetimeCounts["disposable disposed"]; });
                                                  return ref.watch(baseProvider) * 10;
                                              },
                                              state::autoDispose};
// Keeps `disposable` alive while it is itself used.
const state::Provider<int> holderProvider{
    "holder", [](Ref& ref) { return ref.watch(disposableProvider) + 1; }, state::autoDispose};
const state::Provider<int> cachedProvider{"cached", [](Ref& ref) {
                                              ++lifetimeCounts["cached"];
                                              ref.onDispose([] { ++lifetimeCounts["cached disposed"]; });
                                              return ref.watch(baseProvider) * 100;
                                          }};

// Keyed by an optional name. A missing name greets "all" and is counted under "-". Every key
// watches base, so a base change recomputes each live key.
const state::FutureProviderFamily<QString, std::optional<QString>> greetingFamily{
    "greeting", [](Ref& ref, const std::optional<QString>& name) -> QCoro::Task<QString> {
        ++lifetimeCounts["greeting " + name.value_or(u"-"_s).toStdString()];
        const int base = ref.watch(baseProvider);
        co_return u"hi %1 %2"_s.arg(name.value_or(u"all"_s)).arg(base);
    }};

} // namespace

class ProviderLifetimeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { lifetimeCounts.clear(); }

    // How the last use goes: "cancel" the subscription, destroy its "owner", or "dependent" (the listened
    // provider that watched it goes first).
    void autoDisposeWhenTheLastUserGoes_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("autoDispose");

        QTest::newRow("subscription cancelled") << u"cancel"_s << true;
        QTest::newRow("owner destroyed") << u"owner"_s << true;
        QTest::newRow("last dependent disposed") << u"dependent"_s << true;
        QTest::newRow("keep-alive provider stays cached") << u"owner"_s << false;
    }
    void autoDisposeWhenTheLastUserGoes() {
        QFETCH(QString, how);
        QFETCH(bool, autoDispose);

        const auto& provider = autoDispose ? disposableProvider : cachedProvider;
        const std::string name = autoDispose ? "disposable" : "cached";
        // In the "dependent" case the listeners hold holder, which in turn holds the provider
        // under test.
        const auto& listened = how == u"dependent" ? holderProvider : provider;

        ProviderContainer container;
        QObject stays;
        auto* owner = new QObject;
        QList<int> seenByStaying;
        QList<int> seenByLeaving;
        // Both listeners receive the value at listen time, which is the single entry each list has
        // at the end.
        auto first = container.listen(listened, &stays, [&](const int& v) { seenByStaying.append(v); });
        auto second = container.listen(listened, owner, [&](const int& v) { seenByLeaving.append(v); });

        first.cancel(); // one user left: still alive
        settle();
        QVERIFY(container.exists(provider));

        if (how == u"cancel")
            second.cancel();
        else
            delete owner;
        // Deleting the owner also ends the subscription, so both paths leave it inactive.
        QVERIFY(!second.isActive());
        container.setState(baseProvider, 2); // nobody hears this any more
        settle();

        QCOMPARE(seenByStaying.size(), 1);
        QCOMPARE(seenByLeaving.size(), 1);
        // Keep-alive cached survives losing its listeners, while disposable goes. holder exists in
        // no case: either it was never used, or it was disposed with its last listener.
        QCOMPARE(container.exists(provider), !autoDispose);
        QCOMPARE(container.exists(holderProvider), false);
        // Disposed, or (kept) its computation was superseded by the change: either way the callbacks ran
        // once.
        QCOMPARE(lifetimeCounts[name + " disposed"], 1);

        // Used again: created afresh (or, when cached, brought up to date once).
        QCOMPARE(container.read(listened), how == u"dependent" ? 21 : (autoDispose ? 20 : 200));
        // One computation for the first listen and one for the re-read. The values are base 2
        // times 10 or 100, plus 1 through holder.
        QCOMPARE(lifetimeCounts[name], 2);
        // Only the cancel path left the owner alive, so it is freed here.
        if (how == u"cancel") delete owner;
    }

    void disposalRunsCallbacksWhenTheContainerGoes() {
        {
            ProviderContainer container;
            QCOMPARE(container.read(cachedProvider), 100);
        }
        // cached is keep-alive, so its dispose callback runs only when the container leaves the
        // scope.
        QCOMPARE(lifetimeCounts["cached disposed"], 1);
    }

    void familyKeysAreSeparateProviders_data() {
        QTest::addColumn<bool>("wholeFamily");
        QTest::newRow("one key") << false;
        QTest::newRow("whole family") << true;
    }
    void familyKeysAreSeparateProviders() {
        QFETCH(bool, wholeFamily);

        const std::optional<QString> anna = u"anna"_s;
        const std::optional<QString> bruno = u"bruno"_s;
        const std::optional<QString> none;
        // The same name given as an optional or as a plain QString resolves to one provider
        // object, and the empty optional is a key of its own.
        QCOMPARE(&greetingFamily(anna), &greetingFamily(u"anna"_s));
        QVERIFY(&greetingFamily(anna) != &greetingFamily(bruno));
        QVERIFY(&greetingFamily(none) != &greetingFamily(anna));

        ProviderContainer container;
        QObject owner;
        std::map<QString, QString> latest;
        // Only states holding a value are recorded, keyed by the name or "-".
        for (const auto& key : {anna, bruno, none}) {
            container.listen(greetingFamily(key), &owner, [&latest, key](const AsyncValue<QString>& v) {
                if (v.hasValue()) latest[key.value_or(u"-"_s)] = v.value();
            });
        }
        // These are compared before any settle(), so the greetings must already have been
        // delivered by the time listen returns.
        QCOMPARE(latest[u"anna"_s], u"hi anna 1"_s);
        QCOMPARE(latest[u"-"_s], u"hi all 1"_s);

        if (wholeFamily)
            container.invalidate(greetingFamily);
        else
            container.invalidate(greetingFamily, anna);
        settle();

        // anna is recomputed in both cases; bruno and the empty key only when the whole family is
        // invalidated.
        QCOMPARE(lifetimeCounts["greeting anna"], 2);
        QCOMPARE(lifetimeCounts["greeting bruno"], wholeFamily ? 2 : 1);
        QCOMPARE(lifetimeCounts["greeting -"], wholeFamily ? 2 : 1);

        container.setState(baseProvider, 5); // a shared dependency reaches every key
        settle();
        // Base 5 reaches bruno and the empty key even when only anna was invalidated.
        QCOMPARE(latest[u"bruno"_s], u"hi bruno 5"_s);
        QCOMPARE(latest[u"-"_s], u"hi all 5"_s);
    }
};

PIMBROOK_TEST_CLASS(ProviderLifetimeTest)
#include "test_provider_lifetime.moc"
