/*
 * Builds the document upload sheet: title, file type, audience, a returns switch, a file button
 * and an upload button that runs upload(). upload() needs a title and a picked file. It builds a
 * SchoolDocument whose id and date come from the first press, stores the file at the FilePlace's
 * place, inserts the row and removes superseded files. It then reloads the documents provider and
 * closes the sheet. State used after the first co_await is copied first, and the sheet is reached
 * only through the guarded self pointer.
 */
#include "screens/shared/board/document_composer.h"

#include "models/school_document.h"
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
#include "utils/clock.h"
#include "widgets/error_handler.h"
#include "widgets/main_action_button.h"
#include "widgets/progress_button.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/snackbar.h"
#include "widgets/text_field.h"
#include "widgets/themed_label.h"
#include "widgets/toggle_switch.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>
#include <exception>
#include <memory>

using namespace Qt::StringLiterals;

DocumentComposer::DocumentComposer(const ScreenContext& context, QWidget* page, Options options,
                                   QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_page(page)
    , m_administration(options.administration) {
    setObjectName(u"DocumentComposer"_s);
    SheetScaffold scaffold(this, u"Carica Documento"_s, QString(),
                           {.titleStyle = TextStyle::headline, .spacing = 12, .scrolls = true});
    QVBoxLayout* column = scaffold.column();
    QWidget* body = scaffold.body();

    m_title = new TextField(u"Titolo Documento"_s, u"titleLineEdit"_s, body);
    column->addWidget(m_title);

    const QString typeText = u"Tipo File"_s;
    auto* typeLabel =
        themedLabel(typeText, AppTheme::font(TextStyle::body, QFont::DemiBold), AppTheme::textDark, body);
    column->addWidget(typeLabel);
    m_fileType = new QComboBox(body);
    m_fileType->setObjectName(u"fileTypeComboBox"_s);
    m_fileType->setAccessibleName(typeText);
    m_fileType->setMinimumHeight(44);
    m_fileType->setFont(AppTheme::bodyLarge());
    // The item data ("pdf" or "doc") is stored as the document's fileType, which documentKind
    // later reads for the badge.
    m_fileType->addItem(u"PDF"_s, u"pdf"_s);
    m_fileType->addItem(u"Word (DOC/DOCX)"_s, u"doc"_s);
    typeLabel->setBuddy(m_fileType);
    column->addWidget(m_fileType);

    // The administration flag is what offers "Solo Educatori" here.
    m_audience = new AudienceChoice(options.administration, options.classes, body);
    column->addWidget(m_audience);
    m_returns = board::switchRow(u"Richiede compilazione e restituzione"_s,
                                 u"I genitori potranno ricaricare il modulo compilato"_s, u"returnsSwitch"_s,
                                 column, body);
    m_file = new PickedFileButton(u"Seleziona File da allegare"_s, body);
    column->addWidget(m_file, 0, Qt::AlignLeft);

    m_upload = mainActionButton(
        options.administration ? u"CARICA DOCUMENTO"_s : u"Carica Documento"_s, u"uploadButton"_s,
        [this] { return upload(); }, {}, this);
    scaffold.footer()->addWidget(m_upload);
}

QCoro::Task<> DocumentComposer::upload() {
    const QString title = m_title->text();
    const std::optional<QString> file = m_file->filePath();
    // Exactly as typed: blanks count as a title.
    if (title.isEmpty() || !file) {
        // Outside administration an incomplete form is ignored without any message.
        if (m_administration)
            Snackbar::show(this, u"Inserisci un titolo e seleziona un file!"_s, SnackbarKind::Warning, 4000);
        co_return;
    }
    // Everything the upload needs is copied first: the sheet may be closed while it runs.
    QPointer<DocumentComposer> self(this);
    const ScreenContext context = m_context;
    state::ProviderContainer& container = context.container();
    const QPointer<QWidget> page = m_page;
    const std::shared_ptr<board::FilePlace> places = m_filePlace;
    // The row's id and moment come from the first press and stay while the sheet is open: pressed again
    // after "non risponde", the same document (and its file's place) is sent again, never a second.
    if (!m_firstPress.isValid()) m_firstPress = Clock::now();
    SchoolDocument document;
    document.id = u"doc_"_s + QString::number(m_firstPress.toMSecsSinceEpoch());
    document.uploadDate = m_firstPress;
    document.title = title;
    document.fileType = m_fileType->currentData().toString();
    document.targetAudience = m_audience->audience();
    document.targetClassId = m_audience->classId();
    document.requiresSubmission = m_returns->isChecked();

    try {
        // A single try covers every stage here, so every failure gets the same report with no
        // prefix, unlike the announcement composer's two stages.
        const std::optional<SignedInSchool> school = co_await signedInSchool(container);
        if (!school) {
            ErrorHandler::showError(board::reporter(self, page), u"Utente non trovato"_s);
            co_return;
        }
        const SupabaseDataService service = container.read(supabaseDataServiceProvider);
        // Reuses the kept place when the extension matches, so a repeated send overwrites the
        // object it stored before.
        const QString place = places->placeFor(school->schoolId, document.uploadDate, *file);
        // Snapshotted before the upload, so only these places are removed and forgotten below.
        const QStringList superseded = places->superseded();
        auto storing = board::uploadBoardFile(service, board::documentsBucket, place, *file, true);
        // The row is written only after the file is stored, using the address the upload returned.
        document.url = co_await std::move(storing);
        document.authorId = school->profileId;
        co_await service.insertSchoolDocument(school->schoolId, document);
        // Runs only after a successful insert; removal failures are only logged.
        auto removing = board::removeSuperseded(service, board::documentsBucket, superseded);
        co_await std::move(removing);
        places->forget(superseded);
        container.invalidate(supabaseSchoolDocumentsProvider);
        // Awaited so the archive already holds the new document when the sheet closes; if this
        // throws, the sheet stays open although the row is stored.
        co_await container.future(supabaseSchoolDocumentsProvider);
    } catch (const std::exception& error) {
        ErrorHandler::showError(board::reporter(self, page), error);
        co_return;
    }
    // Closes only when the sheet still exists.
    if (self) ModalOverlay::closeWith(self, true);
}
