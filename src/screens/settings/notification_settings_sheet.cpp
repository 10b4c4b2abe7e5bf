/*
 * Builds the push-notification sheet from two NotificationChoice rows, one that enables
 * notifications and one that disables them. Each row is a hand-laid QAbstractButton, and
 * setCurrent marks the row that matches the present state: its check shows, it is disabled and it
 * gets no hover. The sheet first shows notifications as off, then asks PushNotificationService for
 * the real state asynchronously. A click on the other row calls the service and then closes the
 * sheet through ModalOverlay.
 */
#include "screens/settings/notification_settings_sheet.h"

#include "services/platform/push_notification_service.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "utils/run_detached.h"
#include "widgets/box_layouts.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The green enable row and red disable row use these colours for both the leading icon and the
// check mark.
constexpr QRgb choiceGreen = Palette::green500;
constexpr QRgb choiceRed = Palette::red500;

} // namespace

NotificationChoice::NotificationChoice(char32_t icon, QRgb color, const QString& title,
                                       const QString& subtitle, QWidget* parent)
    : QAbstractButton(parent) {
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    // Buttons are of fixed height by default; this one grows with its wrapped subtitle.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    // With height-for-width set, the layout can give the row more height when the subtitle wraps
    // at narrow widths.
    setSizePolicy(policy);

    // Laid by hand, not a ListTile: the whole row is one choice button, its hover painted behind it.
    auto* row = rowLayout(this, 16, {12, 10, 12, 10});
    row->addWidget(new UniversalIcon(IconData::material(icon), QColor::fromRgba(color), 28, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel =
        themedLabel(title, AppTheme::font(TextStyle::bodyLarge, QFont::Bold), AppTheme::textDark, this);
    texts->addWidget(titleLabel);
    auto* subtitleLabel =
        wrappedLabel(subtitle, AppTheme::font(TextStyle::footnote), AppTheme::textGrey, this);
    texts->addWidget(subtitleLabel);
    row->addLayout(texts, 1);
    m_check =
        new UniversalIcon(IconData::material(MaterialIcons::check_circle), QColor::fromRgba(color), 24, this);
    m_check->setObjectName(u"choiceCheckIcon"_s);
    // The check stays hidden until setCurrent(true) marks this row as the present state.
    m_check->hide();
    row->addWidget(m_check);
}

void NotificationChoice::setCurrent(bool current) {
    m_current = current;
    m_check->setVisible(current);
    // The current choice is shown as chosen, not greyed: its labels keep their own colours.
    setEnabled(!current);
    setCursor(current ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

QSize NotificationChoice::sizeHint() const {
    // The hint comes from the child layout, since QAbstractButton's own hint does not know about
    // the icons and labels laid inside it.
    return layout() ? layout()->sizeHint() : QAbstractButton::sizeHint();
}

void NotificationChoice::paintEvent(QPaintEvent*) {
    // Only the background is painted here; the child widgets draw the content. A current
    // (disabled) row, and an idle row, are left unpainted.
    if (!isEnabled() || !(underMouse() || hasFocus() || isDown())) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A pressed row is tinted twice as strongly (0.12) as a hovered or focused one (0.06).
    painter.setBrush(AppTheme::withOpacity(AppTheme::primary, isDown() ? 0.12 : 0.06));
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

NotificationSettingsSheet::NotificationSettingsSheet(QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"notificationSettingsSheet"_s);
    SheetScaffold scaffold(
        this, u"Impostazioni Notifiche"_s,
        u"Vuoi ricevere le notifiche push di sistema per rimanere sempre aggiornato sulle "
        "novità, messaggi o avvisi importanti di Pimbrook?"_s,
        {.titleStyle = TextStyle::headline, .margins = QMargins(24, 28, 24, 28), .spacing = 10});
    QVBoxLayout* column = scaffold.column();
    column->addSpacing(8);

    m_enable = new NotificationChoice(MaterialIcons::notifications_active, choiceGreen, u"Attiva Notifiche"_s,
                                      u"Riceverai un avviso per ogni evento."_s, this);
    m_enable->setObjectName(u"enableNotificationsButton"_s);
    column->addWidget(m_enable);
    column->addWidget(Style::dividerLine(this));
    m_disable = new NotificationChoice(MaterialIcons::notifications_off, choiceRed, u"Disattiva Notifiche"_s,
                                       u"Non riceverai più notifiche su questo dispositivo."_s, this);
    m_disable->setObjectName(u"disableNotificationsButton"_s);
    column->addWidget(m_disable);

    connect(m_enable, &QAbstractButton::clicked, this, [this] { runDetached(this, enable()); });
    connect(m_disable, &QAbstractButton::clicked, this, [this] { runDetached(this, disable()); });
    // The sheet starts with notifications shown as off, so one row is always current before the
    // real state arrives.
    showState(false);
    // loadState runs detached, so the sheet is shown before the service answers.
    runDetached(this, loadState());
}

void NotificationSettingsSheet::showState(bool enabled) {
    m_enabled = enabled;
    m_enable->setCurrent(enabled);
    m_disable->setCurrent(!enabled);
}

QCoro::Task<> NotificationSettingsSheet::loadState() {
    QPointer<NotificationSettingsSheet> self(this);
    const bool enabled = co_await PushNotificationService::isEnabled();
    // The sheet may be closed while the state is awaited; showState runs only if it still exists.
    if (self) showState(enabled);
}

QCoro::Task<> NotificationSettingsSheet::enable() {
    // Returns at once when notifications are already on, matching the disabled current row.
    if (m_enabled) co_return;
    QPointer<NotificationSettingsSheet> self(this);
    PushNotificationOptions options;
    options.showSnackbar = true;
    // The service is asked to show a snackbar and to force enabling. The sheet closes once init
    // finishes, whatever its result.
    options.forceEnable = true;
    co_await PushNotificationService::init(this, options);
    if (self) ModalOverlay::closeWith(this, true);
}

QCoro::Task<> NotificationSettingsSheet::disable() {
    // Returns at once when notifications are already off. Otherwise the service disables them and
    // the sheet closes, if it still exists.
    if (!m_enabled) co_return;
    QPointer<NotificationSettingsSheet> self(this);
    co_await PushNotificationService::disable();
    if (self) ModalOverlay::closeWith(this, true);
}
