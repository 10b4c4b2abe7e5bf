/*
 * Builds the settings header card from an AppUser: an avatar with the initial, the name, the
 * e-mail and a role badge in a row layout, over a rounded gradient drawn in paintEvent. The static
 * helpers roleName and avatarLetter supply the badge and avatar text. A local label subclass keeps
 * the e-mail on one elided line.
 */
#include "screens/settings/identity_card.h"

#include "theme/app_theme.h"
#include "theme/surface_style.h"
#include "widgets/box_layouts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A one-line label that shows as much of its text as fits and ends with "…", so a long e-mail never
// widens the card (and the page) beyond the window. text() stays the whole text.
class ElidingLabel : public QLabel {
public:
    using QLabel::QLabel;

    // A minimum width of zero lets the layout shrink the label below its text width; the height
    // stays QLabel's own.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    // Replaces QLabel's drawing with a single elided line in the contents rect, using the label's
    // alignment and foreground colour.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        const QRect box = contentsRect();
        // Example: when the box is narrower than the text, elidedText cuts it at the right and
        // ends it with "…". text() itself is left unchanged.
        painter.drawText(box, int(alignment()),
                         fontMetrics().elidedText(text(), Qt::ElideRight, box.width()));
    }
};

} // namespace

QString IdentityCard::roleName(UserRole role) {
    switch (role) {
    case UserRole::admin:
        return u"🏫 Amministratore"_s;
    case UserRole::educator:
        return u"👩🏫 Educatore"_s;
    case UserRole::parent:
        return u"👨👩👧 Genitore"_s;
    case UserRole::delegate:
        return u"🤝 Delegato"_s;
    case UserRole::unknown:
        // Unknown, and any value outside the listed cases, falls through to the generic user badge
        // below.
        break;
    }
    return u"👤 Utente"_s;
}

QString IdentityCard::avatarLetter(const QString& firstName) {
    if (firstName.isEmpty()) return u"?"_s;
    // A surrogate pair is one character.
    const int length = firstName.at(0).isHighSurrogate() && firstName.size() > 1 ? 2 : 1;
    return firstName.left(length).toUpper();
}

IdentityCard::IdentityCard(const AppUser& user, QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"identityCard"_s);
    // Laid by hand, not a ListTile: the settings' heading on its coloured ground, its initial as the avatar.
    auto* row = rowLayout(this, 16, {20, 20, 20, 20});

    auto* avatar = new QLabel(avatarLetter(user.firstName), this);
    avatar->setTextFormat(Qt::PlainText);
    avatar->setObjectName(u"avatarLabel"_s);
    avatar->setFixedSize(64, 64);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFont(AppTheme::font(TextStyle::display));
    // A radius of half the 64-pixel size makes the avatar a circle.
    Style::surface(avatar, {.background = Qt::white, .radius = 32, .text = AppTheme::color(Palette::petrol)});
    row->addWidget(avatar, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* name = new QLabel(user.fullName(), this);
    name->setTextFormat(Qt::PlainText);
    name->setObjectName(u"fullNameLabel"_s);
    name->setFont(AppTheme::font(TextStyle::headline));
    name->setWordWrap(true);
    Style::textColour(name, Qt::white);
    texts->addWidget(name);
    auto* email = new ElidingLabel(user.email, this);
    email->setToolTip(user.email);
    email->setObjectName(u"emailLabel"_s);
    email->setFont(AppTheme::bodyMedium());
    Style::textColour(email, AppTheme::withOpacity(Palette::white, 0.75));
    texts->addWidget(email);
    auto* badge = new QLabel(roleName(user.role), this);
    badge->setTextFormat(Qt::PlainText);
    badge->setObjectName(u"roleBadgeLabel"_s);
    badge->setFont(AppTheme::font(TextStyle::caption, QFont::DemiBold));
    Style::surface(badge, {.background = AppTheme::withOpacity(Palette::white, 0.2),
                           .radius = 10,
                           .text = Qt::white,
                           .padding = {10, 3, 10, 3}});
    texts->addSpacing(4);
    // Left alignment keeps the badge as wide as its text instead of stretching it across the
    // column.
    texts->addWidget(badge, 0, Qt::AlignLeft);
    row->addLayout(texts, 1);
}

void IdentityCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The card has no background of its own. Here the whole widget rect is filled as a rounded
    // shape with 24-pixel corners, with the gradient running diagonally from petrol at the
    // top-left to petrolLight at the bottom-right.
    path.addRoundedRect(QRectF(rect()), 24, 24);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, AppTheme::color(Palette::petrol));
    gradient.setColorAt(1, AppTheme::color(Palette::petrolLight));
    painter.fillPath(path, gradient);
}
