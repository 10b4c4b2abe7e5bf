/*
 * Builds the parent's fee page. An AsyncBody watches the live fee list and the children together
 * and passes both to build. build merges in the earlier years' fees held by m_older, keeps only
 * the children's fees and lays them out as cards in a SearchableList, with m_older's button
 * beneath. Each card comes from card, which picks its lower block from parentFees::pageBlock; the
 * report button runs confirmPayment, which asks, writes the parent's payment flag and then has
 * m_older read again. build and card share m_children, and m_older's changed signal rebuilds the
 * body.
 */
#include "screens/parent/parent_fees_screen.h"

#include "screens/parent/fee_card_rows.h"
#include "screens/parent/older_fees.h"
#include "services/providers/fee_providers.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "services/rules/parent_fees.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "utils/clock.h"
#include "widgets/async_body.h"
#include "widgets/box_layouts.h"
#include "widgets/confirmed_write.h"
#include "widgets/icon_button.h"
#include "widgets/page_scaffold.h"
#include "widgets/premium_card.h"
#include "widgets/press_once.h"
#include "widgets/scrolling_column.h"
#include "widgets/searchable_list.h"
#include "widgets/system_opener.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Looks the fee's child up by id and joins first and last name with one space; when no child
// matches, the name stays empty and the row shows the icon beside a blank label.
QWidget* childRow(const QList<ChildProfile>& children, const QString& childId, QWidget* parent) {
    QString name;
    const auto child = std::find_if(children.cbegin(), children.cend(),
                                    [&childId](const ChildProfile& c) { return c.id == childId; });
    if (child != children.cend()) name = child->childInfo.firstName + u' ' + child->childInfo.lastName;
    auto* row = new QWidget(parent);
    auto* layout = rowLayout(row, 6);
    const QColor grey = AppTheme::color(AppTheme::textGrey);
    layout->addWidget(new UniversalIcon(IconData::material(MaterialIcons::person), grey, 16, row));
    auto* label = themedLabel(name, AppTheme::font(TextStyle::body), grey, row);
    label->setObjectName(u"feeChildLabel"_s);
    layout->addWidget(label, 1);
    return row;
}

} // namespace

ParentFeesScreen::ParentFeesScreen(const ScreenContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    PageScaffold scaffold(this, u"Rette Scolastiche"_s, context);
    // m_older is made before the body because build dereferences it whenever the body calls it.
    m_older = olderFees(context.container(), this);
    // The children choose the fees shown: while they load, or when they cannot be read, the page is not
    // one without fees.
    m_body = new AsyncBody(context, watchAll(supabaseSchoolFeesProvider, supabaseChildrenProvider),
                           [this](const QList<SchoolFee>& fees, const QList<ChildProfile>& children,
                                  QWidget* shown) { return build(fees, children, shown); },
                           {.error = AsyncBody::errorCard(u"Impossibile caricare le rette."_s)});
    // When earlier-year fees arrive or change, the body is rebuilt so build merges them in with
    // the live list.
    connect(m_older, &OlderItemsBase::changed, m_body, &AsyncBody::rebuild);
    scaffold.setBody(m_body);
}

// Searches the shown view's whole tree for widgets named "feeCard"; with no view yet the result is
// empty.
QList<PremiumCard*> ParentFeesScreen::cards() const {
    QList<PremiumCard*> found;
    if (QWidget* view = m_body->view())
        for (PremiumCard* card : view->findChildren<PremiumCard*>(u"feeCard"_s))
            found.append(card);
    return found;
}

QWidget* ParentFeesScreen::build(const QList<SchoolFee>& schoolFees, const QList<ChildProfile>& children,
                                 QWidget* shown) {
    // The cards show the children's names: new names make them again.
    if (children != m_children) m_list = nullptr;
    // Stored before any card is made, since card reads m_children through makeRow to name each
    // fee's child.
    m_children = children;
    // The older fees are merged with the live ones first, then parentFees::feesOfChildren filters
    // the result by the children.
    const QList<SchoolFee> fees = parentFees::feesOfChildren(m_older->mergedWith(schoolFees), m_children);
    // When there are fees and keepList accepts m_list and the shown view for them, the shown view
    // is returned unchanged and nothing is built.
    if (!fees.isEmpty() && keepList(m_list, shown, fees)) return shown;
    // With no fees, a centred note is shown, passed through m_older->underEmpty.
    if (fees.isEmpty())
        return m_older->underEmpty(
            centredNote(u"Nessuna retta trovata."_s, u"noFeesLabel"_s, TextStyle::bodyLarge));
    auto* list = new QWidget;
    list->setObjectName(u"feeCards"_s);
    auto* column = columnLayout(list, 0, {16, 16, 16, 16});
    // The list keys rows by fee id and makes each row with card; it becomes m_list so a later
    // build can keep it.
    m_list =
        new SearchableList<SchoolFee>({.id = [](const SchoolFee& fee) { return fee.id; },
                                       .makeRow = [this](const SchoolFee& fee) { return card(fee, nullptr); },
                                       .look = {.batch = 6}},
                                      list);
    m_list->setItems(fees);
    column->addWidget(m_list);
    // m_older's button sits centred under the cards, and the stretch keeps both at the top when
    // they are shorter than the page.
    column->addWidget(m_older->button(list), 0, Qt::AlignHCenter);
    column->addStretch(1);
    return scrollingColumn(list);
}

PremiumCard* ParentFeesScreen::card(const SchoolFee& fee, QWidget* parent) {
    auto* content = new QWidget;
    auto* column = columnLayout(content, 10, {20, 18, 20, 18});
    column->addWidget(feecard::headingRow(fee, content));
    column->addWidget(childRow(m_children, fee.childId, content));
    column->addWidget(feecard::dueRow(fee, Clock::now(), content));

    switch (parentFees::pageBlock(fee)) {
    case parentFees::PageBlock::awaitingVerification:
        column->addWidget(feecard::stateBox(MaterialIcons::access_time, AppTheme::color(Palette::orange500),
                                            u"In attesa di verifica da parte della segreteria."_s, nullptr,
                                            content));
        break;
    case parentFees::PageBlock::confirmed: {
        QToolButton* invoice = nullptr;
        // The invoice button exists only when the fee has a receipt path; otherwise stateBox gets
        // a null button.
        if (fee.receiptPath) {
            invoice = iconButton(MaterialIcons::picture_as_pdf, u"Apri fattura"_s,
                                 AppTheme::color(Palette::red500), 26, nullptr);
            invoice->setObjectName(u"invoicePdfButton"_s);
            // The path is copied so the click handler holds its own value once the fee reference
            // is gone.
            const QString address = *fee.receiptPath;
            connect(invoice, &QToolButton::clicked, this, [address] { openStoredLink(address); });
        }
        column->addWidget(feecard::stateBox(MaterialIcons::check_circle, AppTheme::color(Palette::green600),
                                            u"Pagamento ricevuto e confermato."_s, invoice, content));
        break;
    }
    case parentFees::PageBlock::report: {
        auto* report = new QPushButton(u"SEGNALA COME PAGATA"_s, content);
        report->setObjectName(u"reportPaidButton"_s);
        report->setMinimumHeight(44);
        Style::button(report, ButtonVariant::primary, {.colour = AppTheme::color(Palette::blue600)});
        // The fee is captured by value, so the handler does not depend on the list the fee came
        // from.
        writeOnPress(report, this, [this, fee] { return confirmPayment(fee); });
        column->addWidget(report);
        break;
    }
    }

    // A card, not a ListTile: the fee's state and its action are blocks under its head.
    auto* card = new PremiumCard(content, parent);
    card->setObjectName(u"feeCard"_s);
    // feeId lets callers of cards() tell which fee a card shows.
    card->setProperty("feeId", fee.id);
    return card;
}

// fee is taken by value, so the coroutine keeps its own copy across its awaits.
QCoro::Task<> ParentFeesScreen::confirmPayment(SchoolFee fee) {
    state::ProviderContainer& container = m_context.container();
    ConfirmDialogOptions question;
    question.title = u"Conferma Pagamento"_s;
    question.text =
        u"Vuoi confermare di aver effettuato il bonifico per questa retta? La segreteria riceverà "
        "una notifica per verificare l'accredito."_s;
    question.confirmLabel = u"CONFERMA"_s;
    question.destructive = false;
    question.confirmColour = AppTheme::color(Palette::blue600);
    const QString feeId = fee.id;
    // No reload here: the change comes back through the live fee list.
    auto write = [&container, feeId]() -> QCoro::Task<> {
        const SupabaseDataService service = container.read(supabaseDataServiceProvider);
        co_await service.updateSchoolFeePayment(feeId, {.isPaidByParent = true});
    };
    // The screen can be destroyed while the question or the write is pending; self then turns
    // null, and m_older is touched only when self is still set and the awaited result is true.
    QPointer<ParentFeesScreen> self(this);
    // A refusal goes to ErrorHandler as it is, without the sheet's lead-in.
    auto reporting =
        confirmedWrite(this, std::move(question), std::move(write), u"Pagamento segnalato con successo!"_s);
    // A fee of an earlier year read here is not in the live list: that read is made again.
    if (co_await std::move(reporting) && self) m_older->readAgain();
}
