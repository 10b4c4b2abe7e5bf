/*
 * Reads a page's older items one span at a time, going back from the oldest day shown, and keeps a
 * button in step with what the next read will take. readNext and readAgain both start read as a
 * detached coroutine. read sets m_reading and awaits the subclass's fetch. On success it calls
 * take and, for a fresh read only, moves m_oldestShown back to the span's first day; then it emits
 * changed so buttons and the page redraw. A readAgain asked for while a read runs is remembered in
 * m_againWanted and started once that read ends.
 */
#include "widgets/older_items.h"

#include "theme/button_style.h"
#include "utils/italian_date.h"
#include "utils/run_detached.h"
#include "widgets/error_handler.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

using namespace Qt::StringLiterals;

OlderItemsBase::OlderItemsBase(OlderSpan span, QDate listStart, QWidget* page)
    : QObject(page)
    , m_span(span)
    , m_listStart(listStart)
    , m_oldestShown(listStart)
    , m_page(page) {}

DateWindow OlderItemsBase::nextSpan() const {
    // Example with month spans: oldest shown 15 March gives the day before, 14 March, and a window
    // from the start of March to 14 March; the next read then starts from 28 or 29 February.
    const QDate dayBefore = m_oldestShown.addDays(-1);
    const DateWindow whole =
        m_span == OlderSpan::month ? DateWindow::month(dayBefore) : DateWindow::schoolYear(dayBefore);
    return {whole.first, dayBefore};
}

QString OlderItemsBase::buttonText(OlderSpan span, const DateWindow& days) {
    if (span == OlderSpan::month)
        return u"Mostra "_s + ItalianDate::monthName(days.first.month()) + u' ' +
               QString::number(days.first.year());
    return u"Mostra l'anno scolastico "_s + schoolYearName(days.first);
}

QString OlderItemsBase::schoolYearName(const QDate& anyDay) {
    const DateWindow year = DateWindow::schoolYear(anyDay);
    return u"%1/%2"_s.arg(year.first.year()).arg(year.last.year());
}

QPushButton* OlderItemsBase::button(QWidget* parent) {
    auto* button = new QPushButton(buttonText(m_span, nextSpan()), parent);
    button->setObjectName(u"olderItemsButton"_s);
    Style::button(button, ButtonVariant::outlined);
    // A button made while a read runs starts disabled; the changed handler below enables it again.
    button->setEnabled(!m_reading);
    connect(button, &QPushButton::clicked, this, [this, button] {
        button->setEnabled(false);
        readNext();
    });
    // A page that keeps its view across reads keeps this button too: it follows the next span.
    connect(this, &OlderItemsBase::changed, button, [this, button] {
        button->setText(buttonText(m_span, nextSpan()));
        button->setEnabled(!m_reading);
    });
    return button;
}

QWidget* OlderItemsBase::underEmpty(QWidget* empty) {
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 16);
    column->addWidget(empty, 1);
    column->addWidget(button(view), 0, Qt::AlignHCenter);
    return view;
}

void OlderItemsBase::readNext() {
    if (m_reading) return;
    runDetached(this, read(nextSpan(), false));
}

void OlderItemsBase::readAgain() {
    if (!hasReadOlder()) return;
    if (m_reading) {
        m_againWanted = true;
        return;
    }
    // One window from the oldest day shown to the day before the list covers every span read so
    // far; again=true makes take replace the items and leaves m_oldestShown where it is.
    runDetached(this, read({m_oldestShown, m_listStart.addDays(-1)}, true));
}

QCoro::Task<> OlderItemsBase::read(DateWindow days, bool again) {
    QPointer<OlderItemsBase> self(this);
    m_reading = true;
    std::exception_ptr failure;
    try {
        auto fetching = fetch(days);
        co_await std::move(fetching);
    } catch (...) {
        failure = std::current_exception();
    }
    // The object can be destroyed while the fetch is awaited; touching members after that would be
    // invalid, so the coroutine stops here.
    if (!self) co_return;
    m_reading = false;
    if (failure) {
        ErrorHandler::showError(m_page, failure, u"Errore: "_s);
    } else {
        take(again);
        if (!again) m_oldestShown = days.first;
    }
    Q_EMIT changed();
    // The flag is cleared before readAgain so only one extra read is queued; m_reading is already
    // false, so it starts at once.
    if (std::exchange(m_againWanted, false)) readAgain();
}
