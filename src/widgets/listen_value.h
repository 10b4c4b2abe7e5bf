#pragma once

// Side data a page keeps beside its body: the latest value of a provider, handed to one of the page's
// setters whenever a new one arrives (at once when there is one already). Loading and errors are left
// out: the page keeps the last value it had. A value equal to the one last handed over is not handed
// again (for types with ==), so a refresh that changes nothing costs nothing.
//
//   listenValue(container, supabaseLunchBookingsProvider, this, &ClassDetailScreen::setBookings);
//
// The listening ends with `owner`.

#include "state/provider_container.h"

#include <QObject>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>

template <typename P, typename Owner, typename Setter>
void listenValue(state::ProviderContainer& container, const P& provider, Owner* owner, Setter setter) {
    using T = typename P::ValueType;
    auto last = std::make_shared<std::optional<T>>();
    container.listen(provider, owner, [owner, setter, last](const typename P::State& state) {
        if (!state.hasValue()) return;
        if constexpr (std::equality_comparable<T>) {
            if (*last && **last == state.value()) return;
            *last = state.value();
        }
        std::invoke(setter, owner, state.value());
    });
}
