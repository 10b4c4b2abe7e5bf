/*
 * Shows the signed-in educator's clock records through an AsyncBody bound to
 * myEducatorAttendanceProvider, whose value build() turns into a searchable list of cards. The
 * provider's records are held in m_recent and the older months read by showOlderMonth() in
 * m_earlier. The list always shows both, merged and sorted newest first. m_shownFrom is the first
 * day covered. Each older request asks the service for the newest record day before m_shownFrom,
 * reads from the start of that day's month up to the day before m_shownFrom, and then moves
 * m_shownFrom back.
 */
#include "screens/educator/my_attendance_log_screen.h"

#include "services/providers/attendance_providers.h"
#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "services/rules/date_window.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "utils/clock.h"
#include "utils/italian_date.h"
#include "utils/run_detached.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/error_handler.h"
#include "widgets/list_tile.h"
#include "widgets/page_scaffold.h"
#include "widgets/scrolling_column.h"
#include "widgets/searchable_list.h"
#include "widgets/themed_label.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString shortTitle = u"Il mio registro"_s;
const QString listTitle = u"Il mio registro presenze"_s;

QWidget* recordCard(const AttendanceRecord& record) {
    const bool entry = record.type == AttendanceType::entry;
    // Entries are green and exits orange; the outline is the same colour at half opacity.
    const QRgb colour = entry ? Palette::green500 : Palette::orange500;
    // Converted to local time before the date and the HH:mm are taken, so both show the local day
    // and hour.
    const QDateTime moment = record.timestamp.toLocalTime();

    auto* card = new ListTile(u"Timbratura in "_s + (entry ? u"Entrata"_s : u"Uscita"_s),
                              {ItalianDate::format(moment.date(), u"dd MMMM yyyy"_s)});
    card->setObjectName(u"attendanceCard"_s);
    card->setCornerRadius(16);
    card->setOutline(AppTheme::withOpacity(colour, 0.5));
    card->setLeadingIcon(entry ? MaterialIcons::login : MaterialIcons::logout, QColor::fromRgba(colour));
    card->titleLabel()->setObjectName(u"attendanceTitleLabel"_s);
    // The tile is made with exactly one subtitle, the date, so constFirst is that label.
    QLabel* day = card->subtitleLabels().constFirst();
    day->setObjectName(u"attendanceDateLabel"_s);
    day->setFont(AppTheme::font(TextStyle::body));
    auto* time =
        themedLabel(moment.toString(u"HH:mm"_s), AppTheme::font(TextStyle::headline), AppTheme::textDark);
    time->setObjectName(u"attendanceTimeLabel"_s);
    card->setTrailing(time);
    return card;
}

} // namespace

MyAttendanceLogScreen::MyAttendanceLogScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    PageScaffold scaffold(this, shortTitle, context);
    m_bar = scaffold.bar();
    // The provider's own errors and states, under the short title until the records arrive.
    m_body = new AsyncBody(
        context, myEducatorAttendanceProvider,
        [this](const std::optional<QList<AttendanceRecord>>& records, QWidget* shown) {
            return build(records, shown);
        },
        {.errorPrefix = QString()}, this);
    scaffold.setBody(m_body);
}

// The sort is stable, so records with equal timestamps keep their input order, which in
// shownRecords() is m_recent before m_earlier.
QList<AttendanceRecord> MyAttendanceLogScreen::newestFirst(QList<AttendanceRecord> records) {
    std::stable_sort(
        records.begin(), records.end(),
        [](const AttendanceRecord& a, const AttendanceRecord& b) { return a.timestamp > b.timestamp; });
    return records;
}

QWidget* MyAttendanceLogScreen::build(const std::optional<QList<AttendanceRecord>>& records, QWidget* shown) {
    // An empty optional means no signed-in educator: the title falls back to the short one and a
    // note takes the list's place.
    if (!records) {
        m_bar->setTitle(shortTitle);
        return centredNote(u"Errore: educatore non loggato."_s, u"notSignedInLabel"_s, TextStyle::bodyLarge);
    }
    m_bar->setTitle(listTitle);
    m_recent = *records;
    // A reload keeps the view, the older months read included.
    if (keepList(m_list, shown, shownRecords())) return shown;
    // A fresh list starts again from the provider's two months, so the older months read before
    // are dropped.
    m_earlier.clear();
    return buildRecords();
}

QList<AttendanceRecord> MyAttendanceLogScreen::shownRecords() const {
    return newestFirst(m_recent + m_earlier);
}

QWidget* MyAttendanceLogScreen::buildRecords() {
    // Resets the covered range to the first day of DateWindow::fromLastMonthStart(today), which
    // also makes any older-month read still running discard its result.
    m_shownFrom = DateWindow::fromLastMonthStart(Clock::today()).first;
    auto* list = new QWidget;
    auto* column = columnLayout(list, 0, {20, 20, 20, 32});
    m_list = new SearchableList<AttendanceRecord>(
        {.id = [](const AttendanceRecord& record) { return record.id; },
         .makeRow = [](const AttendanceRecord& record) { return recordCard(record); },
         // Older months may still hold some: the button stays under the note.
         .look = {.empty =
                      [] {
                          return centredNote(u"Nessuna timbratura registrata."_s, u"noRecordsLabel"_s,
                                             TextStyle::bodyLarge, true);
                      }}},
        list);
    m_list->setItems(shownRecords());
    column->addWidget(m_list);
    m_older = new QPushButton(olderText, list);
    m_older->setObjectName(u"olderMonthButton"_s);
    m_older->setAccessibleName(olderText);
    Style::button(m_older, ButtonVariant::text);
    // Started detached on this screen; the click handler does not wait for the read.
    connect(m_older, &QPushButton::clicked, this, [this] { runDetached(this, showOlderMonth()); });
    column->addWidget(m_older, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return scrollingColumn(list);
}

QCoro::Task<> MyAttendanceLogScreen::showOlderMonth() {
    // The disabled button guards against a second press while a read runs, and it stays disabled
    // once no older month exists.
    if (!m_older || !m_older->isEnabled()) co_return;
    m_older->setEnabled(false);
    const QPointer<MyAttendanceLogScreen> self(this);
    // Kept to notice if the list was rebuilt, and m_shownFrom reset, while the read was running.
    const QDate before = m_shownFrom;
    QList<AttendanceRecord> records;
    std::optional<QDate> month;
    std::exception_ptr failure;
    try {
        const std::optional<SignedInSchool> me = co_await signedInSchool(m_context.container());
        if (me) {
            const SupabaseDataService service = m_context.container().read(supabaseDataServiceProvider);
            // The month of the newest record before: a month without records is passed over.
            const std::optional<QDate> day =
                co_await service.getEducatorAttendanceDayBefore(me->schoolId, me->profileId, before);
            if (day) {
                // For example, with m_shownFrom on 1 February and the newest earlier record on 12
                // November, the window runs from 1 November to 31 January, so empty months between
                // are passed over in one step.
                const DateWindow window{DateWindow::month(*day).first, before.addDays(-1)};
                records = co_await service.getEducatorAttendance(me->schoolId, me->profileId, window);
                month = window.first;
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The result is dropped if the screen or button is gone or the range was reset meanwhile; the
    // rebuilt button is then left as it is.
    if (!self || !m_older || m_shownFrom != before) co_return;
    m_older->setEnabled(true);
    if (failure) {
        ErrorHandler::showError(this, failure, u"Errore nel caricamento delle timbrature: "_s);
        co_return;
    }
    // No earlier record day, or no signed-in school, turns the button into the final "no older
    // records" message.
    if (!month) {
        m_older->setText(noOlderText);
        m_older->setAccessibleName(noOlderText);
        m_older->setEnabled(false);
        co_return;
    }
    m_shownFrom = *month;
    // Appended unsorted; shownRecords() merges and sorts everything before the list is refilled.
    m_earlier += records;
    if (m_list) m_list->setItems(shownRecords());
}
