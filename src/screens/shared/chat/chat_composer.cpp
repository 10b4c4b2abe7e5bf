#include "screens/shared/chat/chat_composer.h"

#include "screens/shared/chat/chat_colors.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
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
    Style::surface(this, {.background = AppTheme::color(AppTheme::surface),
                          .border = AppTheme::color(AppTheme::divider),
                          .borderOnTopOnly = true});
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
    Style::roundedField(m_field, AppTheme::color(ChatColors::composerField), buttonSize / 2,
                        fieldPaddingY / 2, fieldPaddingX - 4);
    row->addWidget(m_field, 1, Qt::AlignBottom);

    m_send = new QToolButton(this);
    m_send->setObjectName(u"chatSendButton"_s);
    m_send->setToolTip(u"Invia"_s);
    m_send->setAccessibleName(u"Invia"_s);
    m_send->setCursor(Qt::PointingHandCursor);
    m_send->setFixedSize(buttonSize, buttonSize);
    m_send->setIcon(UniversalIcon::toIcon(MaterialIcons::send, Qt::white, 22));
    m_send->setIconSize(QSize(22, 22));
    Style::button(m_send, ButtonVariant::round, {.colour = AppTheme::color(ChatColors::sendButton)});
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
