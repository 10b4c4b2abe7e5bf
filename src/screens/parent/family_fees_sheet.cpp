/*
 * Builds the families' fees sheet. An AsyncBody follows the live school fee list; build merges
 * that list with the earlier years that m_older reads on request, keeps only the child's fees and
 * shows them as cards in a SearchableList kept across reloads. Each card has a heading row and a
 * due row, then one block chosen by the fee's sheet state: confirmed (with an invoice button when
 * a receipt exists), bank transfer (IBAN copy and "mark paid"), or waiting for verification.
 * Marking a fee paid goes through confirmedWrite, and a change in the older fees rebuilds the
 * body.
 */
#include "screens/parent/family_fees_sheet.h"

#include "screens/parent/family_sheet_list.h"
#include "screens/parent/fee_card_rows.h"
#include "screens/parent/older_fees.h"
#include "screens/shared/board/board_page.h"
#include "services/providers/fee_providers.h"
#include "services/providers/providers.h"
#include "services/rules/parent_fees.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "utils/clock.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/confirmed_write.h"
#include "widgets/icon_button.h"
#include "widgets/premium_card.h"
#include "widgets/press_once.h"
#include "widgets/searchable_list.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/snackbar.h"
#include "widgets/system_opener.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

FamilyFeesSheet::FamilyFeesSheet(const ScreenContext& context, const ChildProfile& child, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_child(child) {
    setObjectName(u"FamilyFeesSheet"_s);
    SheetScaffold scaffold(
        this, u"Rette Scolastiche"_s,
        u"Qui puoi trovare i dettagli per il bonifico delle rette scolastiche e segnalarne il pagamento alla "
        "segreteria."_s,
        {.icon = IconData::material(MaterialIcons::account_balance_wallet),
         .iconColour = AppTheme::color(Palette::blue600),
         .spacing = 12});
    QVBoxLayout* column = scaffold.column();
    column->addWidget(Style::dividerLine(this));

    // m_older is created before the body, because build reads from it through mergedWith and
    // button().
    m_older = olderFees(context.container(), this);
    m_body = new AsyncBody(
        context, supabaseSchoolFeesProvider,
        [this](const QList<SchoolFee>& fees, QWidget* shown) { return build(fees, shown); },
        familySheetBodyOptions(u"Impossibile caricare le rette."_s));
    connect(m_older, &OlderItemsBase::changed, m_body, &AsyncBody::rebuild);
    column->addWidget(m_body, 1);
}

QList<PremiumCard*> FamilyFeesSheet::cards() const {
    QList<PremiumCard*> found;
    if (!m_list) return found;
    for (const SchoolFee& fee : m_list->items())
        if (auto* card = qobject_cast<PremiumCard*>(m_list->rowFor(fee.id))) found.append(card);
    return found;
}

bool FamilyFeesSheet::isEmptyShown() const {
    return familySheetShows(m_body, u"noFeesLabel"_s);
}

QWidget* FamilyFeesSheet::build(const QList<SchoolFee>& schoolFees, QWidget* shown) {
    // The older years are merged in before the filter by child, so one list and one rule cover
    // live and older fees alike.
    const QList<SchoolFee> fees = parentFees::feesOfChild(m_older->mergedWith(schoolFees), m_child.id);
    // A change to another child's fees leaves the cards as they are; a change to one fee, the others.
    if (keepList(m_list, shown, fees)) return shown;
    m_list = new SearchableList<SchoolFee>({.id = [](const SchoolFee& fee) { return fee.id; },
                                            .makeRow = [this](const SchoolFee& fee) { return card(fee); },
                                            // A card with its transfer details is half the sheet tall:
                                            // four make the first screen and the next.
                                            .look = {.batch = 4, .empty = [] {
                                                         return centredNote(u"Nessuna retta da pagare."_s,
                                                                            u"noFeesLabel"_s,
                                                                            TextStyle::bodyLarge);
                                                     }}});
    m_list->setItems(fees);
    // The older-years button is placed under the list.
    return familySheetList(u"feeCards"_s, m_list, m_older->button());
}

PremiumCard* FamilyFeesSheet::card(const SchoolFee& fee) {
    auto* content = new QWidget;
    auto* column = columnLayout(content, 10, {20, 18, 20, 18});
    column->addWidget(feecard::headingRow(fee, content));
    // The clock is read when the card is made, so whether the fee shows as overdue is judged at
    // that moment.
    column->addWidget(feecard::dueRow(fee, Clock::now(), content));

    // Exactly one block goes under the due row, picked by parentFees::sheetBlock from the fee's
    // state.
    switch (parentFees::sheetBlock(fee)) {
    case parentFees::SheetBlock::confirmed: {
        column->addWidget(feecard::stateBox(MaterialIcons::verified, AppTheme::color(Palette::green600),
                                            u"Pagamento Ricevuto e Confermato"_s, nullptr, content));
        // The invoice button appears only when the fee has a receipt path. The path is copied into
        // the click handler, so the click does not depend on the fee object.
        if (fee.receiptPath) {
            auto* invoice = new QPushButton(u"SCARICA FATTURA"_s, content);
            invoice->setObjectName(u"downloadInvoiceButton"_s);
            invoice->setIcon(
                UniversalIcon::toIcon(MaterialIcons::download, AppTheme::color(Palette::blue600), 20));
            Style::button(invoice, ButtonVariant::outlined, {.colour = AppTheme::color(Palette::blue600)});
            const QString address = *fee.receiptPath;
            connect(invoice, &QPushButton::clicked, this, [address] { openStoredLink(address); });
            column->addWidget(invoice);
        }
        break;
    }
    case parentFees::SheetBlock::bankTransfer:
        column->addWidget(bankTransferBlock(fee, content));
        break;
    case parentFees::SheetBlock::awaitingVerification:
        column->addWidget(feecard::stateBox(MaterialIcons::hourglass_top, AppTheme::color(Palette::orange500),
                                            u"In attesa di verifica della scuola"_s, nullptr, content));
        break;
    }

    // A card, not a ListTile: the fee's state and actions are blocks under its head.
    auto* card = new PremiumCard(content, this);
    card->setObjectName(u"feeCard"_s);
    // The fee id is stored as the "feeId" property so that a card can be matched back to its fee.
    card->setProperty("feeId", fee.id);
    card->setOutline(AppTheme::color(Palette::grey300));
    return card;
}

QWidget* FamilyFeesSheet::bankTransferBlock(const SchoolFee& fee, QWidget* parent) {
    auto* block = new QWidget(parent);
    auto* column = columnLayout(block, 12);

    auto* box = new QWidget(block);
    box->setObjectName(u"ibanBox"_s);
    Style::surface(box, {.background = AppTheme::color(Palette::grey50),
                         .radius = 12,
                         .border = AppTheme::color(Palette::grey300)});
    auto* row = rowLayout(box, 8, {12, 10, 8, 10});
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(themedLabel(u"Coordinate Bancarie (IBAN):"_s, AppTheme::font(TextStyle::caption),
                                 AppTheme::textGrey, box));
    auto* iban =
        wrappedLabel(fee.iban, AppTheme::font(TextStyle::body, QFont::Bold), AppTheme::textDark, box);
    iban->setObjectName(u"ibanLabel"_s);
    // Mouse selection lets the IBAN also be copied by hand, besides the copy button.
    iban->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addWidget(iban);
    row->addLayout(texts, 1);
    QToolButton* copy =
        iconButton(MaterialIcons::content_copy, u"Copia IBAN"_s, AppTheme::color(Palette::blue600), 20, box);
    copy->setObjectName(u"copyIbanButton"_s);
    // The IBAN is captured by value; a click puts it on the clipboard and confirms with a snackbar
    // on the sheet.
    const QString text = fee.iban;
    connect(copy, &QToolButton::clicked, this, [this, text] {
        QGuiApplication::clipboard()->setText(text);
        Snackbar::show(this, u"IBAN copiato."_s);
    });
    row->addWidget(copy);
    column->addWidget(box);

    auto* paid = new QPushButton(u"SEGNA COME SALDATA"_s, block);
    paid->setObjectName(u"markPaidButton"_s);
    paid->setIcon(UniversalIcon::toIcon(MaterialIcons::check_circle, QColor(Qt::white), 20));
    paid->setMinimumHeight(44);
    Style::button(paid, ButtonVariant::primary, {.colour = AppTheme::color(Palette::blue600)});
    // The fee is captured by value, so the payment task works on the fee as it was when this card
    // was built, even if the list reloads.
    writeOnPress(paid, this, [this, fee] { return confirmPayment(fee); });
    column->addWidget(paid);
    return block;
}

QCoro::Task<> FamilyFeesSheet::confirmPayment(SchoolFee fee) {
    state::ProviderContainer& container = m_context.container();
    ConfirmDialogOptions question;
    question.title = u"Conferma Pagamento"_s;
    question.text = u"Stai dichiarando di aver effettuato il bonifico per questa retta. La segreteria "
                    "verificherà l'accredito.\n\nVuoi procedere e segnarla come saldata?"_s;
    question.confirmLabel = u"CONFERMA"_s;
    question.cancelLabel = u"ANNULLA"_s;
    question.destructive = false;
    question.confirmColour = AppTheme::color(Palette::blue600);
    question.titleIcon = MaterialIcons::account_balance_wallet;
    const QString feeId = fee.id;
    // This is the write handed to confirmedWrite: it marks the fee as paid by the parent, then
    // invalidates the live fee list so that it is read again.
    auto write = [&container, feeId]() -> QCoro::Task<> {
        const SupabaseDataService service = container.read(supabaseDataServiceProvider);
        co_await service.updateSchoolFeePayment(feeId, {.isPaidByParent = true});
        // A new subscription; the sheet keeps the fees it shows until its first delivery.
        container.invalidate(supabaseSchoolFeesProvider);
    };
    // The sheet may close while the question or the write is pending, so the older-years reread
    // below is done only if it still exists.
    QPointer<FamilyFeesSheet> self(this);
    // The question, the write and the messages for success and for error all pass to
    // confirmedWrite. Its awaited result, together with a sheet that still exists, decides whether
    // the older years are read again.
    auto reporting = confirmedWrite(this, std::move(question), std::move(write),
                                    u"Retta segnata come saldata. In attesa di verifica!"_s,
                                    u"Errore durante la conferma: "_s);
    // A fee of an earlier year read here is not in the live list: that read is made again.
    if (co_await std::move(reporting) && self) m_older->readAgain();
}
