/*
 * Builds a document card. Its header, its optional status line and its action row depend on the
 * document and on the board::Viewer. Buttons exist only for the actions the viewer has, so each
 * button member may stay null. For documents that require a submission, the card listens to
 * providers: a parent's own submissions arrive through setOwnCopies, and the count for those who
 * follow returns arrives through setReturnCount. Both end in showStatus, which rewrites the status
 * label and the buttons' text, icon, style and visibility from m_own and m_returnCount.
 */
#include "screens/educator/document_card.h"

#include "screens/shared/board/board_marks.h"
#include "services/providers/announcement_providers.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "utils/italian_date.h"
#include "widgets/box_layouts.h"
#include "widgets/flow_layout.h"
#include "widgets/icon_button.h"
#include "widgets/listen_value.h"
#include "widgets/system_opener.h"
#include "widgets/themed_label.h"
#include "widgets/tinted_icon_circle.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Makes a compact text-style button whose icon and text share the given colour, named for lookup.
QPushButton* action(const QString& text, char32_t icon, QRgb colour, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setIcon(UniversalIcon::toIcon(icon, AppTheme::color(colour), 18));
    Style::button(button, ButtonVariant::text,
                  {.colour = AppTheme::color(colour), .size = ButtonSize::compact});
    return button;
}

} // namespace

DocumentCard::DocumentCard(const ScreenContext& context, const SchoolDocument& document,
                           const board::Viewer& viewer, QWidget* parent)
    : PremiumCard(nullptr, parent)
    , m_document(document)
    , m_viewer(viewer) {
    setObjectName(u"documentCard"_s);
    setCornerRadius(16);
    // The content widget has no parent until setChild hands it to the card at the end.
    auto* content = new QWidget;
    auto* column = columnLayout(content, 8, {16, 16, 16, 12});

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(board::documentTypeBadge(document.fileType, content), 0, Qt::AlignTop);
    QVBoxLayout* texts = board::documentTexts(document, 2, content);
    header->addLayout(texts, 1);
    column->addLayout(header);

    // The status label exists only when a submission is required; showStatus returns early
    // otherwise, so it never reaches a null m_status.
    if (document.requiresSubmission) {
        m_status = wrappedLabel(QString(), AppTheme::font(TextStyle::footnote, QFont::DemiBold),
                                AppTheme::color(Palette::purple500), content);
        m_status->setObjectName(u"documentStatusLabel"_s);
        column->addWidget(m_status);
    }
    column->addWidget(Style::dividerLine(content));

    auto* actions = new QWidget(content);
    auto* flow = new FlowLayout(actions, 4, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    QPushButton* original =
        action(u"Originale"_s, MaterialIcons::download, AppTheme::primary, u"openOriginalButton"_s, actions);
    const QString address = document.url;
    // The address is copied into the handler, so a click opens the link the card was built with.
    connect(original, &QPushButton::clicked, this, [address] { openStoredLink(address); });
    flow->addWidget(original);
    if (document.requiresSubmission && viewer.seesReturns()) {
        // Starts without text; showStatus fills in "Consegne (n)".
        m_returns = action(QString(), MaterialIcons::inbox, Palette::purple500, u"returnsButton"_s, actions);
        connect(m_returns, &QPushButton::clicked, this, &DocumentCard::returnsRequested);
        flow->addWidget(m_returns);
    }
    if (document.requiresSubmission && viewer.parentRecord) {
        m_ownCopy = action(u"Mio Documento"_s, MaterialIcons::insert_drive_file, Palette::green600,
                           u"ownCopyButton"_s, actions);
        connect(m_ownCopy, &QPushButton::clicked, this, [this] {
            // Does nothing until an own submission has arrived; showStatus also keeps the button
            // hidden until then.
            if (m_own) openStoredLink(m_own->fileUrl);
        });
        flow->addWidget(m_ownCopy);
    }
    if (document.requiresSubmission && viewer.returnsCopies()) {
        // Starts without text; showStatus sets "Invia Compilato" or "Riconsegna".
        m_return =
            action(QString(), MaterialIcons::upload, Palette::purple500, u"returnCopyButton"_s, actions);
        connect(m_return, &QPushButton::clicked, this, &DocumentCard::returnRequested);
        flow->addWidget(m_return);
    }
    if (viewer.isStaff()) {
        m_delete = iconButton(MaterialIcons::delete_, u"Elimina Documento"_s,
                              AppTheme::color(AppTheme::errorRed), 22, actions);
        m_delete->setObjectName(u"deleteDocumentButton"_s);
        connect(m_delete, &QToolButton::clicked, this, &DocumentCard::deleteRequested);
        flow->addWidget(m_delete);
    }
    column->addWidget(actions);
    setChild(content);

    // The first call runs before any provider data has arrived: m_own is empty and the count is 0,
    // so a required document reads "Richiede compilazione".
    showStatus();
    // Only documents that ask for copies back follow them. A family reads its own copies only (the
    // school's rule): its card shows its own copy, never how many others returned. Those who follow the
    // returns are shown the count of all, and the copies wait for the sheet.
    if (!document.requiresSubmission) return;
    if (viewer.parentRecord)
        listenValue(context.container(), supabaseDocumentSubmissionsProvider(document.id), this,
                    &DocumentCard::setOwnCopies);
    if (viewer.seesReturns())
        listenValue(context.container(), supabaseDocumentSubmissionCountProvider(document.id), this,
                    &DocumentCard::setReturnCount);
}

void DocumentCard::setOwnCopies(const QList<DocumentSubmission>& submissions) {
    m_own = board::ownSubmission(m_viewer, submissions);
    showStatus();
}

void DocumentCard::setReturnCount(int count) {
    m_returnCount = count;
    showStatus();
}

void DocumentCard::showStatus() {
    if (!m_document.requiresSubmission) return;
    // Viewers who do not follow returns always see 0 here, so no count is shown to them.
    const int submissionCount = m_viewer.seesReturns() ? m_returnCount : 0;
    const QString count = QString::number(submissionCount);
    // An own copy takes precedence: the label then shows its upload time and never the count.
    if (m_own) {
        m_status->setText(u"✓ Caricato correttamente il "_s +
                          ItalianDate::format(m_own->submissionDate, u"dd/MM/yyyy HH:mm"_s));
        // A pale green box behind darker green text marks the copy as received.
        Style::surface(m_status, {.background = AppTheme::color(Palette::green600).lighter(190),
                                  .radius = 8,
                                  .text = AppTheme::color(Palette::green700),
                                  .padding = {10, 6, 10, 6}});
    } else {
        // A count of 3 gives "Richiede compilazione (3 consegne)"; a count of 0 gives the bare
        // text.
        m_status->setText(submissionCount == 0 ? u"Richiede compilazione"_s
                                               : u"Richiede compilazione ("_s + count + u" consegne)"_s);
        Style::surface(m_status, {.text = AppTheme::color(Palette::purple500)});
    }
    if (m_returns) m_returns->setText(u"Consegne ("_s + count + u')');
    if (m_ownCopy) m_ownCopy->setVisible(m_own.has_value());
    if (m_return) {
        // Once a copy exists, the return button reads "Riconsegna" in orange; before that it reads
        // "Invia Compilato" in purple.
        m_return->setText(m_own ? u"Riconsegna"_s : u"Invia Compilato"_s);
        const QColor colour = AppTheme::color(m_own ? Palette::orange500 : Palette::purple500);
        m_return->setIcon(UniversalIcon::toIcon(MaterialIcons::upload, colour, 18));
        Style::button(m_return, ButtonVariant::text, {.colour = colour, .size = ButtonSize::compact});
    }
}
