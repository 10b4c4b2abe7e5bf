/*
 * Builds one archive row for a school document and keeps its returned-copies display current. The
 * constructor fills the ListTile with the type badge, the upload line, the audience pill and the
 * action buttons. The returns button, its badge and the status pill exist only when the document
 * requires submission; otherwise they stay null. For such documents it listens to the
 * submission-count provider of that document id, and each count goes through setSubmissionCount.
 * The download button opens the stored URL directly. The returns and delete buttons only re-emit
 * signals for the owning screen to handle.
 */
#include "screens/admin/admin_document_card.h"

#include "screens/shared/board/board_marks.h"
#include "services/providers/announcement_providers.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/badge.h"
#include "widgets/box_layouts.h"
#include "widgets/icon_button.h"
#include "widgets/listen_value.h"
#include "widgets/system_opener.h"
#include "widgets/tinted_icon_circle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

using namespace Qt::StringLiterals;

AdminDocumentCard::AdminDocumentCard(const ScreenContext& context, const SchoolDocument& document,
                                     const QList<SchoolClass>& classes, QWidget* parent)
    : ListTile(document.title, {board::uploadLine(document)}, parent)
    , m_document(document) {
    setObjectName(u"adminDocumentCard"_s);
    setCornerRadius(16);
    setRowPadding({16, 14, 8, 14});
    setLeading(board::documentTypeBadge(document.fileType));

    auto* pills = new QWidget;
    auto* pillRow = rowLayout(pills, 6, {0, 2, 0, 0});
    pillRow->addWidget(board::audiencePill(document.targetAudience, document.targetClassId, classes, pills));
    // Only documents asking for copies get the status pill, so m_pill is null for the rest.
    if (document.requiresSubmission) {
        m_pill = board::pill(QString(), AppTheme::color(Palette::purple500), pills);
        m_pill->setObjectName(u"returnsPillLabel"_s);
        pillRow->addWidget(m_pill);
    }
    pillRow->addStretch(1);
    setBelowSubtitles(pills);

    auto* actions = new QWidget;
    auto* buttons = rowLayout(actions, 0);
    m_download = iconButton(MaterialIcons::download, u"Scarica Originale"_s,
                            AppTheme::color(Palette::blue600), 24, actions);
    m_download->setObjectName(u"downloadOriginalButton"_s);
    const QString address = document.url;
    // The URL is copied so the lambda does not depend on the card's document member.
    connect(m_download, &QToolButton::clicked, this, [address] { openStoredLink(address); });
    buttons->addWidget(m_download);
    if (document.requiresSubmission) {
        m_returns = iconButton(MaterialIcons::inbox, u"Vedi Consegne (0)"_s,
                               AppTheme::color(Palette::purple500), 24, actions);
        m_returns->setObjectName(u"returnsButton"_s);
        // The badge sits on the returns button and shows the count set in setSubmissionCount.
        m_badge = Badge::attach(m_returns);
        // The card only signals; opening the sheet is left to the screen.
        connect(m_returns, &QToolButton::clicked, this, &AdminDocumentCard::returnsRequested);
        buttons->addWidget(m_returns);
    }
    m_delete = iconButton(MaterialIcons::delete_, u"Elimina Documento"_s, AppTheme::color(AppTheme::errorRed),
                          24, actions);
    m_delete->setObjectName(u"deleteDocumentButton"_s);
    // Deletion is also left to the screen, which receives the card's delete button.
    connect(m_delete, &QToolButton::clicked, this, &AdminDocumentCard::deleteRequested);
    buttons->addWidget(m_delete);
    setTrailing(actions);

    // Gives the label, badge and pill their zero-count look before the provider reports anything.
    // For a document without submission it returns at once.
    setSubmissionCount(0);
    // Only documents that ask for copies back count them; the copies themselves wait for the sheet.
    if (document.requiresSubmission)
        listenValue(context.container(), supabaseDocumentSubmissionCountProvider(document.id), this,
                    &AdminDocumentCard::setSubmissionCount);
}

void AdminDocumentCard::setSubmissionCount(int count) {
    // This guard is what keeps the null returns button, badge and pill untouched.
    if (!m_document.requiresSubmission) return;
    // For example, a count of 3 gives "Vedi Consegne (3)" as both tooltip and accessible name.
    const QString label = u"Vedi Consegne ("_s + QString::number(count) + u')';
    m_returns->setToolTip(label);
    m_returns->setAccessibleName(label);
    m_badge->setCount(count);
    // With copies back the pill turns green and reads "Consegne: 3". Zero switches it back to the
    // purple "Richiede compilazione".
    if (count > 0) {
        const QColor green = AppTheme::color(Palette::green700);
        m_pill->setText(u"Consegne: "_s + QString::number(count));
        Style::surface(m_pill, {.background = AppTheme::color(Palette::green500).lighter(180),
                                .radius = 8,
                                .text = green,
                                .padding = {8, 3, 8, 3}});
        Style::textColour(m_pill, green);
    } else {
        QColor background = AppTheme::color(Palette::purple500);
        // A 10% purple tint behind purple text.
        background.setAlphaF(0.1);
        m_pill->setText(u"Richiede compilazione"_s);
        Style::surface(m_pill, {.background = background,
                                .radius = 8,
                                .text = AppTheme::color(Palette::purple500),
                                .padding = {8, 3, 8, 3}});
    }
}
