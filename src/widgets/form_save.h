#pragma once

// One save of a form at a time. While it runs, the control that starts it and the inputs that feed it
// are disabled (a second click does nothing; a change typed or picked now would not be saved; a guarded
// button also ignores the second click of a double click, which a write on loopback may outrun) and the
// busy look is on; once it ends the keyboard focus is back where it was (HeldFocus); a failure is shown
// through ErrorHandler after `errorPrefix` and leaves everything as typed; a success shows `success` as a
// green snackbar (none when empty) and closes the page when `popAfter` is set.
//
//   m_save = new FormSave(this, context, {.success = u"Dati aggiornati con successo!"_s, .popAfter = true});
//   m_save->guard(m_fields->widgets());
//   m_save->guard(button);
//   m_save->setBusyLook([button](bool busy) { button->setBusy(busy); });
//   connect(button, &QPushButton::clicked, this, [this] { runDetached(this, save()); });
//   …
//   if (!m_fields->validate()) co_return;
//   const bool saved = co_await m_save->run([service, value]() -> QCoro::Task<> { co_await
//   service.write(value); });
//
// `write` must not touch the page: it may outlive it. Work on the page after a success goes after run().
// A page that says its failures in sentences of its own says them in `shownInPlace`.
// A sheet's save button can come from here too: `saveButton` makes the large primary default button,
// guarded, busy while a save runs, calling `clicked`.

#include "widgets/held_focus.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

class ProgressButton;
class QWidget;

class FormSave : public QObject {
    Q_OBJECT

public:
    struct Options {
        QString success;
        QString errorPrefix;
        bool popAfter = false;
        // Whether the page says this failure itself: in its own sentence, now (sign-in, password), or under
        // its field after run(). True: no snackbar says it again.
        std::function<bool(std::exception_ptr)> shownInPlace = {};
    };

    FormSave(QWidget* page, const ScreenContext& context, Options options);
    // A dialog's save, which closes the dialog itself: `popAfter` is not for it.
    FormSave(QWidget* page, Options options);

    void guard(QWidget* input);
    void guard(const QList<QWidget*>& inputs);
    void setBusyLook(std::function<void(bool busy)> look) { m_busyLook = std::move(look); }
    // The busy look is this button's.
    ProgressButton* saveButton(const QString& text, const QString& objectName, std::function<void()> clicked);

    bool isSaving() const { return m_saving; }

    // Runs `write` unless a save is running; true when it succeeded. A page gone meanwhile sees nothing.
    QCoro::Task<bool> run(std::function<QCoro::Task<>()> write);

Q_SIGNALS:
    void savingChanged(bool saving);

private:
    void setSaving(bool saving);

    QPointer<QWidget> m_page;
    std::optional<ScreenContext> m_context;
    Options m_options;
    QList<QPointer<QWidget>> m_guarded;
    std::function<void(bool)> m_busyLook;
    std::optional<HeldFocus> m_focus; // while saving: the keyboard goes back where it was
    bool m_saving = false;
};
