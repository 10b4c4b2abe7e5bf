#pragma once

#include "state/detail/node.h"
#include "state/provider_container.h"
#include "state/ref.h"

#include <concepts>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace state {

template <typename T> class Provider;
template <typename T> class StateProvider;

namespace detail {

// Holds a synchronous value. Storing an equal value (for types with ==) is not a change, so dependents of a
// recomputed provider that yields the same value are left alone.
template <typename T> class SyncNode : public TypedNode<T> {
public:
    using TypedNode<T>::TypedNode;

    const T* listenerState() const override { return m_error || !m_value ? nullptr : &*m_value; }

    const T& get() const {
        if (m_error) std::rethrow_exception(m_error);
        if (!m_value) throw std::logic_error(std::string("provider has no value: ") + this->provider.name());
        return *m_value;
    }

    void store(T value) {
        if constexpr (std::equality_comparable<T>) {
            if (m_value && !m_error && *m_value == value) return;
        }
        m_error = nullptr;
        m_value.reset();
        m_value.emplace(std::move(value));
        this->changed(WatchValue);
    }

    void storeError(std::exception_ptr error) {
        m_error = std::move(error);
        this->changed(WatchValue);
    }

private:
    std::optional<T> m_value;
    std::exception_ptr m_error;
};

template <typename T> class ComputedNode : public SyncNode<T> {
public:
    using SyncNode<T>::SyncNode;
    void compute(const std::shared_ptr<Ref>& ref) override {
        const auto& provider = static_cast<const Provider<T>&>(this->provider);
        try {
            this->store(provider.computeFunction()(*ref));
        } catch (...) {
            this->storeError(std::current_exception());
        }
    }
};

template <typename T> class StateNode : public SyncNode<T> {
public:
    using SyncNode<T>::SyncNode;
    void compute(const std::shared_ptr<Ref>& ref) override {
        const auto& provider = static_cast<const StateProvider<T>&>(this->provider);
        try {
            this->store(provider.initialFunction()(*ref));
        } catch (...) {
            this->storeError(std::current_exception());
        }
    }
};

} // namespace detail

// A value computed synchronously from other providers, kept until one of the providers it watches changes.
// The compute should not throw: a throw is rethrown to every reader.
template <typename T> class Provider : public detail::ProviderBase {
public:
    using ValueType = T;
    using State = T;
    using Node = detail::ComputedNode<T>;
    using Compute = std::function<T(Ref&)>;

    Provider(const char* name, Compute compute, ProviderOptions options = {})
        : ProviderBase(name, options)
        , m_compute(std::move(compute)) {}

    std::shared_ptr<detail::NodeBase> createNode(ProviderContainer& container) const override {
        return std::make_shared<Node>(container, *this);
    }
    static const T& readState(const Node& node) { return node.get(); }
    const Compute& computeFunction() const { return m_compute; }

private:
    Compute m_compute;
};

// A value that callers set (`container.setState(p, v)`). Its initial value may be computed; when a provider
// that this initial computation watches changes, the value goes back to the new initial value.
template <typename T> class StateProvider : public detail::ProviderBase {
public:
    using ValueType = T;
    using State = T;
    using Node = detail::StateNode<T>;
    using Initial = std::function<T(Ref&)>;

    StateProvider(const char* name, T initial, ProviderOptions options = {})
        : ProviderBase(name, options)
        , m_initial([initial](Ref&) { return initial; }) {}
    StateProvider(const char* name, Initial initial, ProviderOptions options = {})
        : ProviderBase(name, options)
        , m_initial(std::move(initial)) {}

    std::shared_ptr<detail::NodeBase> createNode(ProviderContainer& container) const override {
        return std::make_shared<Node>(container, *this);
    }
    static const T& readState(const Node& node) { return node.get(); }
    template <typename V> static void assign(Node& node, V&& value) { node.store(T(std::forward<V>(value))); }
    const Initial& initialFunction() const { return m_initial; }

private:
    Initial m_initial;
};

} // namespace state
