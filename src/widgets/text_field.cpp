/*
 * A labelled line edit with an error line under it and optional decorations inside the edit: a
 * prefix icon, a grey suffix, a password eye and a clear button. These decorations are children of
 * the line edit placed by hand. Each change to them recomputes the text margins and their
 * positions, and the event filter places them again on every resize. Errors come from the
 * validator through validate or validateAll. The error and the suffix are joined into the edit's
 * accessible description.
 */
#include "widgets/text_field.h"

#include "theme/app_theme.h"
#include "theme/material_icons.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"
#include "widgets/unsaved_input.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TextField::TextField(const QString& label, const QString& editName, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    m_label = new QLabel(label, this);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(AppTheme::font(14, QFont::DemiBold));
    // An empty label is hidden, as in searchBox, so no blank line sits above the edit.
    m_label->setVisible(!label.isEmpty());
    // A long label breaks over two lines instead of widening the form past a narrow window.
    m_label->setWordWrap(true);
    column->addWidget(m_label);

    m_edit = new QLineEdit(this);
    if (!editName.isEmpty()) m_edit->setObjectName(editName);
    // The label text doubles as the edit's spoken name; searchBox replaces it with the hint, since
    // its label is empty.
    m_edit->setAccessibleName(label);
    m_edit->setFont(AppTheme::bodyLarge());
    // With a buddy set, a mnemonic in the label moves focus to the edit.
    m_label->setBuddy(m_edit);
    column->addWidget(m_edit);

    m_error = new QLabel(this);
    m_error->setTextFormat(Qt::PlainText);
    // Fields made without an edit name all give their error labels the same object name.
    m_error->setObjectName(editName.isEmpty() ? u"fieldErrorLabel"_s : editName + u"ErrorLabel"_s);
    m_error->setWordWrap(true);
    m_error->setFont(AppTheme::font(12));
    m_error->setStyleSheet(u"color: %1; padding-left: 18px;"_s.arg(AppTheme::css(AppTheme::errorRed)));
    m_error->hide();
    column->addWidget(m_error);

    // Relayed for every change, setText from code included. The error clearing below listens only
    // to textEdited, so text set by code leaves a shown error in place.
    connect(m_edit, &QLineEdit::textChanged, this, &TextField::textChanged);
    // An error shown goes as soon as the text is right again (checked afresh; a page's own error, with no
    // validator to ask, goes at the first edit).
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_error->isVisible()) return;
        if (!m_validator || m_validator(text).isEmpty()) setErrorText({});
    });
    connect(m_edit, &QLineEdit::returnPressed, this, &TextField::returnPressed);
    // Watches the edit itself for resizes and, while read-only, for clicks and keys.
    m_edit->installEventFilter(this);
}

QString TextField::label() const {
    return m_label->text();
}

void TextField::setHint(const QString& hint) {
    m_edit->setPlaceholderText(hint);
}

void TextField::setPrefixIcon(char32_t codePoint) {
    setPrefixIcon(IconData::material(codePoint), AppTheme::color(AppTheme::textGrey));
}

void TextField::setPrefixIcon(const IconData& glyph, const QColor& colour) {
    // Decoration only: a painted glyph, not a line-edit action, which would be an unnamed button that a
    // screen reader announces and a click can land on.
    if (!m_prefix) {
        // Parented to the edit so it is drawn inside the edit's frame; the left text margin set
        // below keeps the typed text clear of it.
        m_prefix = new UniversalIcon(glyph, colour, 22, m_edit);
        m_prefix->setObjectName(u"fieldPrefixIcon"_s);
        // Clicks pass through to the edit beneath, so clicking the icon still focuses the field.
        m_prefix->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_prefix->setFocusPolicy(Qt::NoFocus);
        m_prefix->show();
    } else {
        m_prefix->setIcon(glyph);
        m_prefix->setColor(colour);
    }
    updateTextMargins();
    placeSideWidgets();
}

void TextField::setSuffix(const QString& suffix) {
    if (!m_suffix) {
        // Uses the edit's font so the suffix matches the typed text.
        m_suffix = themedLabel(QString(), m_edit->font(), AppTheme::textGrey, m_edit);
        m_suffix->setObjectName(u"fieldSuffix"_s);
        m_suffix->setTextFormat(Qt::PlainText);
        m_suffix->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_suffix->setText(suffix);
    m_suffix->setVisible(!suffix.isEmpty());
    // Resized to the new text before updateTextMargins and placeSideWidgets read its width.
    m_suffix->adjustSize();
    describeEdit();
    updateTextMargins();
    placeSideWidgets();
}

QString TextField::suffix() const {
    return m_suffix ? m_suffix->text() : QString();
}

int TextField::trailingRoom() const {
    // The room is the same whether one or both buttons exist, since both are placed at the same
    // spot.
    return (m_eye || m_clear) ? 36 : 0;
}

void TextField::updateTextMargins() {
    // Example: with a suffix 80 wide and a clear button, the right margin is 36 + 80 + 16 = 132.
    const int suffixRoom = m_suffix && !m_suffix->text().isEmpty() ? m_suffix->width() + 16 : 0;
    m_edit->setTextMargins(m_prefix ? prefixRoom : 0, 0, trailingRoom() + suffixRoom, 0);
}

void TextField::placeSideWidgets() {
    if (m_prefix) {
        const QSize size = m_prefix->sizeHint();
        // Centred vertically: an icon whose hint is 22 high, in an edit 40 high, goes at y 9.
        m_prefix->setGeometry(prefixLeft, (m_edit->height() - size.height()) / 2, size.width(),
                              size.height());
    }
    for (QToolButton* button : {m_eye, m_clear})
        if (button)
            button->move(m_edit->width() - button->width() - 10, (m_edit->height() - button->height()) / 2);
    // Example: in an edit 300 wide with a clear button and a suffix 80 wide, the suffix goes at x
    // 300 - 36 - 80 - 12 = 172.
    if (m_suffix)
        m_suffix->move(m_edit->width() - trailingRoom() - m_suffix->width() - 12,
                       (m_edit->height() - m_suffix->height()) / 2);
}

void TextField::setPassword(bool password) {
    m_edit->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    if (!password) {
        if (m_eye) {
            // Not deleted at once: it may hold the focus or be known to the accessibility layer.
            m_eye->hide();
            m_eye->deleteLater();
            // Set to null at once, so trailingRoom and placeSideWidgets stop counting the button
            // while it waits for deletion.
            m_eye = nullptr;
        }
        updateTextMargins();
        return;
    }
    // A second call with true keeps the existing eye instead of adding another.
    if (m_eye) return;
    m_eye = new QToolButton(m_edit);
    m_eye->setObjectName(m_edit->objectName().isEmpty() ? u"passwordToggleButton"_s
                                                        : m_edit->objectName() + u"ToggleButton"_s);
    m_eye->setCursor(Qt::PointingHandCursor);
    m_eye->setFocusPolicy(Qt::TabFocus);
    // Tooltip, spoken name and icon all name what a click would do: while the text is shown, they
    // offer to hide it.
    auto refresh = [this] {
        const bool shown = isPasswordVisible();
        const QString tip = shown ? u"Nascondi password"_s : u"Mostra password"_s;
        m_eye->setToolTip(tip);
        m_eye->setAccessibleName(tip);
        m_eye->setIcon(
            UniversalIcon::toIcon(shown ? MaterialIcons::visibility_off : MaterialIcons::visibility,
                                  AppTheme::color(AppTheme::textGrey), 22));
    };
    refresh();
    connect(m_eye, &QToolButton::clicked, this, [this, refresh] {
        // Flips the echo mode from its current value, so clicks alternate between hidden and
        // shown.
        m_edit->setEchoMode(isPasswordVisible() ? QLineEdit::Password : QLineEdit::Normal);
        refresh();
    });
    m_eye->resize(32, 32);
    updateTextMargins();
    placeSideWidgets();
}

TextField* TextField::searchBox(const QString& editName, const QString& hint, QWidget* parent) {
    auto* field = new TextField(QString(), editName, parent);
    field->setHint(hint);
    QString spoken = hint;
    // Example: the hint "Cerca per nome..." is spoken as "Cerca per nome".
    while (spoken.endsWith(u'.'))
        spoken.chop(1);
    field->lineEdit()->setAccessibleName(spoken);
    field->setPrefixIcon(MaterialIcons::search);
    field->setClearable(QStringLiteral("Cancella ricerca"));
    unsaved_input::ignore(field->lineEdit());
    return field;
}

void TextField::setClearable(const QString& name) {
    // Later calls keep the first button and its name.
    if (m_clear) return;
    m_clear = new QToolButton(m_edit);
    m_clear->setObjectName(m_edit->objectName().isEmpty() ? u"clearButton"_s
                                                          : m_edit->objectName() + u"ClearButton"_s);
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->setFocusPolicy(Qt::TabFocus);
    m_clear->setToolTip(name);
    m_clear->setAccessibleName(name);
    m_clear->setAutoRaise(true);
    m_clear->setIcon(UniversalIcon::toIcon(MaterialIcons::clear, AppTheme::color(AppTheme::textGrey), 20));
    m_clear->resize(32, 32);
    // Starts hidden on an empty field, then follows every text change, including changes made by
    // code.
    m_clear->setVisible(!m_edit->text().isEmpty());
    connect(m_edit, &QLineEdit::textChanged, m_clear,
            [this](const QString& text) { m_clear->setVisible(!text.isEmpty()); });
    // Clearing changes the text, so the connection above hides the button again.
    connect(m_clear, &QToolButton::clicked, m_edit, &QLineEdit::clear);
    updateTextMargins();
    placeSideWidgets();
}

void TextField::setReadOnly(bool readOnly) {
    m_edit->setReadOnly(readOnly);
    // A read-only field reports clicks as `clicked`, so it shows a hand cursor instead of a text
    // cursor.
    m_edit->setCursor(readOnly ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

bool TextField::validate() {
    // With no validator every value passes, and any error already shown is cleared.
    const QString error = m_validator ? m_validator(text()) : QString();
    setErrorText(error);
    return error.isEmpty();
}

bool TextField::validateAll(const QList<TextField*>& fields) {
    TextField* firstInvalid = nullptr;
    for (TextField* field : fields)
        if (!field->validate() && !firstInvalid) firstInvalid = field;
    if (!firstInvalid) return true;
    // A field in error below the fold would leave the person with a save that seems to do nothing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); // the error lines take their room
    for (QWidget* up = firstInvalid->parentWidget(); up; up = up->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
            // Only the nearest enclosing scroll area scrolls. The 24-pixel vertical margin leaves
            // some space above or below the field.
            scroll->ensureWidgetVisible(firstInvalid, 0, 24);
            break;
        }
    }
    // Focus moves even when no scroll area encloses the field.
    firstInvalid->lineEdit()->setFocus(Qt::OtherFocusReason);
    return false;
}

void TextField::setErrorText(const QString& error) {
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    describeEdit();
    m_edit->setProperty("error", !error.isEmpty());
    // Re-apply the style sheet rule that depends on the property.
    m_edit->style()->unpolish(m_edit);
    m_edit->style()->polish(m_edit);
}

// The error under the field is said with the field, then the suffix the field shows.
void TextField::describeEdit() {
    QStringList parts;
    // Example: the error "Campo obbligatorio" with the suffix "@scuola.it" gives "Campo
    // obbligatorio, @scuola.it". With neither, the description becomes empty.
    if (!m_error->text().isEmpty()) parts.append(m_error->text());
    if (m_suffix && !m_suffix->text().isEmpty()) parts.append(m_suffix->text());
    m_edit->setAccessibleDescription(parts.join(u", "_s));
}

QString TextField::errorText() const {
    return m_error->text();
}

TextField::Validator TextField::required(const QString& message) {
    // The text is trimmed first, so "   " fails here, unlike with filled.
    return [message](const QString& text) { return text.trimmed().isEmpty() ? message : QString(); };
}

TextField::Validator TextField::filled(const QString& message) {
    return [message](const QString& text) { return text.isEmpty() ? message : QString(); };
}

TextField::Validator TextField::email(const QString& emptyMessage, const QString& invalidMessage) {
    return [=](const QString& text) {
        const QString t = text.trimmed();
        if (t.isEmpty()) return emptyMessage;
        static const QRegularExpression pattern(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s);
        return pattern.match(t).hasMatch() ? QString() : invalidMessage;
    };
}

TextField::Validator TextField::minLength(int length, const QString& message) {
    // Counts the untrimmed text in UTF-16 units, so spaces count toward the length.
    return [=](const QString& text) { return text.size() < length ? message : QString(); };
}

bool TextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit) {
        if (event->type() == QEvent::Resize) placeSideWidgets();
        // A release of any mouse button counts. Return, Enter and Space do the same from the
        // keyboard, and only while read-only.
        if (event->type() == QEvent::MouseButtonRelease && m_edit->isReadOnly()) Q_EMIT clicked();
        if (event->type() == QEvent::KeyPress && m_edit->isReadOnly()) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) Q_EMIT clicked();
        }
    }
    // Never consumes an event, so the edit still gets every resize, click and key it would have
    // had.
    return QWidget::eventFilter(watched, event);
}
