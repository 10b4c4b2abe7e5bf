#include "screens/educator/documents_screen.h"

#include "screens/educator/document_card.h"
#include "screens/shared/board/board_deletes.h"
#include "screens/shared/board/board_page.h"
#include "screens/shared/board/board_upload.h"
#include "screens/shared/board/document_composer.h"
#include "screens/shared/board/older_documents.h"
#include "screens/shared/board/submissions_sheet.h"
#include "services/data/guarded_write.h"
#include "services/data/unanswered_sends.h"
#include "services/providers/announcement_providers.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "services/providers/signed_in_school.h"
#include "services/rules/board_files.h"
#include "services/rules/role_visibility.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "utils/clock.h"
#include "utils/error_log.h"
#include "utils/run_detached.h"
#include "widgets/app_ui.h"
#include "widgets/async_body.h"
#include "widgets/error_handler.h"
#include "widgets/floating_action_button.h"
#include "widgets/page_scaffold.h"
#include "widgets/progress_circle.h"
#include "widgets/scrolling_column.h"
#include "widgets/snackbar.h"
#include "widgets/themed_label.h"
#include "widgets/wait_overlay.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <exception>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

QLabel* noDocumentsYet() {
    return centredNote(u"Nessun documento disponibile."_s, u"noDocumentsLabel"_s, TextStyle::bodyLarge);
}

} // namespace

DocumentsScreen::DocumentsScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    PageScaffold scaffold(this, u"Archivio Documenti"_s, context);
    board::backOrParentHome(scaffold, context);

    m_upload = board::composerButton(this, MaterialIcons::upload, u"Carica"_s, u"uploadDocumentButton"_s,
                                     [this] { runDetached(this, openComposer()); });
    m_upload->hide();
    // The first render may happen right here: the button it shows or hides comes first.
    // A failed load keeps the archive last shown, or reads as an empty archive.
    m_older = board::olderDocuments(context.container(), this);
    m_body = new AsyncBody(
        context,
        watchAll(supabaseSchoolDocumentsProvider, currentUserProfileProvider, supabaseEducatorsProvider,
                 supabaseParentsProvider, supabaseChildrenProvider),
        [this](const QList<SchoolDocument>& documents, const std::optional<AppUser>& profile,
               const QList<EducatorProfile>& educators, const QList<AppUser>& parents,
               const QList<ChildProfile>& children) {
            return buildArchive(documents, profile, educators, parents, children);
        },
        board::bodyOptions(&noDocumentsYet));
    m_body->setObjectName(u"archiveBody"_s);
    connect(m_older, &OlderItemsBase::changed, m_body, &AsyncBody::rebuild);
    scaffold.setBody(m_body);
    m_upload->raise();
}

QWidget* DocumentsScreen::buildArchive(const QList<SchoolDocument>& documents,
                                       const std::optional<AppUser>& profile,
                                       const QList<EducatorProfile>& educators, const QList<AppUser>& parents,
                                       const QList<ChildProfile>& children) {
    m_viewer = board::viewerOf(profile, educators, parents, children);
    m_ownClasses = profile ? visibility::classesOfEducator(educators, profile->id) : QList<SchoolClass>{};
    m_children = children;
    m_upload->setVisible(m_viewer.isStaff());
    m_upload->raise();
    const QList<SchoolDocument> visible = board::visibleDocuments(m_viewer, m_older->mergedWith(documents));
    if (visible.isEmpty()) return m_older->underEmpty(noDocumentsYet());

    auto* list = new QWidget;
    QVBoxLayout* rows = board::cardColumn(list, u"documentList"_s);
    const auto makeCard = [this, viewer = m_viewer](const SchoolDocument& document) -> QWidget* {
        auto* card = new DocumentCard(m_context, document, viewer);
        connect(card, &DocumentCard::returnsRequested, this, [this, document] {
            runDetached(this, openSheet<SubmissionsSheet>(this, m_context, document));
        });
        connect(card, &DocumentCard::returnRequested, this,
                [this, document] { runDetached(this, returnCopy(document)); });
        connect(card, &DocumentCard::deleteRequested, this,
                [this, document] { runDetached(this, confirmDelete(document)); });
        return card;
    };
    rows->addWidget(board::lazyCards<SchoolDocument>(visible, makeCard, list));
    rows->addWidget(m_older->button(list), 0, Qt::AlignHCenter);
    rows->addStretch(1);
    return scrollingColumn(list);
}

QCoro::Task<> DocumentsScreen::openComposer() {
    DocumentComposer::Options options;
    options.classes = m_ownClasses;
    auto sheet = openSheet<DocumentComposer>(this, m_context, static_cast<QWidget*>(this), options);
    co_await std::move(sheet);
}

QCoro::Task<> DocumentsScreen::confirmDelete(SchoolDocument document) {
    QPointer<DocumentsScreen> self(this);
    auto deleting = board::confirmDelete(this, u"Documento"_s, u"questo documento"_s,
                                         board::documentDelete(m_context.container(), document.id));
    // A document of an earlier year read here goes from that read too.
    if (co_await std::move(deleting) && self) m_older->readAgain();
}

namespace {

// A returned copy as sent: its row and its file's place.
struct SentReturn {
    DocumentSubmission submission;
    QString place;
};

// Copies whose send got no answer, by document and parent: returned again, the same copy is sent under
// the same id, moment and place, so the row and the file are stored once. A file of another extension
// needs another place, and is another copy.
UnansweredSends<SentReturn>& unansweredReturns() {
    static UnansweredSends<SentReturn> returns;
    return returns;
}

QString returnKey(const DocumentSubmission& submission) {
    return submission.documentId + QChar(0x1f) + submission.parentId;
}

SentReturn asFirstSent(const DocumentSubmission& submission, const QString& schoolId, const QString& file) {
    const QDateTime now = Clock::now();
    const QString place = board::storedFilePath(schoolId, now.toMSecsSinceEpoch(), file);
    const std::optional<SentReturn> kept = unansweredReturns().kept(returnKey(submission));
    if (kept && kept->place.section(u'.', -1) == place.section(u'.', -1)) return *kept;
    SentReturn sent{submission, place};
    sent.submission.id = u"sub_"_s + QString::number(now.toMSecsSinceEpoch());
    sent.submission.submissionDate = now;
    return sent;
}

// The returned copy's row; its file goes again when the row is refused, so that no stored file is left
// that nothing names. Not when the row's send got no answer: it may be stored, naming the file.
QCoro::Task<> storeReturn(SupabaseDataService service, DocumentSubmission submission) {
    std::exception_ptr refused;
    try {
        co_await service.insertDocumentSubmission(submission);
        co_return;
    } catch (...) {
        refused = std::current_exception();
    }
    if (isUnanswered(refused)) std::rethrow_exception(refused);
    if (const auto path = SupabaseDataService::storedObjectPath(submission.fileUrl, board::returnsBucket)) {
        try {
            co_await service.removeStoredObject(board::returnsBucket, *path);
        } catch (const std::exception& error) {
            logError(u"Copia restituita non rimossa: "_s, error);
        }
    }
    std::rethrow_exception(refused);
}

} // namespace

QCoro::Task<> DocumentsScreen::returnCopy(SchoolDocument document) {
    if (!m_viewer.parentRecord) co_return;
    QPointer<DocumentsScreen> self(this);
    state::ProviderContainer& container = m_context.container();
    // Who returns it and for which child, as at the tap.
    DocumentSubmission submission;
    submission.documentId = document.id;
    submission.parentId = m_viewer.parentRecord->id;
    submission.parentName = m_viewer.parentRecord->fullName();
    submission.childName = board::returnedChildName(submission.parentId, m_children);

    auto picking = board::pickBoardFile(this);
    const std::optional<QString> file = co_await std::move(picking);
    if (!self || !file) co_return;

    // A wait nobody can dismiss while the copy goes up.
    const QPointer<ModalOverlay> wait = showWait(this);
    std::exception_ptr failure;
    bool stale = false;
    try {
        const std::optional<SignedInSchool> school = co_await signedInSchool(container);
        if (!school) throw std::runtime_error("Utente non trovato");
        const SupabaseDataService service = container.read(supabaseDataServiceProvider);
        // A document deleted, or no longer the family's, since the card was shown: no file goes up for it.
        const bool awaits = co_await service.documentAwaitsCopies(document.id);
        if (!awaits) throw StaleWriteError();
        SentReturn sent = asFirstSent(submission, school->schoolId, *file);
        std::exception_ptr sending;
        try {
            // The copy goes up as the parent made it: a photo is not re-encoded.
            auto storing = board::uploadBoardFile(service, board::returnsBucket, sent.place, *file, false);
            sent.submission.fileUrl = co_await std::move(storing);
            co_await storeReturn(service, sent.submission);
        } catch (...) {
            sending = std::current_exception();
        }
        unansweredReturns().rememberAnswer(returnKey(sent.submission), sent, sending);
        if (sending) std::rethrow_exception(sending);
        container.invalidate(supabaseDocumentSubmissionsProvider(document.id));
        container.invalidate(supabaseDocumentSubmissionCountProvider(document.id));
        container.invalidate(supabaseSchoolDocumentsProvider);
    } catch (const std::exception& error) {
        failure = std::current_exception();
        stale = isChangedMeanwhile(error);
    } catch (...) {
        failure = std::current_exception();
    }
    if (stale) container.invalidate(supabaseSchoolDocumentsProvider);
    if (wait) wait->dismiss();
    if (!self) co_return;
    // The card as it is now: gone, or without its return button.
    if (stale) m_older->readAgain();
    if (failure)
        ErrorHandler::showError(this, failure);
    else
        Snackbar::show(this, u"Documento inviato con successo!"_s, SnackbarKind::Success);
}
