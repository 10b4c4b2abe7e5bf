#include "screens/shared/calendar/weekly_hours_view.h"

#include "models/school_tenant.h"
#include "screens/shared/calendar/calendar_colors.h"
#include "screens/shared/calendar/calendar_page_parts.h"
#include "services/calendar_exception_texts.h"
#include "services/supabase_data_service.h"
#include "state/async_value.h"
#include "theme/app_theme.h"
#include "widgets/premium_card.h"
#include "widgets/progress_circle.h"
#include "widgets/scrolling_column.h"
#include "widgets/themed_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <array>

using namespace Qt::StringLiterals;

namespace {

const std::array<QString, 7> dayNames{u"Lunedì"_s,  u"Martedì"_s, u"Mercoledì"_s, u"Giovedì"_s,
                                      u"Venerdì"_s, u"Sabato"_s,  u"Domenica"_s};

QWidget* centredProgress() {
    auto* box = new QWidget;
    box->setObjectName(u"hoursProgress"_s);
    auto* column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(new ProgressCircle(36, box), 0, Qt::AlignCenter);
    column->addStretch(1);
    return box;
}

} // namespace

WeeklyHoursView::WeeklyHoursView(QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"weeklyHoursView"_s);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    showWaitingForProfile();
}

void WeeklyHoursView::setContent(QWidget* content) {
    delete m_content;
    m_content = content;
    m_layout->addWidget(content);
}

void WeeklyHoursView::showWaitingForProfile() {
    ++m_generation; // a read still running no longer applies
    setContent(centredProgress());
}

void WeeklyHoursView::showMessage(const QString& text) {
    auto* label = calendarview::centredText(text, AppTheme::color(AppTheme::textDark));
    label->setObjectName(u"hoursMessageLabel"_s);
    setContent(label);
}

QCoro::Task<> WeeklyHoursView::load(SupabaseDataService service, QString schoolId) {
    const quint64 generation = ++m_generation;
    QPointer<WeeklyHoursView> self(this);
    setContent(centredProgress());

    QJsonObject row;
    QString error;
    try {
        row = co_await service.getSchoolTenant(schoolId);
    } catch (...) {
        error = state::describeException(std::current_exception());
    }
    if (!self || self->m_generation != generation) co_return;

    if (!error.isEmpty()) {
        showMessage(u"Errore: "_s + error);
        co_return;
    }
    if (row.isEmpty()) {
        showMessage(u"Dati non trovati"_s);
        co_return;
    }
    try {
        const SchoolTenant tenant = SchoolTenant::fromJson(row);
        showSchedule(tenant.weeklySchedule.value_or(WeeklySchedule::defaultSchedule()));
    } catch (const std::exception& e) {
        showMessage(u"Errore: "_s + QString::fromUtf8(e.what()));
    }
}

void WeeklyHoursView::showSchedule(const WeeklySchedule& schedule) {
    auto* page = new QWidget;
    page->setObjectName(u"weeklyHoursPage"_s);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(calendarview::infoStrip(
        u"Orari normali di apertura della scuola. Validi sempre a meno che non ci sia una eccezione."_s,
        page));

    auto* list = new QWidget;
    auto* cards = new QVBoxLayout(list);
    cards->setContentsMargins(16, 16, 16, 16);
    cards->setSpacing(0);
    for (int day = 1; day <= 7; ++day) {
        QWidget* card = buildDayCard(dayNames.at(day - 1), schedule.days.value(day), list);
        card->setObjectName(u"dayCard_%1"_s.arg(day));
        cards->addWidget(card);
    }
    cards->addStretch(1);
    // On a wide window the cards keep a readable width, centred.
    auto* scroll = scrollingColumn(list, readableColumnWidth, page);
    column->addWidget(scroll, 1);
    setContent(page);
}

QWidget* WeeklyHoursView::buildDayCard(const QString& dayName, const DaySchedule& day, QWidget* parent) {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(20, 16, 20, 16);
    auto* name = themedLabel(dayName, AppTheme::font(18, QFont::Bold),
                             day.isOpen ? AppTheme::textDark : AppTheme::textGrey, content);
    name->setObjectName(u"dayNameLabel"_s);
    row->addWidget(name, 1);

    auto* hours = themedLabel(day.isOpen ? calendarview::timeRange(day.startTime, day.endTime) : u"Chiuso"_s,
                              AppTheme::font(16, QFont::Bold),
                              day.isOpen ? AppTheme::primary : calendarview::colors::red, content);
    hours->setObjectName(u"dayHoursLabel"_s);
    row->addWidget(hours, 0, Qt::AlignRight | Qt::AlignVCenter);
    return new PremiumCard(content, parent);
}
