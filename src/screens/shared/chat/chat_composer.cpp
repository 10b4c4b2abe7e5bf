/*
 * Builds the composer row: a stretching, rounded plain-text field and a fixed round send button,
 * both bottom-aligned. A click on the button and a plain Enter in the field both emit
 * sendRequested, and fitHeight follows the document on every change of content. giveBack and
 * messageId work as a pair. The text of a failed send comes back with its id, and that id is
 * reported only while the trimmed text still matches. clear drops both.
 */
#include "screens/shared/chat/chat_composer.h"

#include "screens/shared/chat/chat_colors.h"
#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/box_layouts.h"
#include "widgets/universal_icon.h"
#include "widgets/unsaved_input.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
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
    auto* row = rowLayout(this, 8, {12, 8, 12, 8});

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
    // The click forwards the signal directly; nothing here looks at the text.
    connect(m_send, &QToolButton::clicked, this, &ChatComposer::sendRequested);

    // The filter sees the field's key presses before the field does, which lets Enter become a
    // send.
    m_field->installEventFilter(this);
    connect(m_field->document(), &QTextDocument::contentsChanged, this, &ChatComposer::fitHeight);
    setTabOrder(m_field, m_send);
    // Giving the composer focus gives it to the field.
    setFocusProxy(m_field);
    // Run once so the field starts at its one-line height before any typing.
    fitHeight();
}

QString ChatComposer::text() const {
    return m_field->toPlainText();
}

void ChatComposer::setText(const QString& text) {
    m_field->setPlainText(text);
    // Puts the cursor after a restored text, ready for more typing.
    m_field->moveCursor(QTextCursor::End);
}

void ChatComposer::clear() {
    m_field->clear();
    // Forgets the unsaved-input state kept for the composer, so leaving after a send does not ask
    // about the old text.
    unsaved_input::forget(this);
    m_givenBack.clear();
    m_givenBackId.clear();
}

void ChatComposer::giveBack(const QString& text, const QString& messageId) {
    setText(text);
    unsaved_input::markPicked(m_field);
    // Stored trimmed because messageId compares trimmed text: a trailing space keeps the id, a
    // changed word drops it.
    m_givenBack = text.trimmed();
    m_givenBackId = messageId;
}

QString ChatComposer::messageId() const {
    return text().trimmed() == m_givenBack ? m_givenBackId : QString();
}

bool ChatComposer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_field || event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Every other key returns false and is handled by the field as usual.
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // The keypad flag is masked so the keypad's Enter behaves like Return.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ShiftModifier) {
        // A new paragraph (over any selection), as Enter gives in any other field: not the line separator
        // that Qt inserts for Shift+Enter.
        QTextCursor cursor = m_field->textCursor();
        cursor.insertText(u"\n"_s);
        m_field->setTextCursor(cursor);
        m_field->ensureCursorVisible();
        return true;
    }
    // Ctrl+Enter, Alt+Enter and other combinations fall through to the field's own handling.
    if (modifiers != Qt::NoModifier) return false;
    // A held Enter auto-repeats; the repeats are swallowed without sending again, so one press
    // sends once.
    if (!key->isAutoRepeat()) Q_EMIT sendRequested();
    return true;
}

void ChatComposer::fitHeight() {
    // Grows with its lines up to a few, then scrolls, so the messages stay in sight.
    const QFontMetrics metrics(m_field->font());
    // The plain-text document reports its height in lines, not pixels, so this counts lines: nine
    // lines become six, and the rest scroll.
    const int lines = std::clamp(int(m_field->document()->size().height()), 1, maxVisibleLines);
    const int height =
        lines * metrics.lineSpacing() + 2 * fieldPaddingY + 2 * int(m_field->document()->documentMargin());
    // Never shorter than the send button, so a single line still gives a 48-pixel field.
    m_field->setFixedHeight(std::max(buttonSize, height));
}
