#pragma once

// A page body over one or more asynchronous providers: the only loading / error / empty / data switch of
// the application. It listens to the providers, renders at most once per turn of the event loop however
// many of them change, and shows
//   - loading: a centred progress circle, or what `loading` makes;
//   - error: `errorPrefix` and ErrorHandler's Italian sentence as centred text, or what `error` makes of
//     that text and of the retry action (which invalidates the providers);
//   - empty: what `empty` makes, when the first provider's value has no rows (isEmpty());
//   - data: what `build` makes from the values, in the providers' order.
//
//   scaffold.setBody(new AsyncBody(context, supabaseChildrenProvider,
//       [](const QList<ChildProfile>& children) { return new ChildrenList(children); },
//       {.empty = [] { return new EmptyState(icon, u"Nessun bambino"_s); }}));
//   new AsyncBody(context, watchAll(supabaseClassesProvider, supabaseChildrenProvider),
//       [](const QList<SchoolClass>& classes, const QList<ChildProfile>& children) { … },
//       {.loading = AsyncBody::loadingBadge(u"Caricamento classi..."_s),
//        .error = AsyncBody::errorCard(u"Errore nel recupero delle sezioni."_s)});
//
// While a provider refreshes, the content stays as it is; `build` runs again only when a new value arrives
// that differs from the values of the view shown (for value types with ==; others build on every new
// value). A page that keeps its view through a change (scroll position, a selection, a model, typed
// text) takes one more argument: `build(values…, QWidget* shown)`, where `shown` is the view `build`
// returned before when it is still the one on screen, else nullptr (first build, or after a loading,
// error or empty view); it updates `shown` in place and returns it. A replaced view is taken out of the
// body at once and deleted later, so a button inside it (retry) may replace its own view. With
// `waitForProfile`, a progress circle (named "profileProgress") stands in while nobody is signed in, and
// the error view while the read of the signed-in profile got no answer (the retry reads it again).
//
// The first render happens in the constructor: make the body after whatever `build` uses. A reply that
// arrives after the body is gone is dropped.

#include "state/provider.h"
#include "widgets/screen_context.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

class QVBoxLayout;

struct AsyncBodyOptions {
    // Put before ErrorHandler's sentence in the error text.
    QString errorPrefix = QStringLiteral("Errore: ");
    // The loading view instead of the centred progress circle.
    std::function<QWidget*()> loading;
    // The error view instead of the centred text: made from that text and the retry action.
    std::function<QWidget*(const QString& text, std::function<void()> retry)> error;
    // Shown instead of `build`'s view when the first provider's value is empty.
    std::function<QWidget*()> empty;
    // Shows a progress circle while no profile is signed in.
    bool waitForProfile = false;
    // A failed refresh leaves the content shown (a host of a whole page that must not lose its state).
    bool keepContentOnError = false;
    // The first content waits for settled values: a value still being recomputed may be stale (the
    // previous account's). Later refreshes keep the content as usual.
    bool settledFirst = false;
};

// Several providers for one body: watchAll(supabaseClassesProvider, supabaseChildrenProvider).
template <typename... P> struct WatchedProviders { std::tuple<const P*...> providers; };
template <typename... P> WatchedProviders<P...> watchAll(const P&... providers) {
    return {{&providers...}};
}

namespace detail {

// The providers and the build function of a body, without their types.
class AsyncBodySource {
public:
    enum class Reading { loading, error, data };
    virtual ~AsyncBodySource() = default;
    // `changed(settled)`: settled when a value or an error arrived, not when a computation started.
    virtual void listen(state::ProviderContainer& container, QObject* owner,
                        std::function<void(bool)> changed) = 0;
    virtual void invalidate(state::ProviderContainer& container) = 0;
    // Reads the providers now: an error that is not being retried first, then data once every provider has
    // a value (also while refreshing), else loading. `error` is set for an error; `refreshing` tells
    // whether any provider is computing.
    virtual Reading read(state::ProviderContainer& container, std::exception_ptr& error,
                         bool& refreshing) = 0;
    virtual bool readIsEmpty() const = 0;
    // True when the values read equal those of the last build (and can be compared).
    virtual bool readIsBuilt() const = 0;
    // Builds from the values read; `shown` is the view of the last build when still on screen.
    virtual QWidget* build(QWidget* shown) = 0;
};

template <typename P>
concept AsyncProvider = requires {
    typename P::ValueType;
}
&&std::same_as<typename P::State, state::AsyncValue<typename P::ValueType>>;

template <typename Build, typename... P> class AsyncBodySourceOf final : public AsyncBodySource {
public:
    using Values = std::tuple<typename P::ValueType...>;

    AsyncBodySourceOf(std::tuple<const P*...> providers, Build build)
        : m_providers(providers)
        , m_build(std::move(build)) {}

    void listen(state::ProviderContainer& container, QObject* owner,
                std::function<void(bool)> changed) override {
        std::apply(
            [&](const auto*... provider) {
                (container.listen(
                     *provider, owner, [changed](const auto& value) { changed(!value.isLoading()); }, false),
                 ...);
            },
            m_providers);
    }

    void invalidate(state::ProviderContainer& container) override {
        std::apply([&](const auto*... provider) { (container.invalidate(*provider), ...); }, m_providers);
    }

    Reading read(state::ProviderContainer& container, std::exception_ptr& error, bool& refreshing) override {
        auto states =
            std::apply([&](const auto*... provider) { return std::make_tuple(container.read(*provider)...); },
                       m_providers);
        bool settledError = false;
        bool allValues = true;
        const auto look = [&](const auto& value) {
            if (!settledError && value.hasError() && !value.isLoading()) {
                settledError = true;
                error = value.error();
            }
            allValues = allValues && value.hasValue();
            refreshing = refreshing || value.isLoading();
        };
        std::apply([&](const auto&... value) { (look(value), ...); }, states);
        if (allValues)
            m_read = std::apply([](const auto&... value) { return Values(value.value()...); }, states);
        else
            m_read.reset();
        if (settledError) return Reading::error;
        return allValues ? Reading::data : Reading::loading;
    }

    bool readIsEmpty() const override {
        using First = std::tuple_element_t<0, Values>;
        if constexpr (requires(const First& first) { first.isEmpty(); })
            return m_read && std::get<0>(*m_read).isEmpty();
        else
            return false;
    }

    bool readIsBuilt() const override {
        if constexpr ((std::equality_comparable<typename P::ValueType> && ...))
            return m_read && m_built && *m_read == *m_built;
        else
            return false;
    }

    QWidget* build(QWidget* shown) override {
        if constexpr ((std::equality_comparable<typename P::ValueType> && ...)) m_built = m_read;
        return std::apply(
            [this, shown](const auto&... value) {
                if constexpr (std::invocable<Build&, const typename P::ValueType&..., QWidget*>)
                    return m_build(value..., shown);
                else
                    return m_build(value...);
            },
            *m_read);
    }

private:
    std::tuple<const P*...> m_providers;
    Build m_build;
    std::optional<Values> m_read;
    std::optional<Values> m_built; // the values of the view `build` made last
};

} // namespace detail

class AsyncBody : public QWidget {
    Q_OBJECT

public:
    enum class State { loading, error, empty, data };
    Q_ENUM(State)

    template <detail::AsyncProvider P, typename Build>
    AsyncBody(const ScreenContext& context, const P& provider, Build build, AsyncBodyOptions options = {},
              QWidget* parent = nullptr)
        : AsyncBody(context, std::move(options), parent) {
        start(std::make_unique<detail::AsyncBodySourceOf<Build, P>>(std::tuple<const P*>(&provider),
                                                                    std::move(build)));
    }

    template <detail::AsyncProvider... P, typename Build>
    AsyncBody(const ScreenContext& context, WatchedProviders<P...> providers, Build build,
              AsyncBodyOptions options = {}, QWidget* parent = nullptr)
        : AsyncBody(context, std::move(options), parent) {
        start(
            std::make_unique<detail::AsyncBodySourceOf<Build, P...>>(providers.providers, std::move(build)));
    }

    ~AsyncBody() override;

    // The badge with its message (SchoolLoadingWidget) and the card with its fixed text and its retry
    // button (SchoolErrorWidget): the lists' shared panels.
    static std::function<QWidget*()> loadingBadge(const QString& message);
    static std::function<QWidget*(const QString&, std::function<void()>)> errorCard(const QString& message);

    State state() const { return m_state; }
    // What the body shows now: a state view or the view `build` returned.
    QWidget* view() const { return m_view; }
    // errorPrefix and ErrorHandler's sentence for the error shown; empty unless state() is error.
    QString errorText() const { return m_state == State::error ? m_errorText : QString(); }

    // What a retry button does: reads every provider again.
    void retry();
    // Builds the content again from the values it shows, though they have not changed: for a page whose
    // view also draws what it reads beside the providers. Does nothing until the content is shown.
    void rebuild();

Q_SIGNALS:
    void stateChanged(AsyncBody::State state);

private:
    enum class Shown { nothing, waitingForProfile, loading, error, empty, data };

    AsyncBody(const ScreenContext& context, AsyncBodyOptions options, QWidget* parent);
    void start(std::unique_ptr<detail::AsyncBodySource> source);
    void scheduleRender();
    void render();
    // True while no profile is signed in; `unread` is set when its read got no answer.
    bool profileMissing(std::exception_ptr& unread) const;
    void present(Shown shown, State state, QWidget* view);

    ScreenContext m_context;
    AsyncBodyOptions m_options;
    std::unique_ptr<detail::AsyncBodySource> m_source;
    QVBoxLayout* m_layout = nullptr;
    QPointer<QWidget> m_view;
    std::unique_ptr<QWidget> m_retired; // replaced views until their deletion
    Shown m_shown = Shown::nothing;
    State m_state = State::loading;
    QString m_errorText;
    bool m_renderPending = false;
    bool m_rebuildWanted = false;
    bool m_settledSinceBuild = true;
    bool m_started = false;
};
