#pragma once

// A list over a QList<T> with a row builder: a search (accent- and case-insensitive, on a key the caller
// gives), optional filter chips, a sort, optional section headings, a result count and the views for
// "nothing at all" and "nothing found".
//
//   auto* list = new SearchableList<ChildProfile>({
//       .id = [](const ChildProfile& c) { return c.id; },
//       .searchKey = [](const ChildProfile& c) { return c.childInfo.fullName(); },
//       .makeRow = [this](const ChildProfile& c) { return childTile(c); }});
//   list->attachSearchField(field);   // or .ownSearchField with its hint
//   list->setItems(children);         // again on every reload
//
// A plain list (no search field, no chips) gives neither `searchKey` nor `ownSearchHint`: it is what a page
// uses for any list of records, in place of adding a row per record to a layout by hand.
//
//   QWidget* Page::build(const QList<Fee>& fees, QWidget* shown) {   // an AsyncBody build
//       if (keepList(m_list, shown, fees)) return shown;              // a reload: the rows stay
//       m_list = new SearchableList<Fee>({.id = …, .makeRow = …, .look = {.spacing = 12}});
//       …
//
// Rows are widgets made once per item and kept: a keystroke, a chip or a sort only shows, hides and
// orders them; a reload keeps the rows whose item did not change (keyboard focus and scroll stay), updates
// a changed item's row in place through `updateRow` (or makes that one row again) and drops the rows of
// items that went. Rows are made as they come near the visible part of the scroll area the list sits in
// (its own with `ownScroll`), so a list of thousands shows at once; a list on a hidden page (a tab not
// chosen) makes none until the page is shown.

#include "widgets/searchable_list_fwd.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <concepts>
#include <functional>

class ChipGroup;
class QLabel;
class QScrollArea;
class QTimer;
class QVBoxLayout;
class SectionHeader;
class TextField;

// Text as the search compares it: case folded, accents and other combining marks dropped ("Nicolò" and
// "NICOLO" fold alike).
QString searchFold(const QString& text);

struct SearchableListLook {
    // A search field of the list's own above the rows, with this hint (none when empty).
    QString ownSearchHint;
    // A "N risultati" line above the rows.
    bool showCount = false;
    // The list scrolls in a scroll area of its own; otherwise it grows and the page's scroll area scrolls.
    bool ownScroll = false;
    // Room between rows.
    int spacing = 0;
    // Rows made at a time as the list nears the view: fewer for rows a good part of a screen tall.
    qsizetype batch = 40;
    // Object name of the section headings' labels.
    QString sectionObjectName = QStringLiteral("sectionHeaderLabel");
    // Shown when there are no items at all, and when none passes the search and the chips.
    std::function<QWidget*()> empty;
    std::function<QWidget*()> noResults;
};

// The part that does not depend on the item type.
class SearchableListBase : public QWidget {
    Q_OBJECT

public:
    ~SearchableListBase() override;

    // The field whose text searches, after `searchDelayMs` without typing (the own field, or one attached).
    TextField* searchField() const;
    void attachSearchField(TextField* field);
    static constexpr int searchDelayMs = 150;
    // Searches at once.
    void setSearchText(const QString& text);
    QString searchText() const { return m_search; }

    // Filter chips: an item passes when it meets every selected chip. Their predicates are the typed
    // list's.
    ChipGroup* chips() const { return m_chips; }

    // Items that pass the search and the chips.
    qsizetype resultCount() const { return m_order.size(); }
    // The row of an item, if it was made (nullptr otherwise).
    QWidget* rowFor(const QString& id) const { return m_rows.value(id); }
    // Rows made so far (shown or not).
    qsizetype madeRowCount() const { return m_rows.size(); }
    // The headings shown, in order; recomputes them (the section titles may depend on other data).
    QStringList sectionTitles() const;
    void refreshSections();
    QScrollArea* scrollArea() const;

Q_SIGNALS:
    void resultCountChanged(qsizetype count);

protected:
    explicit SearchableListBase(SearchableListLook look, QWidget* parent);

    struct Entry {
        QString id;
        QString key; // folded
    };
    virtual QWidget* makeRowAt(qsizetype index) = 0;
    virtual bool passesChips(qsizetype index, const QVariantList& selected) const = 0;
    virtual bool lessAt(qsizetype a, qsizetype b) const = 0;
    virtual bool hasSort() const = 0;
    virtual QString sectionAt(qsizetype index) const = 0; // empty: no headings
    virtual QString sectionTitle(const QString& section) const = 0;

    // The items changed: `entries` in the items' order; the rows of `stale` ids are made again.
    void resetEntries(QList<Entry> entries, const QSet<QString>& stale);
    void relayout();
    void addChipGroup(const QStringList& labels);
    void showEvent(QShowEvent* event) override;

private:
    void restartFromTop();
    void place(qsizetype limit);  // lays out the first `limit` rows of m_order afresh
    void extend(qsizetype limit); // adds rows after those placed, up to `limit`
    void orderTabs(int from);     // Tab follows the rows from this layout index in their order
    void growIfNear();
    bool inHiddenPage() const; // an ancestor below the window is hidden
    void watchScrollArea();
    void showState(bool nothing, bool noneFound);
    void updateCount();

    SearchableListLook m_look;
    QList<Entry> m_entries;
    QList<qsizetype> m_order; // indices into m_entries, as shown
    QHash<QString, QWidget*> m_rows;
    QHash<QString, SectionHeader*> m_headings;
    QSet<QWidget*> m_placed; // rows and headings in the layout
    qint64 m_placedHeight = 0;
    QString m_search;
    QPointer<TextField> m_field;
    QTimer* m_delay = nullptr;
    ChipGroup* m_chips = nullptr;
    QLabel* m_count = nullptr;
    QWidget* m_holder = nullptr; // the rows' widget
    QVBoxLayout* m_rowsLayout = nullptr;
    QWidget* m_rest = nullptr; // stands for the rows not made yet
    QScrollArea* m_ownScroll = nullptr;
    QPointer<QScrollArea> m_watched;
    QWidget* m_emptyView = nullptr;
    QWidget* m_noResultsView = nullptr;
    qsizetype m_limit = 0; // how many of m_order are placed
    int m_rowHeight = 72;  // the estimate for rows not made yet, from the rows made
    bool m_growing = false;
};

template <typename T> struct SearchableListOptions {
    std::function<QString(const T&)> id;
    std::function<QString(const T&)> searchKey; // none: the search is not offered
    std::function<QWidget*(const T&)> makeRow;
    // Updates a row whose item changed; none (or false returned) makes the row again.
    std::function<bool(QWidget*, const T&)> updateRow;
    std::function<bool(const T&, const T&)> lessThan; // none: the items' order
    // A heading before each run of items of one section, in the order of each section's first item.
    std::function<QString(const T&)> section;
    std::function<QString(const QString& section)> sectionTitle;
    // Filter chips: label and predicate.
    QList<std::pair<QString, std::function<bool(const T&)>>> chips;
    SearchableListLook look;
};

template <typename T>
requires std::equality_comparable<T>
class SearchableList final : public SearchableListBase {
public:
    explicit SearchableList(SearchableListOptions<T> options, QWidget* parent = nullptr)
        : SearchableListBase(options.look, parent)
        , m_options(std::move(options)) {
        if (m_options.chips.isEmpty()) return;
        QStringList labels;
        for (const auto& chip : m_options.chips)
            labels.append(chip.first);
        addChipGroup(labels);
    }

    // Shows these items; rows of unchanged items stay as they are.
    void setItems(const QList<T>& items) {
        if (m_started && items == m_items) return;
        QHash<QString, qsizetype> before;
        for (qsizetype i = 0; i < m_items.size(); ++i)
            before.insert(m_options.id(m_items[i]), i);
        QSet<QString> stale;
        QList<Entry> entries;
        entries.reserve(items.size());
        for (const T& item : items) {
            const QString id = m_options.id(item);
            const auto was = before.constFind(id);
            if (was != before.cend() && !(m_items[*was] == item)) {
                QWidget* row = rowFor(id);
                if (row && !(m_options.updateRow && m_options.updateRow(row, item))) stale.insert(id);
            }
            entries.append({id, m_options.searchKey ? searchFold(m_options.searchKey(item)) : QString()});
        }
        m_items = items;
        m_started = true;
        resetEntries(std::move(entries), stale);
    }
    const QList<T>& items() const { return m_items; }

    void setLessThan(std::function<bool(const T&, const T&)> lessThan) {
        m_options.lessThan = std::move(lessThan);
        relayout();
    }

protected:
    QWidget* makeRowAt(qsizetype index) override { return m_options.makeRow(m_items[index]); }
    bool passesChips(qsizetype index, const QVariantList& selected) const override {
        return std::all_of(selected.cbegin(), selected.cend(), [&](const QVariant& chip) {
            const auto& predicate = m_options.chips.value(chip.toInt()).second;
            return !predicate || predicate(m_items[index]);
        });
    }
    bool lessAt(qsizetype a, qsizetype b) const override {
        return m_options.lessThan(m_items[a], m_items[b]);
    }
    bool hasSort() const override { return bool(m_options.lessThan); }
    QString sectionAt(qsizetype index) const override {
        return m_options.section ? m_options.section(m_items[index]) : QString();
    }
    QString sectionTitle(const QString& section) const override {
        return m_options.sectionTitle ? m_options.sectionTitle(section) : section;
    }

private:
    SearchableListOptions<T> m_options;
    QList<T> m_items;
    bool m_started = false;
};

// A body's reload over a list it built before: when `shown` (the view on screen, as AsyncBody hands it to
// a build) holds `list`, the list takes `items` and true is returned: the build returns `shown` as it is.
template <typename T> bool keepList(SearchableList<T>* list, QWidget* shown, const QList<T>& items) {
    if (!list || !shown || !shown->isAncestorOf(list)) return false;
    list->setItems(items);
    return true;
}
template <typename T>
bool keepList(const QPointer<SearchableList<T>>& list, QWidget* shown, const QList<T>& items) {
    return keepList(list.data(), shown, items);
}
