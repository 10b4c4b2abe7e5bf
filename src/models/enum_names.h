#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstddef>
#include <optional>

namespace models {

// Enumerations are stored by a fixed text per enumerator, listed in enumerator order.
template <typename E, std::size_t N>
std::optional<E> enumFromName(const std::array<QStringView, N>& names, QStringView text) {
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == text) return static_cast<E>(i);
    }
    return std::nullopt;
}

template <typename E, std::size_t N> QString enumName(const std::array<QStringView, N>& names, E value) {
    const auto index = static_cast<std::size_t>(value);
    return index < N ? names[index].toString() : QString();
}

} // namespace models
