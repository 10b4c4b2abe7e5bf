/*
 * Gives each family argument its own provider object, made on the first call with that argument
 * and then returned for every later call with an equal argument. FamilyOf owns these providers in
 * a hash map keyed by argument, and ArgHash picks std::hash or qHash for the key. The three family
 * templates differ only in the provider they build. Each one binds the argument, by value, into
 * the new provider's compute or setup, along with a pointer to the family's own stored function.
 * members() lets callers reach every provider made so far, for example to invalidate a whole
 * family.
 */
#pragma once

#include "state/async_providers.h"
#include "state/sync_providers.h"

#include <QHashFunctions>
#include <concepts>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace state {
namespace detail {

template <typename A>
concept StdHashable = requires(const A& a) {
    { std::hash<A>{}(a) } -> std::convertible_to<std::size_t>;
};

// Family arguments need == and either std::hash or qHash.
template <typename A> struct ArgHash {
    std::size_t operator()(const A& a) const {
        // Chosen at compile time: a type with std::hash uses it even if qHash also exists; the
        // others fall back to qHash with seed 0.
        if constexpr (StdHashable<A>)
            return std::hash<A>{}(a);
        else
            return static_cast<std::size_t>(qHash(a, 0));
    }
};

// Keeps one provider per argument, created on first use and kept for the life of the family, so that a
// family instance has a stable address (its identity) in every container.
template <typename P, typename Arg> class FamilyOf : public FamilyBase {
public:
    FamilyOf(const char* name, ProviderOptions options)
        : m_name(name)
        , m_options(options) {}
    // Not copyable, because each member's lambda points at this family's stored function, and a
    // provider's address is its identity.
    FamilyOf(const FamilyOf&) = delete;
    FamilyOf& operator=(const FamilyOf&) = delete;

    // A snapshot in the map's unspecified order, holding only the arguments used so far; providers
    // made later are not in it.
    std::vector<const ProviderBase*> members() const override {
        std::vector<const ProviderBase*> result;
        result.reserve(m_members.size());
        for (const auto& [arg, provider] : m_members)
            result.push_back(provider.get());
        return result;
    }

protected:
    // make is called only when the argument is missing, so an equal argument yields the same
    // provider. The reference stays valid across rehashing, since the map moves the unique_ptr,
    // not the provider.
    template <typename Make> const P& member(const Arg& arg, Make&& make) const {
        auto it = m_members.find(arg);
        if (it == m_members.end()) it = m_members.emplace(arg, make()).first;
        return *it->second;
    }

    const char* m_name;
    ProviderOptions m_options;

private:
    // Mutable so the const operator() can create members on demand; entries are never erased, so
    // members live as long as the family.
    mutable std::unordered_map<Arg, std::unique_ptr<P>, ArgHash<Arg>> m_members;
};

} // namespace detail

// Provider<T> per argument: `family(arg)` is the provider for that argument.
template <typename T, typename Arg> class ProviderFamily : public detail::FamilyOf<Provider<T>, Arg> {
public:
    using Compute = std::function<T(Ref&, const Arg&)>;

    ProviderFamily(const char* name, Compute compute, ProviderOptions options = {})
        : detail::FamilyOf<Provider<T>, Arg>(name, options)
        , m_compute(std::move(compute)) {}

    const Provider<T>& operator()(const Arg& arg) const {
        // The compute is reached through a pointer to m_compute, so the family must outlive its
        // providers. The argument is copied into the lambda, so the caller's argument may die
        // after this call.
        return this->member(arg, [&] {
            return std::make_unique<Provider<T>>(
                this->m_name, [fn = &m_compute, arg](Ref& ref) { return (*fn)(ref, arg); }, this->m_options);
        });
    }

private:
    // Must stay at this address, because every member's lambda holds a pointer to it.
    Compute m_compute;
};

// FutureProvider<T> per argument. The argument passed to the coroutine stays valid for its whole run.
template <typename T, typename Arg>
class FutureProviderFamily : public detail::FamilyOf<FutureProvider<T>, Arg> {
public:
    using Compute = std::function<QCoro::Task<T>(Ref&, const Arg&)>;

    FutureProviderFamily(const char* name, Compute compute, ProviderOptions options = {})
        : detail::FamilyOf<FutureProvider<T>, Arg>(name, options)
        , m_compute(std::move(compute)) {}

    const FutureProvider<T>& operator()(const Arg& arg) const {
        return this->member(arg, [&] {
            return std::make_unique<FutureProvider<T>>(
                this->m_name, [fn = &m_compute, arg](Ref& ref) { return (*fn)(ref, arg); }, this->m_options);
        });
    }

private:
    Compute m_compute;
};

// StreamProvider<T> per argument.
template <typename T, typename Arg>
class StreamProviderFamily : public detail::FamilyOf<StreamProvider<T>, Arg> {
public:
    using Setup = std::function<void(Ref&, const Arg&, StreamSink<T>)>;

    StreamProviderFamily(const char* name, Setup setup, ProviderOptions options = {})
        : detail::FamilyOf<StreamProvider<T>, Arg>(name, options)
        , m_setup(std::move(setup)) {}

    const StreamProvider<T>& operator()(const Arg& arg) const {
        return this->member(arg, [&] {
            // The setup gets a reference to the lambda's own copy of the argument, and the sink is
            // moved on to it.
            return std::make_unique<StreamProvider<T>>(
                this->m_name,
                [fn = &m_setup, arg](Ref& ref, StreamSink<T> sink) { (*fn)(ref, arg, std::move(sink)); },
                this->m_options);
        });
    }

private:
    Setup m_setup;
};

} // namespace state
