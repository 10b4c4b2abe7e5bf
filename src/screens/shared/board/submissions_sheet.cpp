/*
 * A bottom sheet of the copies returned for one document. An AsyncBody follows the document's
 * submissions provider and builds a column of tiles for each result. While the read is loading,
 * has failed or has found nothing, it shows a badge, an error card or a centred note instead. Each
 * tile gives the parent, the child and the time sent, and has a download button that opens the
 * stored file's link.
 */
#include "screens/shared/board/submissions_sheet.h"

#include "services/providers/announcement_providers.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "utils/italian_date.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/icon_button.h"
#include "widgets/list_tile.h"
#include "widgets/scrolling_column.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/snackbar.h"
#include "widgets/system_opener.h"
#include "widgets/themed_label.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

SubmissionsSheet::SubmissionsSheet(const ScreenContext& context, const SchoolDocument& document,
                                   QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"SubmissionsSheet"_s);
    SheetScaffold scaffold(this, u"Consegne: "_s + document.title, QString(),
                           {.titleStyle = TextStyle::headline});
    // The provider is chosen by document.id, so only this document's copies are shown.
    m_body = new AsyncBody(
        context, supabaseDocumentSubmissionsProvider(document.id),
        [this](const QList<DocumentSubmission>& submissions) { return buildList(submissions); },
        {.loading = AsyncBody::loadingBadge(u"Sto raccogliendo le consegne..."_s),
         .error = AsyncBody::errorCard(u"Errore durante la lettura delle consegne."_s),
         .empty = [] { return centredNote(u"Nessuna consegna ricevuta."_s, u"noSubmissionsLabel"_s); }},
        this);
    m_body->setObjectName(u"submissionsBody"_s);
    scaffold.column()->addWidget(m_body, 1);
}

QWidget* SubmissionsSheet::buildList(const QList<DocumentSubmission>& submissions) {
    auto* list = new QWidget;
    auto* rows = columnLayout(list, 0);
    // Rows keep the provider's order, and a divider goes only between two tiles, never before the
    // first or after the last.
    for (qsizetype i = 0; i < submissions.size(); ++i) {
        const DocumentSubmission& submission = submissions.at(i);
        if (i > 0) rows->addWidget(Style::dividerLine(list));
        auto* tile = new ListTile(
            submission.parentName,
            {u"Bambino: "_s + submission.childName,
             u"Inviato il: "_s + ItalianDate::format(submission.submissionDate, u"dd/MM/yyyy HH:mm"_s)},
            list);
        tile->setObjectName(u"submissionTile"_s);
        tile->setFlat(true);
        tile->setLeadingIcon(MaterialIcons::person, AppTheme::color(Palette::blueGrey500), 40);
        QToolButton* open = iconButton(MaterialIcons::download, u"Scarica consegna"_s,
                                       AppTheme::color(Palette::blue600), 24, tile);
        open->setObjectName(u"openSubmissionButton"_s);
        // The URL is copied into the handler, so the button still opens this row's file after the
        // submissions list it came from is gone.
        const QString address = submission.fileUrl;
        connect(open, &QToolButton::clicked, this, [this, address] {
            // A link that cannot be opened gives an error snackbar on the sheet, and nothing is
            // tried again.
            if (!openStoredLink(address))
                Snackbar::show(this, u"Impossibile aprire il file"_s, SnackbarKind::Error, 4000);
        });
        tile->setTrailing(open);
        rows->addWidget(tile);
    }
    // The stretch keeps a short list at the top, and the wrapping column lets a long list scroll
    // inside the sheet.
    rows->addStretch(1);
    return scrollingColumn(list);
}
