#pragma once

// Provider container: application state as a graph of providers, computed lazily, cached, and recomputed
// when what they depend on changes. Everything runs on the UI thread.
//
//   // Declaring (providers are `inline const` globals; their address is their identity):
//   inline const state::StateProvider<bool> isDemoModeProvider{"isDemoMode", false};
//   inline const state::Provider<QString> greetingProvider{"greeting", [](state::Ref& ref) {
//       return ref.watch(isDemoModeProvider) ? u"demo"_s : u"live"_s;
//   }};
//   inline const state::FutureProvider<QList<Child>> childrenProvider{
//       "children", [](state::Ref& ref) -> QCoro::Task<QList<Child>> {
//           if (ref.watch(isDemoModeProvider)) co_return demoChildren();
//           const auto profile = co_await ref.future(profileProvider); // waits, and recomputes on change
//           co_return co_await ref.read(dataServiceProvider).getChildren(profile.schoolId);
//       }};
//   inline const state::FutureProviderFamily<QList<Event>, QString> eventsProvider{
//       "events", [](state::Ref& ref, const QString& childId) -> QCoro::Task<QList<Event>> { … },
//       state::autoDispose};
//
//   // Using (a screen gets the container from its constructor):
//   m_container.listen(childrenProvider, this, [this](const state::AsyncValue<QList<Child>>& v) {
//       render(v);
//   });
//   const auto children = co_await m_container.future(childrenProvider); // value, or throws the error
//   m_container.invalidate(childrenProvider);          // recompute; the old value stays, refreshing
//   m_container.invalidate(eventsProvider);            // every argument; eventsProvider(id) for one
//   m_container.setState(isDemoModeProvider, true);
//
// Kinds
// - Provider<T>: synchronous compute from a Ref. StateProvider<T>: a value callers set.
//   NotifierProvider<N>: a Notifier<T> object with state and operations (see notifier_provider.h).
// - FutureProvider<T>: a coroutine; its state is AsyncValue<T> (loading, data, error, previous value kept
//   while refreshing and on error). StreamProvider<T>: a source that emits over time into a StreamSink<T>.
// - ProviderFamily / FutureProviderFamily / StreamProviderFamily<T, Arg>: one provider per argument
//   (`family(arg)`); Arg needs == and std::hash or qHash.
// - Option `state::autoDispose`: the state is dropped once nothing listens to or watches the provider.
//
// Rules
// - Lazy: a provider is computed on its first read, watch, listen or future, then cached.
// - ref.watch(p) records a dependency: when p changes (a new value, or invalidation), this provider is
//   recomputed, transitively and in dependency order (in a diamond, each provider once). A synchronous value
//   equal to the previous one is not a change. ref.future(p) waits for p's next settled value and recomputes
//   this provider when p starts a new computation. ref.read(p) records nothing.
// - invalidate() and changes mark providers and return at once; listened providers recompute on the next
//   turn of the event loop, others at their next use. read() always brings the provider up to date first.
// - Only the latest computation wins: a computation superseded by a newer one, or whose provider was
//   disposed, never delivers its result; its onDispose callbacks run and its next Ref call throws
//   CancelledError.
// - A throw from a compute becomes the error state (the previous value is kept).
// - Listeners are called after the container's bookkeeping, never in the middle of it; they may read,
//   invalidate or set providers, and their owners may be destroyed meanwhile. A listener goes away with its
//   owner QObject or with Subscription::cancel().
// - Provider objects must outlive every container that uses them.

#include "state/async_providers.h"
#include "state/async_value.h"
#include "state/detail/container_impl.h"
#include "state/notifier_provider.h"
#include "state/provider_container.h"
#include "state/provider_family.h"
#include "state/ref.h"
#include "state/sync_providers.h"
