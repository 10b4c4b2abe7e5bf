/*
 * Lets the office tick children, grouped by family, and link an account to them. An AsyncBody
 * reads the children provider and calls build. build groups the children by familyKey into Family
 * cards inside a SearchableList. Ticking a box edits m_selected and re-evaluates the confirm
 * button. confirm runs the writes through FormSave, whose busy hook calls updateConfirm. On
 * success it shows a snackbar and emits done. open turns done and cancelled into the overlay's
 * result.
 */
#include "screens/admin/assign_to_family_dialog.h"

#include "services/data/guarded_write.h"
#include "services/data/supabase_data_service.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "state/provider_container.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "utils/run_detached.h"
#include "widgets/app_ui.h"
#include "widgets/async_body.h"
#include "widgets/desktop_input.h"
#include "widgets/dialog_column.h"
#include "widgets/expansion_card.h"
#include "widgets/form_save.h"
#include "widgets/progress_button.h"
#include "widgets/scrolling_list.h"
#include "widgets/searchable_list.h"
#include "widgets/snackbar.h"
#include "widgets/themed_label.h"
#include "widgets/user_text.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

AssignToFamilyDialog::AssignToFamilyDialog(const ScreenContext& context, const AppUser& account,
                                           QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_account(account) {
    setObjectName(u"AssignToFamilyDialog"_s);
    const QString title = u"Associa "_s + account.firstName + u" a una Famiglia"_s;
    QVBoxLayout* column =
        dialogColumn(this, MaterialIcons::family_restroom, AppTheme::color(Palette::blue500), title);

    m_list = new AsyncBody(
        context, supabaseChildrenProvider,
        [this](const QList<ChildProfile>& children, QWidget* shown) { return build(children, shown); },
        {.empty =
             [] {
                 return wrappedLabel(u"Nessun bambino trovato nel sistema."_s,
                                     AppTheme::font(TextStyle::body), AppTheme::textGrey);
             }},
        this);
    // As wide as the dialog (400, capped by the window): a wider minimum ran the list past its edge.
    m_list->setMinimumHeight(320);
    column->addWidget(m_list, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(u"Annulla"_s, this);
    cancel->setObjectName(u"cancelButton"_s);
    Style::button(cancel, ButtonVariant::text, {.colour = AppTheme::color(AppTheme::textGrey)});
    connect(cancel, &QPushButton::clicked, this, &AssignToFamilyDialog::cancelled);
    buttons->addWidget(cancel);
    m_confirm = new ProgressButton(u"Associa Selezionati"_s, this);
    m_confirm->setObjectName(u"assignSelectedButton"_s);
    Style::button(m_confirm, ButtonVariant::primary);
    desktop_input::markSubmitButton(m_confirm);
    // runDetached starts the coroutine so the click handler returns at once. The button's own
    // enabled state guards against a second start.
    connect(m_confirm, &QPushButton::clicked, this, [this] { runDetached(this, confirm()); });
    m_save = new FormSave(this, context, {});
    // The busy hook ignores its flag and recomputes from m_save->isSaving(), so the button turns
    // busy and disabled for the whole save.
    m_save->setBusyLook([this](bool) { updateConfirm(); });
    buttons->addWidget(m_confirm);
    column->addLayout(buttons);
    // Run after m_save exists, so the button starts disabled, with nothing ticked yet.
    updateConfirm();
}

// Groups in first-seen order. For example, children A (key p1), B (p2) and C (p1) give families p1
// [A, C] then p2 [B].
QWidget* AssignToFamilyDialog::build(const QList<ChildProfile>& children, QWidget* shown) {
    QList<Family> families;
    QHash<QString, qsizetype> indexOf;
    for (const ChildProfile& child : children) {
        const QString key = child.familyKey();
        // indexOf maps a family key to its position in families. Each child is then appended with
        // one hash lookup, not a search of the list.
        auto at = indexOf.constFind(key);
        if (at == indexOf.cend()) {
            at = indexOf.insert(key, families.size());
            families.append({key, {}});
        }
        families[*at].children.append(child);
    }
    // A reload keeps the cards, opened or not, of the families that did not change.
    if (keepList(m_families, shown, families)) return shown;
    m_families =
        new SearchableList<Family>({.id = [](const Family& family) { return family.parentId; },
                                    .makeRow = [this](const Family& family) { return familyCard(family); },
                                    .look = {.spacing = 8}});
    m_families->setItems(families);
    // Scrolls up and down only: the cards take the dialog's width.
    return scrollingList(m_families, {}, {}, 0);
}

// A family counts as linked when any of its children is already visible to the account. Every box
// in it is then ticked and disabled, and a "Già associato" note is added. In other families a box
// starts ticked when its child id is already in m_selected, so a rebuilt card keeps the selection.
QWidget* AssignToFamilyDialog::familyCard(const Family& family) {
    const bool linked = std::any_of(family.children.begin(), family.children.end(),
                                    [this](const ChildProfile& c) { return c.isVisibleTo(m_account.id); });
    // build creates a family only while appending its first child, so first() always has an
    // element here.
    auto* card = new ExpansionCard(u"Famiglia "_s + family.children.first().childInfo.lastName,
                                   QString::number(family.children.size()) + u" Bambini"_s);
    card->setObjectName(u"assignFamilyCard"_s);
    auto* body = new QWidget;
    auto* rows = new QVBoxLayout(body);
    for (const ChildProfile& child : family.children) {
        auto* box = new QCheckBox(body);
        setUserText(box, child.childInfo.fullName());
        box->setObjectName(u"childCheckBox"_s);
        box->setChecked(linked || m_selected.contains(child.id));
        box->setEnabled(!linked);
        // removeAll then append keeps each id at most once and puts a re-ticked id last. This is
        // what keeps m_selected in ticking order.
        connect(box, &QCheckBox::toggled, this, [this, id = child.id](bool on) {
            m_selected.removeAll(id);
            if (on) m_selected.append(id);
            updateConfirm();
        });
        rows->addWidget(box);
    }
    if (linked) {
        auto* note =
            themedLabel(u"Già associato"_s, AppTheme::font(TextStyle::footnote), Palette::green600, body);
        note->setObjectName(u"alreadyLinkedLabel"_s);
        rows->addWidget(note);
    }
    card->setBody(body);
    return card;
}

void AssignToFamilyDialog::updateConfirm() {
    // Reads false while m_save is still null, so the call is valid before FormSave is set up.
    const bool saving = m_save && m_save->isSaving();
    // Enabled only when no save is running and at least one child is ticked.
    m_confirm->setEnabled(!saving && !m_selected.isEmpty());
    m_confirm->setBusy(saving);
}

QCoro::Task<> AssignToFamilyDialog::confirm() {
    // A running save or an empty selection returns at once, so a repeated press writes nothing
    // more.
    if (m_save->isSaving() || m_selected.isEmpty()) co_return;
    // Checked after the await: if the dialog was destroyed meanwhile, nothing further touches it.
    QPointer<AssignToFamilyDialog> self(this);
    state::ProviderContainer& container = m_context.container();
    // The write copies the data service, the selection and the account id, so it never reads the
    // dialog's members. Only the container is held by reference.
    auto write = [&container, data = container.read(supabaseDataServiceProvider), selected = m_selected,
                  accountId = m_account.id]() -> QCoro::Task<> {
        try {
            // One guardian added on each child's current list: a link or a change made meanwhile stays.
            for (const QString& id : selected) {
                // One child at a time, each awaited before the next. A throw leaves the remaining
                // children untouched.
                auto linking = data.changeChildGuardian(id, accountId, true);
                co_await std::move(linking);
            }
        } catch (const StaleWriteError&) {
            // On a stale write only the children list is reloaded, then the error is rethrown so
            // run sees the save fail.
            container.invalidate(supabaseChildrenProvider);
            throw;
        }
        // Reached only when every child was written. Both lists are reloaded, since the link
        // changes what each shows.
        container.invalidate(supabaseChildrenProvider);
        container.invalidate(supabaseParentsProvider);
    };
    auto saving = m_save->run(std::move(write));
    const bool saved = co_await std::move(saving);
    // A failed save or a destroyed dialog skips the snackbar and done. The dialog stays open with
    // its selection for another try.
    if (!self || !saved) co_return;
    Snackbar::show(this, u"Utente associato con successo!"_s);
    Q_EMIT done();
}

QCoro::Task<bool> AssignToFamilyDialog::open(QWidget* context, ScreenContext screen, AppUser account) {
    AppUI::Builder build = [screen, account](ModalOverlay& overlay) -> QWidget* {
        auto* dialog = new AssignToFamilyDialog(screen, account);
        QObject::connect(dialog, &AssignToFamilyDialog::done, &overlay,
                         [&overlay] { overlay.closeWith(true); });
        QObject::connect(dialog, &AssignToFamilyDialog::cancelled, &overlay,
                         [&overlay] { overlay.dismiss(); });
        return dialog;
    };
    auto dialog = AppUI::showDialog(context, std::move(build));
    const std::optional<QVariant> answer = co_await std::move(dialog);
    // Any value counts: only done closes with a value (true), while cancel dismisses and yields
    // none.
    co_return answer.has_value();
}
