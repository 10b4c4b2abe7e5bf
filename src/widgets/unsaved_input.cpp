#include "widgets/unsaved_input.h"

#include "utils/run_detached.h"
#include "widgets/app_ui.h"
#include "widgets/modal_overlay.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

using namespace Qt::StringLiterals;

namespace unsaved_input {

namespace {

constexpr const char* kEdited = "unsavedEdit";
constexpr const char* kTracked = "unsavedTracked";
constexpr const char* kIgnored = "unsavedIgnored";
constexpr const char* kAsking = "unsavedAsking";

void mark(QWidget* field) {
    if (!field->property(kIgnored).toBool()) field->setProperty(kEdited, true);
}

bool editable(const QWidget* field) {
    if (const auto* line = qobject_cast<const QLineEdit*>(field)) return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(field)) return !text->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(field)) return !text->isReadOnly();
    return true;
}

QCoro::Task<> ask(QPointer<QWidget> root, std::function<void()> leave) {
    const bool confirmed = co_await AppUI::showConfirmDialog(
        root, {.title = u"Uscire senza salvare?"_s,
               .text = u"Quello che hai scritto non è ancora salvato e andrà perso."_s,
               .confirmLabel = u"Esci"_s,
               .cancelLabel = u"Resta"_s});
    if (!root || !confirmed) co_return;
    forget(root);
    leave();
}

} // namespace

void track(QWidget* field) {
    if (!field || field->property(kTracked).toBool()) return;
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        field->setProperty(kTracked, true);
        QObject::connect(line, &QLineEdit::textEdited, line, [line] { mark(line); });
        // A spin box's or an editable combo box's text is its box's.
    } else if (auto* combo = qobject_cast<QComboBox*>(field)) {
        field->setProperty(kTracked, true);
        QObject::connect(combo, &QComboBox::activated, combo, [combo] { mark(combo); });
    } else if (auto* button = qobject_cast<QAbstractButton*>(field); button && button->isCheckable()) {
        // A tick box, a switch, a chip: `clicked` is the person's, never a program's setChecked.
        field->setProperty(kTracked, true);
        QObject::connect(button, &QAbstractButton::clicked, button, [button] { mark(button); });
    }
}

void ignore(QWidget* field) {
    if (field) field->setProperty(kIgnored, true);
}

void markPicked(QWidget* field) {
    if (field) mark(field);
}

void noteKey(QWidget* field, int key, const QString& text) {
    if (!qobject_cast<QPlainTextEdit*>(field) && !qobject_cast<QTextEdit*>(field)) return;
    if (!editable(field)) return;
    if (!text.isEmpty() && text.at(0).isPrint())
        mark(field);
    else if (key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Return ||
             key == Qt::Key_Enter)
        mark(field);
}

bool holdsUnsaved(const QWidget* root) {
    if (!root) return false;
    if (root->property(kEdited).toBool()) return true;
    const auto widgets = root->findChildren<QWidget*>();
    for (const QWidget* widget : widgets)
        if (widget->property(kEdited).toBool() && widget->isVisible() && editable(widget)) return true;
    return false;
}

void forget(QWidget* root) {
    if (!root) return;
    root->setProperty(kEdited, QVariant());
    const auto widgets = root->findChildren<QWidget*>();
    for (QWidget* widget : widgets)
        widget->setProperty(kEdited, QVariant());
}

void leaveAfterAsking(QWidget* root, std::function<void()> leave) {
    if (!holdsUnsaved(root)) {
        leave();
        return;
    }
    // One question at a time: a second press while it is open does nothing.
    if (root->property(kAsking).toBool()) return;
    root->setProperty(kAsking, true);
    runDetached(root, ask(root, std::move(leave)));
    // The question is open now. A press may ask again as soon as it closes, not only once its answer is read
    // back from the event loop.
    if (ModalOverlay* question = ModalOverlay::topmost(root))
        QObject::connect(question, &ModalOverlay::closed, root,
                         [root] { root->setProperty(kAsking, false); });
    else
        root->setProperty(kAsking, false);
}

} // namespace unsaved_input
