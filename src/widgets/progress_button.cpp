#include "widgets/progress_button.h"

#include "utils/error_log.h"
#include "widgets/desktop_input.h"
#include "widgets/held_focus.h"
#include "widgets/progress_circle.h"

#include <QPointer>

ProgressButton::ProgressButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
    , m_text(text) {
    m_circle = new ProgressCircle(20, this);
    m_circle->setColor(Qt::white);
    m_circle->setStrokeWidth(2.5);
    m_circle->hide();
    connect(this, &QPushButton::clicked, this, [this] {
        if (!m_busy && m_action) run();
    });
}

void ProgressButton::setAction(Action action) {
    m_action = std::move(action);
    // Its action is a write: the second click of a double click must not start another.
    desktop_input::markSubmitButton(this);
}

void ProgressButton::setBusy(bool busy) {
    if (busy == m_busy) return;
    m_busy = busy;
    if (busy) {
        m_text = text();
        // Keep the width while the text is hidden.
        setMinimumWidth(width());
        setText(QString());
    } else {
        setText(m_text);
        setMinimumWidth(0);
    }
    // Only while the text is hidden does the button need a name of its own; otherwise it reads its text, so
    // a count in it ("Aggiungi 3 Selezionati") is spoken as it is shown.
    setAccessibleName(busy ? m_text : QString());
    setEnabled(!busy);
    m_circle->setVisible(busy);
    Q_EMIT busyChanged(busy);
}

QCoro::Task<> ProgressButton::run() {
    if (m_busy || !m_action) co_return;
    QPointer<ProgressButton> self(this);
    auto action = m_action;
    HeldFocus focus(this);
    setBusy(true);
    focus.noteMoved();
    try {
        co_await action();
    } catch (...) {
        logError(QStringLiteral("ProgressButton: azione fallita: "), std::current_exception());
    }
    if (!self) co_return;
    setBusy(false);
    focus.giveBack();
}

void ProgressButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    m_circle->move((width() - m_circle->width()) / 2, (height() - m_circle->height()) / 2);
}
