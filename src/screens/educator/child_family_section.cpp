/*
 * Builds and refreshes the family part of a child's page: a "Famiglia" card with the parent and
 * the second parent, then a delegate list. setFamily is the entry point. Its first call builds the
 * fixed frame through buildContent. Every call replaces the card's inner widget and hands the
 * delegates to a SearchableList, which makes each row through buildDelegateCard. Every person row
 * with a call button comes from personRow, whose button keeps its own copy of the phone number and
 * dials through family::call. The free functions in family choose icons, pick out delegates and
 * place the call.
 */
#include "screens/educator/child_family_section.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/box_layouts.h"
#include "widgets/list_tile.h"
#include "widgets/premium_card.h"
#include "widgets/progress_circle.h"
#include "widgets/searchable_list.h"
#include "widgets/snackbar.h"
#include "widgets/system_opener.h"
#include "widgets/tab_order.h"
#include "widgets/themed_label.h"
#include "widgets/tinted_icon_circle.h"
#include "widgets/universal_icon.h"

#include <QLabel>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <array>

using namespace Qt::StringLiterals;

namespace family {

char32_t parentIcon(const QString& firstName) {
    // The test is on the trimmed, lower-cased name: "Maria" and "Luca" both end in "a" and get the
    // woman, "Marco" gets the man, and an empty name gets the man.
    return firstName.trimmed().toLower().endsWith(u'a') ? MaterialIcons::woman : MaterialIcons::man;
}

char32_t relativeIcon(const std::optional<QString>& relation, const QString& firstName) {
    struct Rule {
        QStringList keywords;
        char32_t icon;
    };
    // Rules are tried in array order, and each rule's keywords in their order, so the first
    // substring found wins. For example, "Zio paterno" becomes "zio paterno", which contains "zi",
    // so it gets the face.
    static const std::array<Rule, 5> rules{{
        {{u"nonn"_s}, MaterialIcons::elderly},
        {{u"zi"_s}, MaterialIcons::face},
        {{u"amic"_s}, MaterialIcons::group},
        {{u"mamma"_s, u"madre"_s}, MaterialIcons::woman},
        {{u"papà"_s, u"padre"_s, u"papa"_s}, MaterialIcons::man},
    }};
    // A missing relation becomes empty text, which contains no keyword, so the icon falls back to
    // the first name.
    const QString text = relation.value_or(QString()).toLower();
    for (const Rule& rule : rules)
        for (const QString& keyword : rule.keywords)
            if (text.contains(keyword)) return rule.icon;
    return parentIcon(firstName);
}

// Keeps the order of people. A person is taken only when the role is delegate and the id is among
// the child's guardianIds, so a person listed twice in people is returned twice.
QList<AppUser> delegatesOf(const ChildProfile& child, const QList<AppUser>& people) {
    QList<AppUser> delegates;
    for (const AppUser& person : people)
        if (person.role == UserRole::delegate && child.guardianIds.contains(person.id))
            delegates.append(person);
    return delegates;
}

void call(QWidget* page, const std::optional<QString>& number) {
    // A missing or whitespace-only number stops here with the snackbar, before any address is
    // built.
    if (!number || number->trimmed().isEmpty()) {
        Snackbar::show(page, u"Nessun numero di telefono registrato"_s);
        return;
    }
    QUrl address;
    address.setScheme(u"tel"_s);
    // The path is the trimmed number, so " 333 1234567 " is dialled as "333 1234567" under the tel
    // scheme.
    address.setPath(number->trimmed());
    // open is tried only after canOpen succeeds; a failure of either gives the same message.
    if (!SystemOpener::canOpen(address) || !SystemOpener::open(address))
        Snackbar::show(page, u"Impossibile avviare la chiamata"_s);
}

} // namespace family

namespace {

// One style for both section headings.
QLabel* familyHeading(const QString& text, QWidget* parent) {
    return themedLabel(text, AppTheme::font(TextStyle::title), AppTheme::textDark, parent);
}

} // namespace

ChildFamilySection::ChildFamilySection(QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"childFamilySection"_s);
    // Only the zero-margin column exists until the first setFamily; the rest is built on demand.
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
}

void ChildFamilySection::setFamily(const ChildProfile& child, const People& people) {
    std::optional<AppUser> parent;
    // The parent is the first person whose id equals the child's parentId. If none matches, parent
    // stays empty and buildFamilyCard chooses between the error, waiting and not-registered rows.
    for (const AppUser& person : people.people) {
        if (person.id == child.parentId) {
            parent = person;
            break;
        }
    }
    // A null m_familyCard marks the first call, so the heading, card and list are added to the
    // column exactly once.
    if (!m_familyCard) buildContent();
    // The family card is made again each time: a call button must never dial a stale number. So is the
    // card of a delegate whose record changed; the others stay.
    delete m_familyContent;
    // On the first call m_familyContent is null, and deleting it does nothing.
    m_familyContent = buildFamilyCard(child, parent, people);
    // The card's child is the holder made in buildContent, whose zero-margin layout takes the new
    // content.
    m_familyCard->child()->layout()->addWidget(m_familyContent);
    tabInPlace(m_familyCard);
    const QList<AppUser> delegates = family::delegatesOf(child, people.people);
    // The heading and the list are hidden together, so no "Delegati al ritiro" heading stands over
    // an empty list.
    m_delegatesHeading->setVisible(!delegates.isEmpty());
    m_delegates->setVisible(!delegates.isEmpty());
    m_delegates->setItems(delegates);
}

void ChildFamilySection::buildContent() {
    // The spacing must be set before the list is created, because the list copies
    // m_column->spacing() (12) into its own look.
    m_column->setSpacing(12);
    m_column->addWidget(familyHeading(u"Famiglia"_s, this));
    // The holder's layout receives each new family content in setFamily.
    auto* familyHolder = new QWidget;
    (new QVBoxLayout(familyHolder))->setContentsMargins(0, 0, 0, 0);
    // A card, not a ListTile: it holds the parents' rows, made again as the family loads.
    m_familyCard = new PremiumCard(familyHolder, this);
    m_column->addWidget(m_familyCard);
    m_delegatesHeading = familyHeading(u"Delegati al ritiro"_s, this);
    m_column->addWidget(m_delegatesHeading);
    // Rows are keyed by user id. Each row is made by buildDelegateCard on this section.
    m_delegates = new SearchableList<AppUser>(
        {.id = [](const AppUser& delegate) { return delegate.id; },
         .makeRow = [this](const AppUser& delegate) { return buildDelegateCard(delegate); },
         .look = {.spacing = m_column->spacing()}},
        this);
    m_column->addWidget(m_delegates);
}

QWidget* ChildFamilySection::buildFamilyCard(const ChildProfile& child, const std::optional<AppUser>& parent,
                                             const People& people) {
    auto* card = new QWidget;
    auto* column = columnLayout(card, 10, {16, 14, 16, 14});
    // The cases are checked in this order: a parent was found; otherwise an error exists;
    // otherwise the list is not loaded yet; otherwise the list is loaded without the parent. With
    // loaded false and a non-empty error, the error text is shown rather than the progress circle.
    if (parent) {
        // The parent's subtitle is the email. A missing phone still gets a button, and that button
        // then shows the no-number snackbar.
        column->addWidget(personRow(family::parentIcon(parent->firstName), Palette::blue500,
                                    parent->fullName(), parent->email, parent->phoneNumber, u"parentRow"_s));
    } else if (!people.error.isEmpty()) {
        auto* failed = wrappedLabel(u"Genitore non disponibile: "_s + people.error,
                                    AppTheme::font(TextStyle::body), AppTheme::errorRed, card);
        failed->setObjectName(u"parentErrorLabel"_s);
        column->addWidget(failed);
    } else if (!people.loaded) {
        auto* waiting = new ProgressCircle(24, card);
        waiting->setObjectName(u"parentProgress"_s);
        column->addWidget(waiting, 0, Qt::AlignCenter);
    } else {
        // Built directly rather than through personRow, so this row has no call button.
        auto* row = new ListTile(u"Genitore non registrato"_s);
        row->setFlat(true);
        row->setRowPadding({});
        row->setLeadingIcon(MaterialIcons::person_off, AppTheme::color(AppTheme::textGrey));
        row->titleLabel()->setObjectName(u"parentMissingLabel"_s);
        Style::textColour(row->titleLabel(), AppTheme::color(AppTheme::textGrey));
        column->addWidget(row);
    }
    const ChildInfo& info = child.childInfo;
    const QString secondFirst = info.secondParentFirstName.value_or(QString());
    // The second parent is shown only when a first name is stored. A last name alone is ignored,
    // and a missing last name leaves the name as "Anna " with a trailing space.
    if (!secondFirst.isEmpty()) {
        column->addWidget(Style::dividerLine(card));
        const QString name = secondFirst + u' ' + info.secondParentLastName.value_or(QString());
        column->addWidget(personRow(family::parentIcon(secondFirst), Palette::purple500, name,
                                    u"Secondo Genitore"_s, info.secondParentPhone, u"secondParentRow"_s));
    }
    return card;
}

QWidget* ChildFamilySection::buildDelegateCard(const AppUser& delegate) {
    auto* card = new QWidget;
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    // Missing parts become empty text while the labels stay. For example, relation "Nonno", phone
    // "333" and no document give "Nonno • Tel: 333\nDoc: ".
    const QString subtitle = delegate.relation.value_or(QString()) + u" • Tel: "_s +
                             delegate.phoneNumber.value_or(QString()) + u"\nDoc: "_s +
                             delegate.documentId.value_or(QString());
    // The icon comes from the relation, falling back to the first name. The call uses the raw
    // phone, so an empty one shows the snackbar.
    column->addWidget(personRow(family::relativeIcon(delegate.relation, delegate.firstName),
                                Palette::green500, delegate.fullName(), subtitle, delegate.phoneNumber,
                                u"delegateRow"_s));
    // A card, not a ListTile: its person row keeps the call button the family card's rows have.
    auto* tile = new PremiumCard(card);
    tile->setObjectName(u"delegateCard"_s);
    return tile;
}

QWidget* ChildFamilySection::personRow(char32_t icon, QRgb tint, const QString& name, const QString& subtitle,
                                       const std::optional<QString>& phone, const QString& objectName) {
    // One subtitle is always passed, so subtitleLabels() is never empty when constFirst is read
    // below.
    auto* row = new ListTile(name, {subtitle});
    row->setObjectName(objectName);
    row->setFlat(true);
    row->setRowPadding({});
    // setLeadingIcon returns the icon widget, which is named here for lookups.
    row->setLeadingIcon(icon, AppTheme::color(tint))->setObjectName(u"personIcon"_s);
    row->titleLabel()->setObjectName(u"personNameLabel"_s);
    QLabel* subtitleLabel = row->subtitleLabels().constFirst();
    subtitleLabel->setObjectName(u"personSubtitleLabel"_s);
    subtitleLabel->setFont(AppTheme::font(TextStyle::body));

    auto* callButton = new QToolButton;
    callButton->setObjectName(u"callButton"_s);
    // For example, "Chiama Maria Rossi" is used as both the tooltip and the accessible name.
    const QString label = u"Chiama "_s + name;
    callButton->setToolTip(label);
    callButton->setAccessibleName(label);
    callButton->setAutoRaise(true);
    callButton->setCursor(Qt::PointingHandCursor);
    callButton->setIcon(UniversalIcon::toIcon(MaterialIcons::phone, AppTheme::color(Palette::green600), 26));
    callButton->setIconSize(QSize(26, 26));
    // The lambda holds a copy of the phone, so the button dials the number this row was built
    // with. With the section as context, the connection ends when the section goes.
    connect(callButton, &QToolButton::clicked, this, [this, phone] { family::call(this, phone); });
    row->setTrailing(callButton);
    return row;
}
