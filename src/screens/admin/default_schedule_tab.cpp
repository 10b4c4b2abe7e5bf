/*
 * Builds the tab that edits the school's standard weekly hours and saves them to the school's row.
 * The constructor stacks an info strip, a scrolling weekly-hours editor and a footer save button,
 * then starts load. load resolves the signed-in school, reads its tenant row, fills the editor and
 * records the opened weekly_schedule value before enabling save. A failed load hides the editor
 * behind a retry widget, and retrying removes it and loads again. save takes the editor's week and
 * the opened columns and hands the update to FormSave.
 */
#include "screens/admin/default_schedule_tab.h"

#include "screens/shared/calendar/calendar_page_parts.h"
#include "services/data/guarded_write.h"
#include "services/data/supabase_data_service.h"
#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "utils/error_log.h"
#include "utils/run_detached.h"
#include "widgets/box_layouts.h"
#include "widgets/error_handler.h"
#include "widgets/form_save.h"
#include "widgets/progress_button.h"
#include "widgets/school_ui_components.h"
#include "widgets/scrolling_column.h"
#include "widgets/weekly_hours_editor.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <exception>

using namespace Qt::StringLiterals;

DefaultScheduleTab::DefaultScheduleTab(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(u"defaultScheduleTab"_s);
    auto* column = columnLayout(this, 0);
    column->addWidget(
        calendarView::infoStrip(u"Configura l'orario standard. Questo orario sarà usato di default "
                                "a meno che non ci sia un'eccezione in una data specifica."_s,
                                this));

    auto* days = new QWidget;
    auto* dayColumn = new QVBoxLayout(days);
    dayColumn->setContentsMargins(16, 16, 16, 16);
    // Labels for an unset opening, an unset closing and a closed day; the end picker starts at
    // 16:00.
    m_editor = new WeeklyHoursEditor({.missingStart = u"Apertura"_s,
                                      .missingEnd = u"Chiusura"_s,
                                      .closed = u"Chiuso"_s,
                                      .endPickerStart = QTime(16, 0)},
                                     days);
    m_editor->setObjectName(u"weeklyHoursEditor"_s);
    dayColumn->addWidget(m_editor);
    dayColumn->addStretch(1);
    // The scroll area gets stretch 1 in the column, so the footer keeps its own height at the
    // bottom.
    m_days = scrollingColumn(days, readableColumnWidth, this);
    column->addWidget(m_days, 1);

    auto* footer = new QWidget(this);
    auto* footerRow = new QVBoxLayout(footer);
    footerRow->setContentsMargins(16, 12, 16, 16);
    m_save = new ProgressButton(u"SALVA ORARIO PREDEFINITO"_s, footer);
    m_save->setObjectName(u"saveScheduleButton"_s);
    Style::button(m_save, ButtonVariant::primary);
    m_save->setAction([this] { return save(); });
    // Off until the stored week is read: the default week saved would overwrite it.
    m_save->setEnabled(false);
    footerRow->addWidget(m_save);
    column->addWidget(footer);
    // Kept so showReadError can insert the error widget at the position of the days.
    m_column = column;

    // The editor stays open during a save: a change made meanwhile is kept for the next one.
    m_saving = new FormSave(this, context, {.success = u"Orario salvato con successo!"_s});
    m_saving->guard(m_save);
    runDetached(this, load());
}

QCoro::Task<> DefaultScheduleTab::load() {
    QPointer<DefaultScheduleTab> self(this);
    // The context is copied so the coroutine holds its own after suspensions, even if the tab is
    // destroyed.
    const ScreenContext context = m_context;
    std::exception_ptr failure;
    try {
        const std::optional<SignedInSchool> school = co_await signedInSchool(context.container());
        // With no signed-in school, save stays disabled and loaded is never emitted.
        if (!self || !school) co_return;
        const SupabaseDataService service = context.container().read(supabaseDataServiceProvider);
        const SchoolTenant tenant = co_await service.getSchoolTenant(school->schoolId);
        if (!self) co_return;
        // A row without a week leaves the editor on its default week.
        if (tenant.weeklySchedule) m_editor->setValue(*tenant.weeklySchedule);
        // The opened value is Null when the row has no week, so it records that absence rather
        // than the editor's default week.
        m_opened = OpenedColumns(
            {{u"weekly_schedule"_s, tenant.weeklySchedule ? QJsonValue(tenant.weeklySchedule->toJson())
                                                          : QJsonValue(QJsonValue::Null)}});
    } catch (const std::exception& error) {
        logError(u"Orario standard non letto: "_s, error);
        // The exception is kept for after the catch block, where the tab's existence is checked
        // before showing anything.
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        showReadError(failure);
        co_return;
    }
    // This is the only place save is enabled, and only after a successful read.
    m_save->setEnabled(true);
    m_loaded = true;
    Q_EMIT loaded();
}

void DefaultScheduleTab::showReadError(std::exception_ptr failure) {
    // Neither the default week nor a save: only the school's own week may be edited and saved.
    m_days->hide();
    m_save->setEnabled(false);
    // The retry clears m_error before loading again, so readError() is null during the new read.
    // It uses deleteLater because it runs from within the error widget itself.
    m_error = new SchoolErrorWidget(
        u"Orario standard non caricato: "_s + ErrorHandler::getMessage(failure),
        [this] {
            m_error->deleteLater();
            m_error = nullptr;
            m_days->show();
            runDetached(this, load());
        },
        this);
    m_error->setObjectName(u"scheduleReadError"_s);
    // Inserted at the hidden days' index with the same stretch of 1, so it fills their place.
    m_column->insertWidget(m_column->indexOf(m_days), m_error, 1);
}

QCoro::Task<> DefaultScheduleTab::save() {
    QPointer<DefaultScheduleTab> self(this);
    const ScreenContext context = m_context;
    // The week is taken when save starts, so edits made afterwards go into the next save.
    const QJsonObject week = m_editor->value().toJson();
    const OpenedColumns opened = m_opened;
    auto write = [context, week, opened]() -> QCoro::Task<> {
        // The school is resolved again on each save; without one nothing is written.
        const std::optional<SignedInSchool> school = co_await signedInSchool(context.container());
        if (!school) co_return;
        const SupabaseDataService service = context.container().read(supabaseDataServiceProvider);
        const QJsonObject values{{u"weekly_schedule"_s, week}};
        // Pages that read the school's row (the set-up wizard, the shell) see the new hours at once.
        state::ProviderContainer* container = &context.container();
        std::function<void()> reload = [container] { container->invalidate(currentSchoolTenantProvider); };
        // The same reload is handed to reloadOnStale and also run after the update completes.
        auto updating = reloadOnStale(service.updateSchoolTenant(school->schoolId, values, opened), reload);
        co_await std::move(updating);
        reload();
    };
    auto running = m_saving->run(std::move(write));
    co_await std::move(running);
}
