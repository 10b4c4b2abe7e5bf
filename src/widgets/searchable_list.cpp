#include "widgets/searchable_list.h"

#include "theme/app_theme.h"
#include "widgets/chip_group.h"
#include "widgets/scrolling_column.h"
#include "widgets/section_header.h"
#include "widgets/tab_order.h"
#include "widgets/text_field.h"
#include "widgets/themed_label.h"

#include <QCoreApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

SearchableListBase::SearchableListBase(SearchableListLook look, QWidget* parent)
    : QWidget(parent)
    , m_look(std::move(look)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (!m_look.ownSearchHint.isEmpty()) {
        auto* field = new TextField(QString(), u"searchLineEdit"_s, this);
        field->setHint(m_look.ownSearchHint);
        field->lineEdit()->setAccessibleName(m_look.ownSearchHint);
        field->setClearable(u"Cancella ricerca"_s);
        column->addWidget(field);
        attachSearchField(field);
    }
    if (m_look.showCount) {
        m_count = themedLabel(QString(), AppTheme::font(TextStyle::footnote), AppTheme::textGrey, this);
        m_count->setObjectName(u"resultCountLabel"_s);
        column->addWidget(m_count);
    }

    m_holder = new QWidget;
    m_rowsLayout = new QVBoxLayout(m_holder);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(m_look.spacing);
    m_rest = new QWidget(m_holder);
    m_rest->setObjectName(u"rowsNotMadeYet"_s);
    m_rest->setFixedHeight(0);
    m_rowsLayout->addWidget(m_rest);
    if (m_look.ownScroll) {
        m_ownScroll = scrollingColumn(m_holder, 0, this);
        column->addWidget(m_ownScroll, 1);
    } else {
        m_holder->setParent(this);
        column->addWidget(m_holder);
    }
    if (m_look.empty) {
        m_emptyView = m_look.empty();
        m_emptyView->setParent(this);
        column->addWidget(m_emptyView);
    }
    if (m_look.noResults) {
        m_noResultsView = m_look.noResults();
        m_noResultsView->setParent(this);
        column->addWidget(m_noResultsView);
    }
    if (!m_ownScroll) column->addStretch(1);
    showState(true, false);
    updateCount();
}

SearchableListBase::~SearchableListBase() = default;

TextField* SearchableListBase::searchField() const {
    return m_field;
}

void SearchableListBase::attachSearchField(TextField* field) {
    if (m_field) disconnect(m_field, nullptr, this, nullptr);
    m_field = field;
    if (!field) return;
    if (!m_delay) {
        m_delay = new QTimer(this);
        m_delay->setSingleShot(true);
        m_delay->setInterval(searchDelayMs);
        connect(m_delay, &QTimer::timeout, this, [this] {
            if (m_field) setSearchText(m_field->text());
        });
    }
    connect(field, &TextField::textChanged, this, [this] { m_delay->start(); });
    m_search = searchFold(field->text());
}

void SearchableListBase::setSearchText(const QString& text) {
    const QString folded = searchFold(text);
    if (folded == m_search) return;
    m_search = folded;
    restartFromTop();
}

void SearchableListBase::addChipGroup(const QStringList& labels) {
    m_chips = new ChipGroup(ChipGroup::Mode::Filter, this);
    m_chips->setObjectName(u"filterChips"_s);
    for (qsizetype i = 0; i < labels.size(); ++i)
        m_chips->addChip(labels[i], int(i));
    // Above the count and the rows, under the search field.
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->insertWidget(m_look.ownSearchHint.isEmpty() ? 0 : 1, m_chips);
    connect(m_chips, &ChipGroup::selectionChanged, this, &SearchableListBase::restartFromTop);
}

void SearchableListBase::resetEntries(QList<Entry> entries, const QSet<QString>& stale) {
    QSet<QString> present;
    for (const Entry& entry : entries)
        present.insert(entry.id);
    for (auto row = m_rows.begin(); row != m_rows.end();) {
        if (!present.contains(row.key()) || stale.contains(row.key())) {
            delete row.value();
            row = m_rows.erase(row);
        } else {
            ++row;
        }
    }
    m_entries = std::move(entries);
    relayout();
}

void SearchableListBase::restartFromTop() {
    // Another search shows other rows from the top: only the first ones are placed again (a long list
    // scrolled far would otherwise lay out every row it ever made on each keystroke).
    m_limit = 0;
    relayout();
}

void SearchableListBase::relayout() {
    const QVariantList selected = m_chips ? m_chips->selectedValues() : QVariantList();
    QList<qsizetype> order;
    order.reserve(m_entries.size());
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (!m_search.isEmpty() && !m_entries[i].key.contains(m_search)) continue;
        if (!selected.isEmpty() && !passesChips(i, selected)) continue;
        order.append(i);
    }
    if (hasSort())
        std::stable_sort(order.begin(), order.end(),
                         [this](qsizetype a, qsizetype b) { return lessAt(a, b); });
    // Sections keep the order of their first item; items keep theirs within a section.
    QHash<QString, qsizetype> sectionRank;
    QHash<qsizetype, QString> sectionOf;
    for (qsizetype index : order) {
        const QString section = sectionAt(index);
        sectionOf.insert(index, section);
        if (!sectionRank.contains(section)) sectionRank.insert(section, sectionRank.size());
    }
    if (sectionRank.size() > 1)
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            return sectionRank.value(sectionOf.value(a)) < sectionRank.value(sectionOf.value(b));
        });
    m_order = std::move(order);
    // A list on a page nobody sees (a tab not chosen) makes its rows once the page is shown.
    place(m_limit == 0 && inHiddenPage() ? 0 : std::max<qsizetype>(m_look.batch, m_limit));
    showState(m_entries.isEmpty(), !m_entries.isEmpty() && m_order.isEmpty());
    updateCount();
    // The rows just placed may leave the visible part unfilled.
    QTimer::singleShot(0, this, &SearchableListBase::growIfNear);
}

void SearchableListBase::place(qsizetype limit) {
    // Taken out of the layout, not deleted: the kept rows come back in the new order.
    while (m_rowsLayout->count() > 0)
        delete m_rowsLayout->takeAt(0);
    m_rowsLayout->addWidget(m_rest);
    m_placed.clear();
    m_limit = 0;
    m_placedHeight = 0;
    extend(limit);
    // Hidden only now, so that a kept row with the focus never loses it on the way.
    for (QWidget* row : std::as_const(m_rows))
        if (!m_placed.contains(row)) row->hide();
    for (SectionHeader* heading : std::as_const(m_headings))
        if (!m_placed.contains(heading)) heading->hide();
}

void SearchableListBase::extend(qsizetype limit) {
    limit = std::min(limit, m_order.size());
    m_rowsLayout->removeWidget(m_rest);
    const int placedBefore = m_rowsLayout->count();
    QString lastSection = m_limit > 0 ? sectionAt(m_order[m_limit - 1]) : QString();
    for (qsizetype n = m_limit; n < limit; ++n) {
        const qsizetype index = m_order[n];
        const QString section = sectionAt(index);
        if (!section.isEmpty() && (n == 0 || section != lastSection)) {
            SectionHeader*& heading = m_headings[section];
            if (!heading) {
                heading = new SectionHeader(sectionTitle(section), m_holder);
                heading->titleLabel()->setObjectName(m_look.sectionObjectName);
            }
            m_rowsLayout->addWidget(heading);
            heading->raise();
            heading->show();
            m_placed.insert(heading);
        }
        lastSection = section;
        QWidget*& row = m_rows[m_entries[index].id];
        if (!row) {
            row = makeRowAt(index);
            row->setParent(m_holder);
        }
        m_rowsLayout->addWidget(row);
        // Among the holder's children too the rows stand in the order shown: screen readers walk them so.
        row->raise();
        row->show();
        m_placed.insert(row);
        m_placedHeight += row->sizeHint().height();
    }
    m_rowsLayout->addWidget(m_rest);
    orderTabs(placedBefore);
    m_limit = limit;
    // The rows not made yet are estimated from the ones made.
    if (limit > 0) m_rowHeight = std::max(24, int(m_placedHeight / limit) + m_look.spacing);
    m_rest->setFixedHeight(int(m_order.size() - limit) * m_rowHeight);
    watchScrollArea();
}

void SearchableListBase::orderTabs(int from) {
    // A row made later joins the focus chain at the window's end: Tab would reach it after everything
    // else. The stops of the rows just placed follow those of the rows before them.
    QList<QWidget*> stops;
    for (int i = from; i < m_rowsLayout->count(); ++i)
        if (QWidget* widget = m_rowsLayout->itemAt(i)->widget()) stops += tabStops(widget);
    if (stops.isEmpty()) return;
    QWidget* previous = nullptr;
    for (int i = from - 1; i >= 0 && !previous; --i)
        if (QWidget* widget = m_rowsLayout->itemAt(i)->widget()) {
            const QList<QWidget*> before = tabStops(widget);
            if (!before.isEmpty()) previous = before.constLast();
        }
    if (!previous) previous = stopBefore(m_holder);
    for (QWidget* stop : std::as_const(stops)) {
        if (previous) QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
}

QScrollArea* SearchableListBase::scrollArea() const {
    if (m_ownScroll) return m_ownScroll;
    for (QWidget* up = parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up)) return area;
    return nullptr;
}

void SearchableListBase::watchScrollArea() {
    QScrollArea* area = scrollArea();
    if (area == m_watched) return;
    if (m_watched) disconnect(m_watched->verticalScrollBar(), nullptr, this, nullptr);
    m_watched = area;
    if (!area) return;
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &SearchableListBase::growIfNear);
    connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, this, &SearchableListBase::growIfNear);
}

void SearchableListBase::growIfNear() {
    if (m_growing || m_limit >= m_order.size()) return;
    watchScrollArea();
    QScrollArea* area = m_watched;
    if (!area) {
        // Nothing scrolls the list: it is all shown.
        m_growing = true;
        extend(m_order.size());
        m_growing = false;
        return;
    }
    if (!m_rest->isVisible() && !isVisible()) return;
    // Called while the list is being shown, the rows' holder may not be yet: its rows still stand where
    // they were made and all look near. They are measured a turn later, once it is shown.
    if (!m_holder->isVisible()) {
        if (m_holder->isVisibleTo(this)) QTimer::singleShot(0, this, &SearchableListBase::growIfNear);
        return;
    }
    // Where the rows end is known once the layouts have placed the rows made last; before, the rest
    // still sits where it was and looks near, and each turn would make another batch.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget* viewport = area->viewport();
    const int restTop = m_rest->mapTo(area->widget(), QPoint(0, 0)).y() - area->verticalScrollBar()->value();
    // Within one more screen of the bottom edge: make the next rows.
    if (restTop > viewport->height() * 2) return;
    m_growing = true;
    extend(m_limit + m_look.batch);
    m_growing = false;
    QTimer::singleShot(0, this, &SearchableListBase::growIfNear);
}

bool SearchableListBase::inHiddenPage() const {
    for (const QWidget* up = this; up && !up->isWindow(); up = up->parentWidget())
        if (up->isHidden()) return true;
    return false;
}

void SearchableListBase::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_limit >= m_order.size()) return;
    // The first rows of a list whose page was hidden come with the page, as they would have with it shown.
    if (m_limit == 0) extend(m_look.batch);
    QTimer::singleShot(0, this, &SearchableListBase::growIfNear);
}

void SearchableListBase::showState(bool nothing, bool noneFound) {
    if (m_emptyView) m_emptyView->setVisible(nothing);
    if (m_noResultsView) m_noResultsView->setVisible(noneFound);
    const bool rows = !nothing && !noneFound;
    if (m_ownScroll)
        m_ownScroll->setVisible(rows);
    else
        m_holder->setVisible(rows);
}

void SearchableListBase::updateCount() {
    if (m_count)
        m_count->setText(m_order.size() == 1 ? u"1 risultato"_s : u"%1 risultati"_s.arg(m_order.size()));
    Q_EMIT resultCountChanged(m_order.size());
}

QStringList SearchableListBase::sectionTitles() const {
    QStringList titles;
    for (int i = 0; i < m_rowsLayout->count(); ++i)
        if (auto* heading = qobject_cast<SectionHeader*>(m_rowsLayout->itemAt(i)->widget()))
            titles.append(heading->title());
    return titles;
}

void SearchableListBase::refreshSections() {
    for (auto heading = m_headings.cbegin(); heading != m_headings.cend(); ++heading)
        heading.value()->setTitle(sectionTitle(heading.key()));
}
