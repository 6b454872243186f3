#pragma once

#include <QLatin1String>
#include <QString>
#include <array>
#include <optional>
#include <span>

// Closed enumerations that persist or name themselves by a string raw value share these two entry points,
// specialised next to each enumeration: fromRawValue<AppLanguage>(stored), allCases<LocalizedKey>().
template <typename E> std::optional<E> fromRawValue(const QString& raw);
template <typename E> std::span<const E> allCases();

// Helpers for an enumeration described by one row per case, each row with a `value` and a Latin-1 `raw`.
namespace rawvalue {

// True when row i describes case i, so a case can index its own row.
template <typename Row, size_t N> constexpr bool inDeclarationOrder(const std::array<Row, N>& rows) {
    for (size_t i = 0; i < N; ++i) {
        if (static_cast<size_t>(rows[i].value) != i)
            return false;
    }
    return true;
}

template <typename Row, size_t N> constexpr auto values(const std::array<Row, N>& rows) {
    std::array<decltype(Row::value), N> out{};
    for (size_t i = 0; i < N; ++i)
        out[i] = rows[i].value;
    return out;
}

// Exact match: no trimming, no case folding.
template <typename Row, size_t N>
std::optional<decltype(Row::value)> find(const std::array<Row, N>& rows, const QString& raw) {
    for (const Row& row : rows) {
        if (raw == QLatin1String(row.raw))
            return row.value;
    }
    return std::nullopt;
}

} // namespace rawvalue
