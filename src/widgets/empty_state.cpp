/*
 * Lays out a list's empty view as a centred column: a faded 64-pixel icon, a bold wrapped title
 * and an optional grey line. Stretches above and below keep the group in the middle of the
 * available space. The emptyState helper builds one from a Material icon and gives it its own
 * object name.
 */
#include "widgets/empty_state.h"

#include "theme/app_theme.h"
#include "widgets/themed_label.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

EmptyState::EmptyState(const IconData& icon, const QString& title, const QString& text, QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"emptyState"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(new UniversalIcon(icon, AppTheme::withOpacity(AppTheme::textGrey, 0.6), 64, this), 0,
                      Qt::AlignHCenter);
    m_title = new QLabel(title, this);
    // Plain text format makes a title holding markup-looking characters show exactly as typed.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setObjectName(u"emptyStateTitleLabel"_s);
    m_title->setFont(AppTheme::font(18, QFont::Bold));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    column->addWidget(m_title);
    m_text = wrappedLabel(text, AppTheme::bodyMedium(), AppTheme::textGrey, this);
    m_text->setObjectName(u"emptyStateTextLabel"_s);
    m_text->setAlignment(Qt::AlignCenter);
    // An empty text hides its label, so only the title remains under the icon.
    m_text->setVisible(!text.isEmpty());
    column->addWidget(m_text);
    column->addStretch(1);
}

QString EmptyState::title() const {
    return m_title->text();
}

QString EmptyState::text() const {
    return m_text->text();
}

EmptyState* emptyState(char32_t icon, const QString& title, const QString& text, const QString& objectName) {
    auto* empty = new EmptyState(IconData::material(icon), title, text);
    // The helper's object name replaces the constructor's "emptyState" name.
    empty->setObjectName(objectName);
    return empty;
}
