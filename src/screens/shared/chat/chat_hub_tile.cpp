/*
 * Builds a chat hub entry on ListTile with a tinted leading icon and a chevron. It adds an unread
 * dot that is created only when first needed. The two free functions make the grey heading and
 * note labels placed among the tiles.
 */
#include "screens/shared/chat/chat_hub_tile.h"

#include "theme/app_theme.h"
#include "widgets/badge.h"
#include "widgets/themed_label.h"

#include <QLabel>

using namespace Qt::StringLiterals;

ChatHubTile::ChatHubTile(char32_t icon, QRgb colour, const QString& title, const QString& subtitle,
                         QWidget* parent)
    : ListTile(title, {subtitle}, parent) {
    setLeadingIcon(icon, QColor::fromRgba(colour));
    setChevron(true);
    titleLabel()->setObjectName(u"chatTitleLabel"_s);
}

void ChatHubTile::setUnread(bool unread) {
    if (!m_dot) {
        // Marking read before any dot exists does nothing; the holder and dot are made the first
        // time unread is true.
        if (!unread) return;
        // The dot sits on a holder of its own size before the chevron.
        auto* holder = new QWidget;
        holder->setFixedSize(10, 10);
        m_dot = Badge::attach(holder);
        m_dot->setObjectName(u"unreadChatDot"_s);
        m_dot->setAccessibleName(u"Messaggi non letti"_s);
        setTrailing(holder);
    }
    // Later calls only toggle the dot, and the holder stays as the trailing widget.
    m_dot->setDot(unread);
}

bool ChatHubTile::hasUnreadDot() const {
    // False before any dot was made and while the existing dot is hidden.
    return m_dot && !m_dot->isHidden();
}

QLabel* chatHubHeading(const QString& text, QWidget* parent) {
    auto* label =
        themedLabel(text, AppTheme::font(TextStyle::footnote, QFont::Bold), AppTheme::textGrey, parent);
    label->setObjectName(u"sectionHeadingLabel"_s);
    return label;
}

QLabel* chatHubNote(const QString& text, const QString& name) {
    auto* label = wrappedLabel(text, AppTheme::font(TextStyle::body), AppTheme::textGrey);
    label->setObjectName(name);
    return label;
}
