#pragma once

// What a page shows beyond its windowed list: older items read on request, a month or a school year at
// a time going back from the list's first day, with the button that asks for the next span. The page
// merges them after its own list (the list's copy of an item wins) and draws itself again on `changed`.
// A refresh of the list reads none of them again: they are read once, and again only when the page
// says so after a write of its own (readAgain).
//
//   m_older = new OlderItems<SchoolFee>(OlderSpan::schoolYear, DateWindow::fromSchoolYear(today).first,
//                                       [&container](DateWindow days) { return readFees(container, days); },
//                                       this);
//   connect(m_older, &OlderItemsBase::changed, m_body, &AsyncBody::rebuild);
//   // in the body's build:
//   const QList<SchoolFee> all = m_older->mergedWith(fees);
//   column->addWidget(m_older->button(list));
//
// The reader must not be a coroutine lambda with captures (they would die with this object while a
// read runs): let it call a coroutine function that takes what it needs by value or by a reference
// that outlives the page (the container).

#include "services/rules/date_window.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <utility>

class QPushButton;
class QWidget;

enum class OlderSpan { month, schoolYear };

class OlderItemsBase : public QObject {
    Q_OBJECT

public:
    // `listStart`: the first day of the page's windowed list. `page` owns it and shows a failed read's
    // error; without one (a view that needs it before it exists itself) see showErrorsIn.
    OlderItemsBase(OlderSpan span, QDate listStart, QWidget* page);
    void showErrorsIn(QWidget* page) { m_page = page; }

    // The days the next read takes: the month or school year of the day before the oldest day shown, up
    // to that day.
    DateWindow nextSpan() const;
    // From this day on the page shows everything (its list's first day until a read went further back).
    QDate oldestShown() const { return m_oldestShown; }
    QDate listStart() const { return m_listStart; }
    bool hasReadOlder() const { return m_oldestShown < m_listStart; }
    bool isReading() const { return m_reading; }

    // A button for the page's view ("olderItemsButton"): reads the next span; disabled while a read runs;
    // its text follows the next span after each read.
    QPushButton* button(QWidget* parent = nullptr);
    // "Mostra l'anno scolastico 2024/2025", "Mostra novembre 2025".
    static QString buttonText(OlderSpan span, const DateWindow& days);
    // The school year a day falls in: "2024/2025".
    static QString schoolYearName(const QDate& anyDay);
    // The list's empty view with the button under it.
    QWidget* underEmpty(QWidget* empty);

    // The button's action.
    void readNext();
    // After a write of the page: every span read so far, again in one read.
    void readAgain();

Q_SIGNALS:
    // A read ended (or failed): the page draws again.
    void changed();

protected:
    // Reads the days into the pending items; throws what the read throws.
    virtual QCoro::Task<> fetch(DateWindow days) = 0;
    // Moves the pending items in: after the ones read before, or in their place.
    virtual void take(bool replace) = 0;

private:
    QCoro::Task<> read(DateWindow days, bool again);

    OlderSpan m_span;
    QDate m_listStart;
    QDate m_oldestShown;
    QPointer<QWidget> m_page;
    bool m_reading = false;
    bool m_againWanted = false;
};

// T has an `id`.
template <typename T> class OlderItems final : public OlderItemsBase {
public:
    using Reader = std::function<QCoro::Task<QList<T>>(DateWindow)>;

    OlderItems(OlderSpan span, QDate listStart, Reader reader, QWidget* page)
        : OlderItemsBase(span, listStart, page)
        , m_reader(std::move(reader)) {}

    // What was read, oldest span last.
    const QList<T>& items() const { return m_items; }

    // The list, then the older items it does not hold.
    QList<T> mergedWith(const QList<T>& list) const {
        QSet<QString> ids;
        for (const T& item : list)
            ids.insert(item.id);
        QList<T> all = list;
        for (const T& item : m_items)
            if (!ids.contains(item.id)) {
                ids.insert(item.id); // a span read twice (a run of days across two) counts once
                all.append(item);
            }
        return all;
    }

protected:
    QCoro::Task<> fetch(DateWindow days) override {
        QPointer<OlderItemsBase> self(this);
        auto reading = m_reader(days);
        QList<T> read = co_await std::move(reading);
        if (self) m_pending = std::move(read);
    }
    void take(bool replace) override {
        if (replace)
            m_items = std::move(m_pending);
        else
            m_items += std::move(m_pending);
        m_pending.clear();
    }

private:
    Reader m_reader;
    QList<T> m_items;
    QList<T> m_pending;
};
