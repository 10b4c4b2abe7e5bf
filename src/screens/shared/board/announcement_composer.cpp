/*
 * Builds the announcement sheet's fields and a publish button whose press runs publish().
 * publish() checks the title and text, then builds an Announcement from the widgets, taking its id
 * and date from the sheet's first press. It uploads any picked file to the place kept by the
 * shared FilePlace, inserts the row, removes superseded files, reloads the announcements provider
 * and closes the sheet. The context, page, file path and FilePlace are copied before the first
 * co_await, so the coroutine can go on after the sheet is deleted. From then on the sheet is
 * reached only through the guarded self pointer.
 */
#include "screens/shared/board/announcement_composer.h"

#include "models/announcement.h"
#include "screens/shared/board/audience_choice.h"
#include "screens/shared/board/board_upload.h"
#include "screens/shared/board/composer_parts.h"
#include "screens/shared/board/picked_file_button.h"
#include "services/providers/announcement_providers.h"
#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "services/rules/board_files.h"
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
#include "widgets/text_field.h"
#include "widgets/toggle_switch.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <exception>
#include <memory>

using namespace Qt::StringLiterals;

AnnouncementComposer::AnnouncementComposer(const ScreenContext& context, QWidget* page, Options options,
                                           QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_page(page) {
    setObjectName(u"AnnouncementComposer"_s);
    SheetScaffold scaffold(this, u"Nuovo Avviso"_s, QString(),
                           {.titleStyle = TextStyle::headline, .spacing = 12, .scrolls = true});
    QVBoxLayout* column = scaffold.column();
    QWidget* body = scaffold.body();

    m_title = new TextField(u"Titolo Avviso"_s, u"titleLineEdit"_s, body);
    column->addWidget(m_title);
    m_text = multiLineField(u"Testo dell'avviso"_s, u"contentTextEdit"_s, {.lines = 3}, column, body);
    m_audience = new AudienceChoice(options.offerEducators, options.classes, body);
    column->addWidget(m_audience);
    m_important =
        board::switchRow(u"Contrassegna come Importante"_s, QString(), u"importantSwitch"_s, column, body);
    m_important->setAccentColour(AppTheme::color(AppTheme::errorRed));
    m_file = new PickedFileButton(u"Allega File (Opzionale)"_s, body);
    column->addWidget(m_file, 0, Qt::AlignLeft);

    // The lambda hands publish()'s task back to mainActionButton instead of detaching it, which is
    // how the button can tell when a run has ended.
    m_publish = mainActionButton(
        u"Pubblica Avviso"_s, u"publishButton"_s, [this] { return publish(); }, {}, this);
    scaffold.footer()->addWidget(m_publish);
}

QCoro::Task<> AnnouncementComposer::publish() {
    const QString title = m_title->text();
    const QString text = m_text->toPlainText();
    // Exactly as typed: blanks count as text.
    if (title.isEmpty() || text.isEmpty()) {
        Snackbar::show(this, u"Compila tutti i campi!"_s, SnackbarKind::Warning, 4000);
        co_return;
    }
    // Everything the publication needs is copied first: the sheet may be closed while it runs.
    QPointer<AnnouncementComposer> self(this);
    const ScreenContext context = m_context;
    state::ProviderContainer& container = context.container();
    const QPointer<QWidget> page = m_page;
    // The path is read once here, so a file picked while this run is in flight is not part of it.
    const std::optional<QString> file = m_file->filePath();
    const std::shared_ptr<board::FilePlace> places = m_filePlace;
    // The row's id and moment come from the first press and stay while the sheet is open: pressed again
    // after "non risponde", the same announcement (and its file's place) is sent again, never a second.
    if (!m_firstPress.isValid()) m_firstPress = Clock::now();
    Announcement announcement;
    announcement.id = u"ann_"_s + QString::number(m_firstPress.toMSecsSinceEpoch());
    announcement.date = m_firstPress;
    announcement.title = title;
    announcement.content = text;
    announcement.isImportant = m_important->isChecked();
    announcement.targetAudience = m_audience->audience();
    announcement.targetClassId = m_audience->classId();

    // Declared outside the first try so the second stage can use them; the first stage only falls
    // through with school set.
    std::optional<SignedInSchool> school;
    QStringList superseded;
    try {
        school = co_await signedInSchool(container);
        if (!school) {
            ErrorHandler::showError(board::reporter(self, page), u"Utente non trovato"_s);
            co_return;
        }
        // With no file, nothing is uploaded and attachmentUrl is left as the default Announcement
        // holds.
        if (file) {
            // placeFor may move the previous place into the superseded list when the extension
            // changed; this snapshot is the set removed after the row is stored.
            const QString place = places->placeFor(school->schoolId, announcement.date, *file);
            superseded = places->superseded();
            const SupabaseDataService service = container.read(supabaseDataServiceProvider);
            auto upload = board::uploadBoardFile(service, board::attachmentsBucket, place, *file, true);
            announcement.attachmentUrl = co_await std::move(upload);
        }
    } catch (const std::exception& error) {
        // A failure here comes before any row is written; m_firstPress and the FilePlace keep the
        // same id and place for the next press.
        ErrorHandler::showError(board::reporter(self, page), error, u"Errore durante il caricamento: "_s);
        co_return;
    }

    try {
        announcement.author = school->profileId;
        const SupabaseDataService service = container.read(supabaseDataServiceProvider);
        // The insert comes before any removal, so a failed insert leaves the older stored file
        // untouched.
        co_await service.insertAnnouncement(school->schoolId, announcement);
        // removeSuperseded catches and logs each failed removal itself, so this await does not
        // fail the publication.
        auto removing = board::removeSuperseded(service, board::attachmentsBucket, superseded);
        co_await std::move(removing);
        // Only the places snapshotted for this run are forgotten; any superseded later stay
        // listed.
        places->forget(superseded);
        // The reload is awaited so the board already holds the new row when the sheet closes; if
        // the reload throws, the sheet stays open although the row is stored.
        container.invalidate(supabaseAnnouncementsProvider);
        co_await container.future(supabaseAnnouncementsProvider);
    } catch (const std::exception& error) {
        ErrorHandler::showError(board::reporter(self, page), error, u"Errore durante la pubblicazione: "_s);
        co_return;
    }
    if (self) ModalOverlay::closeWith(self, true);
}
