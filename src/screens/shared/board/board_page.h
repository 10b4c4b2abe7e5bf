#pragma once

// What the boards and archives of every role share as pages.

#include "widgets/async_body.h"
#include "widgets/searchable_list.h"
#include "widgets/text_field.h" // the list's inline search field accessor needs the full type

#include <QMargins>
#include <QString>
#include <functional>

class FloatingActionButton;
class PageScaffold;
class QLabel;
class QVBoxLayout;
class QWidget;
class ScreenContext;

namespace board {

// The back arrow closes the page when there is one beneath it, and otherwise goes to the parent's home.
void backOrParentHome(PageScaffold& scaffold, const ScreenContext& context);

// The page's floating button that opens its composer.
FloatingActionButton* composerButton(QWidget* page, char32_t icon, const QString& text,
                                     const QString& objectName, std::function<void()> open);

// When a board's body shows its empty text, besides after a failed first load (a failed reload keeps the
// board last shown).
struct EmptyShown {
    bool whileLoading = false;
    bool forNoItems = false;
};
AsyncBodyOptions bodyOptions(std::function<QWidget*()> empty, EmptyShown when = {});

// Room around a board's cards: the last card clears the floating button.
inline constexpr QMargins cardMargins{16, 16, 16, 88};

// The column of cards laid on `list` (a board with more than its cards, e.g. an "older" button under them).
QVBoxLayout* cardColumn(QWidget* list, const QString& objectName);

// The cards of `items` in their order, each made only as it scrolls near the view: a board of a year
// shows its first cards at once.
template <typename T>
SearchableList<T>* lazyCards(const QList<T>& items, std::function<QWidget*(const T&)> makeCard,
                             QWidget* parent) {
    SearchableListOptions<T> options;
    options.id = [](const T& item) { return item.id; };
    options.makeRow = std::move(makeCard);
    options.look.batch = 6; // a card is about a sixth of a window
    auto* cards = new SearchableList<T>(std::move(options), parent);
    cards->setObjectName(QStringLiteral("cards"));
    cards->setItems(items);
    return cards;
}

} // namespace board
