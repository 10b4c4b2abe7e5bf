/*
 * Drives the sheet that adds files to an existing diary entry. The constructor places an
 * ActivityMediaPicker above a progress button, and updateButton enables that button only while it
 * is idle and the picker lists at least one file. add copies everything it needs and checks the
 * files. It then resolves the signed-in school and uploads without a SentFiles map. Finally it
 * appends the stored assets to the entry, reloads the child's diary and closes the sheet with
 * true.
 */
#include "screens/educator/add_attachments_sheet.h"

#include "screens/educator/activity_media_picker.h"
#include "screens/educator/activity_uploads.h"
#include "screens/educator/child_diary_writes.h"
#include "services/data/guarded_write.h"
#include "services/providers/diary_providers.h"
#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/error_handler.h"
#include "widgets/main_action_button.h"
#include "widgets/progress_button.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/snackbar.h"

#include <QVBoxLayout>
#include <exception>

using namespace Qt::StringLiterals;

AddAttachmentsSheet::AddAttachmentsSheet(const ScreenContext& context, QWidget* page, const DailyEvent& entry,
                                         std::function<void()> appended, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_page(page)
    , m_entry(entry)
    , m_appended(std::move(appended)) {
    setObjectName(u"AddAttachmentsSheet"_s);
    const QColor purple = AppTheme::color(Palette::purple500);
    SheetScaffold scaffold(this, u"Aggiungi Allegati"_s, u"Attività: "_s + entry.description,
                           {.titleStyle = TextStyle::headline,
                            .icon = IconData::material(MaterialIcons::add_photo_alternate),
                            .iconColour = purple,
                            .spacing = 16});
    QVBoxLayout* column = scaffold.column();

    m_media = new ActivityMediaPicker(this);
    column->addWidget(m_media);

    m_add = mainActionButton(
        u"Aggiungi Allegati"_s, u"addAttachmentsButton"_s, [this] { return add(); }, purple, this);
    column->addWidget(m_add);
    connect(m_media, &ActivityMediaPicker::itemsChanged, this, &AddAttachmentsSheet::updateButton);
    // The picker is disabled while busy, so the list cannot change under a running save; being
    // busy also changes whether the button may be enabled.
    connect(m_add, &ProgressButton::busyChanged, this, [this](bool busy) {
        m_media->setEnabled(!busy);
        updateButton();
    });
    updateButton();
}

void AddAttachmentsSheet::updateButton() {
    m_add->setEnabled(!m_add->isBusy() && !m_media->items().isEmpty());
}

QCoro::Task<> AddAttachmentsSheet::add() {
    const QList<ActivityMediaItem> items = m_media->items();
    // add can be called directly as well as through the button, so an empty list is a no-op here.
    if (items.isEmpty()) co_return;
    // Everything the save needs is copied first: the sheet may be closed while it runs.
    QPointer<AddAttachmentsSheet> self(this);
    const ScreenContext context = m_context;
    state::ProviderContainer& container = context.container();
    const QPointer<QWidget> page = m_page;
    const QString entryId = m_entry.id;
    const std::optional<QString> childId = m_entry.childId;
    const std::function<void()> appended = m_appended;

    UploadedMedia uploaded;
    try {
        // A file that fails the check throws before any network call; the catch-all below shows
        // it, and the sheet keeps its picks.
        checkActivityMedia(items);
        const std::optional<SignedInSchool> school = co_await signedInSchool(container);
        if (!school) {
            // Messages go to the page while it is shown, otherwise to the sheet itself.
            diary_writes::showNoProfile(diary_writes::isShown(page) ? page.data() : self.data());
            co_return;
        }
        const SupabaseDataService service = container.read(supabaseDataServiceProvider);
        // No `sent` map is passed, so a file that got no answer becomes one more refusal instead
        // of stopping the save.
        auto uploading = uploadActivityMedia(service, items, entryId, school->schoolId);
        uploaded = co_await std::move(uploading);
        // When every file is refused, nothing is written to the entry.
        if (uploaded.assets.isEmpty()) {
            // Nothing to add: the sheet stays open with its files, so they can be tried again.
            reportNotUploaded(diary_writes::isShown(page) ? page.data() : self.data(), uploaded.refusals);
            co_return;
        }
        co_await service.appendMediaToDailyEvent(entryId, uploaded.assets);
    } catch (const StaleWriteError& error) {
        // The entry was deleted meanwhile: the list shows it gone.
        container.invalidate(supabaseDailyEventsProvider(childId));
        // If the sheet was closed meanwhile and the page is hidden, the reporter is null and no
        // message is shown.
        QWidget* const reporter = diary_writes::isShown(page) ? page.data() : self.data();
        if (reporter) ErrorHandler::showError(reporter, error);
        co_return;
    } catch (...) {
        QWidget* const reporter = diary_writes::isShown(page) ? page.data() : self.data();
        if (reporter) ErrorHandler::showError(reporter, std::current_exception());
        co_return;
    }
    // This is reached only after the append succeeded; every failure path has already returned.
    container.invalidate(supabaseDailyEventsProvider(childId));
    if (appended) appended();
    // Closing with true is the sheet's Result for "added".
    if (self) ModalOverlay::closeWith(self, true);
    if (!diary_writes::isShown(page)) co_return;
    Snackbar::show(page, u"Allegati aggiunti con successo!"_s);
    // Partial refusals follow the success message on the page; with none, reportNotUploaded shows
    // nothing.
    reportNotUploaded(page, uploaded.refusals);
}
