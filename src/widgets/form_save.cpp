/*
 * Runs one save of a page at a time. guard collects the inputs and buttons to disable, and run
 * awaits the caller's write while setSaving disables them, turns on the busy look and holds the
 * keyboard focus. Afterwards run shows a failure through ErrorHandler, or a success through a
 * snackbar and an optional pop. The context and Options are copied at the start of run, so what
 * follows the write reads its own copies.
 */
#include "widgets/form_save.h"

#include "theme/button_style.h"
#include "widgets/desktop_input.h"
#include "widgets/error_handler.h"
#include "widgets/progress_button.h"
#include "widgets/snackbar.h"
#include "widgets/unsaved_input.h"

#include <QAbstractButton>
#include <QWidget>
#include <exception>

FormSave::FormSave(QWidget* page, const ScreenContext& context, Options options)
    : QObject(page)
    , m_page(page)
    , m_context(context)
    , m_options(std::move(options)) {}

FormSave::FormSave(QWidget* page, Options options)
    : QObject(page)
    , m_page(page)
    , m_options(std::move(options)) {
    // This constructor leaves m_context empty, so a popAfter would have nothing to pop; the
    // assertion stops that in debug builds.
    Q_ASSERT(!m_options.popAfter);
}

void FormSave::guard(QWidget* input) {
    if (!input) return;
    m_guarded.append(input);
    // A button that starts the save takes one press per double click (desktop_input).
    if (qobject_cast<QAbstractButton*>(input)) desktop_input::markSubmitButton(input);
}

void FormSave::guard(const QList<QWidget*>& inputs) {
    for (QWidget* input : inputs)
        guard(input);
}

QCoro::Task<bool> FormSave::run(std::function<QCoro::Task<>()> write) {
    // A second call while a save runs does nothing and reports false, without starting write.
    if (m_saving) co_return false;
    QPointer<FormSave> self(this);
    const std::optional<ScreenContext> context = m_context;
    const Options options = m_options;
    setSaving(true);
    std::exception_ptr failure;
    try {
        co_await write();
    } catch (...) {
        failure = std::current_exception();
    }
    // The FormSave is a child of the page, so it may be gone after the await; then it returns at
    // once, touching no member, and reports only whether write threw.
    if (!self || !m_page) co_return !failure;
    setSaving(false);
    if (failure) {
        if (!options.shownInPlace || !options.shownInPlace(failure))
            ErrorHandler::showError(m_page, failure, options.errorPrefix);
        co_return false;
    }
    unsaved_input::forget(m_page);
    if (!options.success.isEmpty()) Snackbar::show(m_page, options.success, SnackbarKind::Success);
    if (options.popAfter && context) context->pop();
    co_return true;
}

void FormSave::setSaving(bool saving) {
    m_saving = saving;
    // The focus is held before the inputs are disabled, since disabling moves it; noteMoved
    // afterwards records where Qt put it.
    if (saving) m_focus.emplace(m_page);
    for (const QPointer<QWidget>& input : std::as_const(m_guarded))
        if (input) input->setEnabled(!saving);
    if (m_busyLook) m_busyLook(saving);
    if (saving) {
        m_focus->noteMoved();
    } else if (m_focus) {
        // This comes after the inputs are enabled again, so the held control can take the focus
        // back.
        m_focus->giveBack();
        m_focus.reset();
    }
    Q_EMIT savingChanged(saving);
}

ProgressButton* FormSave::saveButton(const QString& text, const QString& objectName,
                                     std::function<void()> clicked) {
    auto* button = new ProgressButton(text, m_page);
    button->setObjectName(objectName);
    button->setMinimumHeight(52);
    button->setDefault(true);
    Style::button(button, ButtonVariant::primary);
    QObject::connect(button, &QPushButton::clicked, this, std::move(clicked));
    guard(button);
    m_busyLook = [button](bool busy) { button->setBusy(busy); };
    return button;
}
