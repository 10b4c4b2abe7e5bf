/*
 * Shows the administrator's document archive and its actions. An AsyncBody watches the
 * school-document and class providers together; buildArchive merges each result with the earlier
 * years loaded through OlderItems, then sorts newest first. It builds the list with lazily created
 * AdminDocumentCards. Cards raise signals that open the submissions sheet or delete at once.
 * Reloading earlier years rebuilds the body. The floating upload button opens DocumentComposer in
 * administration mode, with whatever classes are loaded at that moment.
 */
#include "screens/admin/admin_documents_screen.h"

#include "screens/admin/admin_document_card.h"
#include "screens/shared/board/board_deletes.h"
#include "screens/shared/board/board_page.h"
#include "screens/shared/board/document_composer.h"
#include "screens/shared/board/older_documents.h"
#include "screens/shared/board/submissions_sheet.h"
#include "services/providers/announcement_providers.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "utils/run_detached.h"
#include "widgets/app_ui.h"
#include "widgets/async_body.h"
#include "widgets/floating_action_button.h"
#include "widgets/page_scaffold.h"
#include "widgets/scrolling_column.h"
#include "widgets/themed_label.h"

#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Used both as the body's empty state and under the earlier-years button when the merged list is
// empty.
QLabel* noDocuments() {
    return centredNote(u"Nessun documento archiviato."_s, u"noDocumentsLabel"_s, TextStyle::bodyLarge);
}

} // namespace

AdminDocumentsScreen::AdminDocumentsScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    PageScaffold scaffold(this, u"Archivio Documenti"_s, context);
    // runDetached lets the composer's coroutine run on without the click waiting for it.
    m_upload =
        board::composerButton(this, MaterialIcons::upload, u"Carica Documento"_s, u"uploadDocumentButton"_s,
                              [this] { runDetached(this, openComposer()); });
    // The first render may happen right here: the button and the earlier years it shows come first.
    // A pending or failed load reads as an empty archive.
    m_older = board::olderDocuments(context.container(), this);
    m_body = new AsyncBody(
        context, watchAll(supabaseSchoolDocumentsProvider, supabaseClassesProvider),
        [this](const QList<SchoolDocument>& documents, const QList<SchoolClass>& classes) {
            return buildArchive(documents, classes);
        },
        board::bodyOptions(&noDocuments, {.whileLoading = true}));
    m_body->setObjectName(u"archiveBody"_s);
    // Loading or dropping an earlier year rebuilds the body, so buildArchive merges again.
    connect(m_older, &OlderItemsBase::changed, m_body, &AsyncBody::rebuild);
    scaffold.setBody(m_body);
    // The body is added after the button, so the button is raised to stay on top.
    m_upload->raise();
}

QWidget* AdminDocumentsScreen::buildArchive(const QList<SchoolDocument>& documents,
                                            const QList<SchoolClass>& classes) {
    // Merged with any earlier years read so far. Even when both are empty, underEmpty keeps the
    // earlier-years control below the note.
    QList<SchoolDocument> ordered = m_older->mergedWith(documents);
    if (ordered.isEmpty()) return m_older->underEmpty(noDocuments());
    // stable_sort keeps the merged order among documents with the same upload date.
    std::stable_sort(ordered.begin(), ordered.end(), [](const SchoolDocument& a, const SchoolDocument& b) {
        return a.uploadDate > b.uploadDate;
    });
    auto* list = new QWidget;
    QVBoxLayout* rows = board::cardColumn(list, u"documentList"_s);
    // The classes list is captured by value, as cards may be built lazily after this call returns.
    const auto makeCard = [this, classes](const SchoolDocument& document) -> QWidget* {
        auto* card = new AdminDocumentCard(m_context, document, classes);
        connect(card, &AdminDocumentCard::returnsRequested, this, [this, document] {
            runDetached(this, openSheet<SubmissionsSheet>(this, m_context, document));
        });
        const QString id = document.id;
        connect(card, &AdminDocumentCard::deleteRequested, this,
                [this, card, id] { runDetached(this, remove(id, card->deleteButton())); });
        return card;
    };
    rows->addWidget(board::lazyCards<SchoolDocument>(ordered, makeCard, list));
    rows->addWidget(m_older->button(list), 0, Qt::AlignHCenter);
    rows->addStretch(1);
    // A rebuilt body comes in above the button again, hence another raise.
    m_upload->raise();
    return scrollingColumn(list);
}

QCoro::Task<> AdminDocumentsScreen::openComposer() {
    // If the classes have not loaded or failed, the composer gets an empty class list.
    const auto classes = m_context.container().read(supabaseClassesProvider);
    DocumentComposer::Options options;
    options.administration = true;
    options.classes = classes.hasValue() ? classes.value() : QList<SchoolClass>{};
    auto sheet = openSheet<DocumentComposer>(this, m_context, static_cast<QWidget*>(this), options);
    co_await std::move(sheet);
}

QCoro::Task<> AdminDocumentsScreen::remove(QString documentId, QAbstractButton* button) {
    // The screen may close while the delete runs; self turns null then, and the follow-up read is
    // skipped.
    QPointer<AdminDocumentsScreen> self(this);
    auto deleting =
        board::deleteAtOnce(this, button, board::documentDelete(m_context.container(), documentId));
    // A document of an earlier year read here goes from that read too.
    if (co_await std::move(deleting) && self) m_older->readAgain();
}
