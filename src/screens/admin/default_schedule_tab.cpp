#include "screens/admin/default_schedule_tab.h"

#include "screens/shared/calendar/calendar_page_parts.h"
#include "services/data/supabase_data_service.h"
#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "utils/error_log.h"
#include "utils/run_detached.h"
#include "widgets/form_save.h"
#include "widgets/progress_button.h"
#include "widgets/scrolling_column.h"
#include "widgets/weekly_hours_editor.h"

#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

DefaultScheduleTab::DefaultScheduleTab(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(u"defaultScheduleTab"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        calendarview::infoStrip(u"Configura l'orario standard. Questo orario sarà usato di default "
                                "a meno che non ci sia un'eccezione in una data specifica."_s,
                                this));

    auto* days = new QWidget;
    auto* dayColumn = new QVBoxLayout(days);
    dayColumn->setContentsMargins(16, 16, 16, 16);
    m_editor = new WeeklyHoursEditor({.missingStart = u"Apertura"_s,
                                      .missingEnd = u"Chiusura"_s,
                                      .closed = u"Chiuso"_s,
                                      .endPickerStart = QTime(16, 0)},
                                     days);
    m_editor->setObjectName(u"weeklyHoursEditor"_s);
    dayColumn->addWidget(m_editor);
    dayColumn->addStretch(1);
    column->addWidget(scrollingColumn(days, readableColumnWidth, this), 1);

    auto* footer = new QWidget(this);
    auto* footerRow = new QVBoxLayout(footer);
    footerRow->setContentsMargins(16, 12, 16, 16);
    m_save = new ProgressButton(u"SALVA ORARIO PREDEFINITO"_s, footer);
    m_save->setObjectName(u"saveScheduleButton"_s);
    Style::button(m_save, ButtonVariant::primary);
    m_save->setAction([this] { return save(); });
    footerRow->addWidget(m_save);
    column->addWidget(footer);

    // The editor stays open during a save: a change made meanwhile is kept for the next one.
    m_saving = new FormSave(this, context, {.success = u"Orario salvato con successo!"_s});
    m_saving->guard(m_save);
    runDetached(this, load());
}

QCoro::Task<> DefaultScheduleTab::load() {
    QPointer<DefaultScheduleTab> self(this);
    const ScreenContext context = m_context;
    try {
        const std::optional<SignedInSchool> school = co_await signedInSchool(context.container());
        if (!self || !school) co_return;
        const SupabaseDataService service = context.container().read(supabaseDataServiceProvider);
        const QJsonObject row = co_await service.getSchoolTenant(school->schoolId);
        if (!self) co_return;
        const QJsonValue stored = row.value(u"weekly_schedule"_s);
        if (stored.isObject()) m_editor->setValue(WeeklySchedule::fromJson(stored.toObject()));
    } catch (const std::exception& error) {
        // The default week stays on screen: the administrator can still set and save the hours.
        logError(u"Orario standard non letto: "_s, error);
    }
    if (!self) co_return;
    m_loaded = true;
    Q_EMIT loaded();
}

QCoro::Task<> DefaultScheduleTab::save() {
    QPointer<DefaultScheduleTab> self(this);
    const ScreenContext context = m_context;
    const QJsonObject week = m_editor->value().toJson();
    auto write = [context, week]() -> QCoro::Task<> {
        const std::optional<SignedInSchool> school = co_await signedInSchool(context.container());
        if (!school) co_return;
        const SupabaseDataService service = context.container().read(supabaseDataServiceProvider);
        const QJsonObject values{{u"weekly_schedule"_s, week}};
        co_await service.updateSchoolTenant(school->schoolId, values);
        // Pages that read the school's row (the set-up wizard, the shell) see the new hours at once.
        context.container().invalidate(currentSchoolTenantProvider);
    };
    auto running = m_saving->run(std::move(write));
    co_await std::move(running);
}
