#include "screens/shared/chat/chat_composer.h"

#include "screens/shared/chat/chat_colors.h"
#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/universal_icon.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
constexpr int buttonSize = 48;
constexpr int fieldPaddingY = 10;
constexpr int fieldPaddingX = 18;
} // namespace

ChatComposer::ChatComposer(QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"chatComposer"_s);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(u"ChatComposer { background: %1; border-top: 1px solid %2; }"_s.arg(
        AppTheme::css(AppTheme::surface), AppTheme::css(AppTheme::divider)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);

    m_field = new QPlainTextEdit(this);
    m_field->setObjectName(u"chatMessageField"_s);
    m_field->setAccessibleName(hint);
    m_field->setPlaceholderText(hint);
    m_field->setFont(AppTheme::bodyLarge());
    m_field->setTabChangesFocus(true);
    m_field->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_field->setFrameShape(QFrame::NoFrame);
    // Fully rounded ends: the radius is half the height of one line.
    m_field->setStyleSheet(u"QPlainTextEdit { background: %1; border-radius: %2px; padding: %3px %4px; }"_s
                               .arg(AppTheme::css(ChatColors::composerField))
                               .arg(buttonSize / 2)
                               .arg(fieldPaddingY / 2)
                               .arg(fieldPaddingX - 4));
    row->addWidget(m_field, 1, Qt::AlignBottom);

    m_send = new QToolButton(this);
    m_send->setObjectName(u"chatSendButton"_s);
    m_send->setToolTip(u"Invia"_s);
    m_send->setAccessibleName(u"Invia"_s);
    m_send->setCursor(Qt::PointingHandCursor);
    m_send->setFixedSize(buttonSize, buttonSize);
    m_send->setIcon(UniversalIcon::toIcon(MaterialIcons::send, Qt::white, 22));
    m_send->setIconSize(QSize(22, 22));
    m_send->setStyleSheet(
        u"QToolButton { background: %1; border: none; border-radius: %2px; }"
        "QToolButton:pressed { background: %3; }"
        "QToolButton:focus { border: 2px solid %4; }"_s.arg(AppTheme::css(ChatColors::sendButton))
            .arg(buttonSize / 2)
            .arg(AppTheme::css(QColor::fromRgba(ChatColors::sendButton).darker(115)))
            .arg(AppTheme::css(AppTheme::textDark)));
    row->addWidget(m_send, 0, Qt::AlignBottom);
    connect(m_send, &QToolButton::clicked, this, &ChatComposer::sendRequested);

    connect(m_field->document(), &QTextDocument::contentsChanged, this, &ChatComposer::fitHeight);
    setTabOrder(m_field, m_send);
    setFocusProxy(m_field);
    fitHeight();
}

QString ChatComposer::text() const {
    return m_field->toPlainText();
}

void ChatComposer::setText(const QString& text) {
    m_field->setPlainText(text);
    m_field->moveCursor(QTextCursor::End);
}

void ChatComposer::clear() {
    m_field->clear();
}

void ChatComposer::fitHeight() {
    // Grows with its lines up to a few, then scrolls, so the messages stay in sight.
    const QFontMetrics metrics(m_field->font());
    const int lines = std::clamp(int(m_field->document()->size().height()), 1, maxVisibleLines);
    const int height =
        lines * metrics.lineSpacing() + 2 * fieldPaddingY + 2 * int(m_field->document()->documentMargin());
    m_field->setFixedHeight(std::max(buttonSize, height));
}
