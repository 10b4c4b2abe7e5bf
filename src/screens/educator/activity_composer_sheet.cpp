#include "screens/educator/activity_composer_sheet.h"

#include "screens/educator/activity_media_picker.h"
#include "screens/educator/activity_uploads.h"
#include "screens/educator/child_diary_writes.h"
#include "services/providers/diary_providers.h"
#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "services/rules/diary_entry_formats.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "utils/clock.h"
#include "widgets/error_handler.h"
#include "widgets/main_action_button.h"
#include "widgets/multi_line_field.h"
#include "widgets/progress_button.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/snackbar.h"
#include "widgets/themed_label.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <exception>

using namespace Qt::StringLiterals;

ActivityComposerSheet::ActivityComposerSheet(const ScreenContext& context, QWidget* page,
                                             const QString& childId, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_page(page)
    , m_childId(childId) {
    setObjectName(u"ActivityComposerSheet"_s);
    const QColor purple = AppTheme::color(Palette::purple500);
    SheetScaffold scaffold(this, u"Registra Attività"_s, QString(),
                           {.titleStyle = TextStyle::headline,
                            .icon = IconData::material(MaterialIcons::palette),
                            .iconColour = purple,
                            .spacing = 16});
    QVBoxLayout* column = scaffold.column();

    m_text = multiLineField(u"Descrivi l'attività (es. Pittura)"_s, u"activityTextEdit"_s, {.lines = 2},
                            column, this);

    m_media = new ActivityMediaPicker(this);
    column->addWidget(m_media);

    m_save = mainActionButton(
        u"SALVA ATTIVITÀ"_s, u"saveActivityButton"_s, [this] { return save(); }, purple, this);
    column->addWidget(m_save);
    // The files listed when the save starts are the ones it uploads.
    connect(m_save, &ProgressButton::busyChanged, this, [this](bool busy) {
        m_media->setEnabled(!busy);
        m_text->setReadOnly(busy);
    });
}

QCoro::Task<> ActivityComposerSheet::save() {
    const QString description = m_text->toPlainText().trimmed();
    if (description.isEmpty()) co_return;
    // One id and moment for the entry and every file, whatever press stores it.
    if (!m_moment.isValid()) m_moment = Clock::now();
    // Everything the save needs is copied first: the sheet may be closed while it runs.
    QPointer<ActivityComposerSheet> self(this);
    const ScreenContext context = m_context;
    state::ProviderContainer& container = context.container();
    const QPointer<QWidget> page = m_page;
    const QString childId = m_childId;
    const QList<ActivityMediaItem> items = m_media->items();
    const std::shared_ptr<SentFiles> sent = m_sent;
    DailyEvent entry =
        diaryEntry::newEntry(EventType::activity, u"Attività"_s, description, childId, QString(), m_moment);

    const SupabaseDataService service = container.read(supabaseDataServiceProvider);
    UploadedMedia uploaded;
    try {
        // A file that cannot go stops the save before anything is written: the sheet keeps its picks.
        checkActivityMedia(items);
        const std::optional<SignedInSchool> school = co_await signedInSchool(container);
        if (!school) {
            diary_writes::showNoProfile(page);
            co_return;
        }
        auto uploading = uploadActivityMedia(service, items, entry.id, school->schoolId, sent);
        uploaded = co_await std::move(uploading);
        entry.authorId = school->profileId;
        entry.mediaAssets = uploaded.assets;
        auto storing = service.insertDailyEvent(school->schoolId, entry);
        co_await std::move(storing);
    } catch (...) {
        // Said on the page while it is shown (the sheet, when still open, is over it), else on the sheet.
        QWidget* const reporter = diary_writes::isShown(page) ? page.data() : self.data();
        if (reporter) ErrorHandler::showError(reporter, std::current_exception());
        co_return;
    }
    container.invalidate(supabaseDailyEventsProvider(std::optional<QString>(childId)));
    if (self) ModalOverlay::closeWith(self, true);
    if (diary_writes::isShown(page)) {
        Snackbar::show(page, u"Attività registrata con successo!"_s);
        reportNotUploaded(page, uploaded.refusals);
    }
    // Files an earlier save sent and removed from the list since.
    auto removing = removeUnlisted(service, items, sent);
    co_await std::move(removing);
}
