#pragma once

#include "state/sync_providers.h"

#include <functional>
#include <memory>

namespace state {

template <typename N> class NotifierProvider;

namespace detail {
template <typename N> class NotifierNode;
}

// A small object that holds a value and the operations that change it. Subclass it, return the initial
// value from build() (which may watch providers: when one changes, build() runs again on the same object),
// and change the value with setState().
//
//     class CounterNotifier : public state::Notifier<int> {
//     public:
//         void increment() { setState(state() + 1); }
//     protected:
//         int build(state::Ref&) override { return 0; }
//     };
//     inline const state::NotifierProvider<CounterNotifier> counterProvider{"counter"};
//     container.notifier(counterProvider).increment();
template <typename T> class Notifier {
public:
    using ValueType = T;

    virtual ~Notifier() = default;

    // The current value (rebuilt first if a provider that build() watched has changed).
    const T& state() const {
        m_node->refresh();
        return m_node->get();
    }
    // Listeners and dependents see the new value; an equal value changes nothing.
    void setState(T value) {
        detail::Batch batch(m_node->container);
        m_node->store(std::move(value));
    }

protected:
    virtual T build(Ref& ref) = 0;

    // The ref of the latest build (run again first if a provider it watched changed since); use it to read
    // other providers from the operations.
    Ref& ref() const {
        m_node->refresh();
        return *m_node->ref;
    }
    ProviderContainer& container() const { return m_node->container; }

private:
    template <typename N> friend class detail::NotifierNode;

    detail::SyncNode<T>* m_node = nullptr;
};

namespace detail {

template <typename N> class NotifierNode : public SyncNode<typename N::ValueType> {
public:
    using SyncNode<typename N::ValueType>::SyncNode;

    void compute(const std::shared_ptr<Ref>& ref) override {
        try {
            if (!m_notifier) {
                m_notifier = static_cast<const NotifierProvider<N>&>(this->provider).factory()();
                static_cast<Notifier<typename N::ValueType>&>(*m_notifier).m_node = this;
            }
            this->store(static_cast<Notifier<typename N::ValueType>&>(*m_notifier).build(*ref));
        } catch (...) {
            this->storeError(std::current_exception());
        }
    }
    N& notifier() { return *m_notifier; }

private:
    std::unique_ptr<N> m_notifier;
};

} // namespace detail

// Provides the notifier N (one per container) and its value. N must derive from Notifier<T>; it is created
// with its default constructor unless a factory is given.
template <typename N> class NotifierProvider : public detail::ProviderBase {
public:
    using NotifierType = N;
    using ValueType = typename N::ValueType;
    using State = ValueType;
    using Node = detail::NotifierNode<N>;
    using Factory = std::function<std::unique_ptr<N>()>;

    explicit NotifierProvider(const char* name, ProviderOptions options = {})
        : ProviderBase(name, options)
        , m_factory([] { return std::make_unique<N>(); }) {}
    NotifierProvider(const char* name, Factory factory, ProviderOptions options = {})
        : ProviderBase(name, options)
        , m_factory(std::move(factory)) {}

    std::shared_ptr<detail::NodeBase> createNode(ProviderContainer& container) const override {
        return std::make_shared<Node>(container, *this);
    }
    static const ValueType& readState(const Node& node) { return node.get(); }
    template <typename V> static void assign(Node& node, V&& value) {
        static_cast<Notifier<ValueType>&>(node.notifier()).setState(ValueType(std::forward<V>(value)));
    }
    static N& notifierOf(Node& node) { return node.notifier(); }
    const Factory& factory() const { return m_factory; }

private:
    Factory m_factory;
};

} // namespace state
