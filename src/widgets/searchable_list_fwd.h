#pragma once

// The list piece named without its template: a page header that only holds a `SearchableList<T>*` includes
// this, and the page's source includes "widgets/searchable_list.h".

#include <concepts>

template <typename T>
requires std::equality_comparable<T>
class SearchableList;
