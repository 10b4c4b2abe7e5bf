/*
 * Keeps the state of unsaved input as dynamic properties on widgets. track connects a field's
 * signal for a person's edits to mark, which sets the edit property unless the field is ignored;
 * noteKey does the same from keys for multi-line fields. holdsUnsaved scans a root and all its
 * descendants for that property, and forget clears it. confirmLeaving asks before leaving, using a
 * property on the root to hold off a second question while one is open.
 */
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
#include <QStackedWidget>
#include <QTextEdit>

using namespace Qt::StringLiterals;

namespace unsaved_input {

namespace {

constexpr const char* kEdited = "unsavedEdit";
// Set on a field once it is connected, so a repeated track adds no second connection.
constexpr const char* kTracked = "unsavedTracked";
constexpr const char* kIgnored = "unsavedIgnored";
constexpr const char* kAsking = "unsavedAsking";

void mark(QWidget* field) {
    // The ignore flag is checked only when marking.
    if (!field->property(kIgnored).toBool()) field->setProperty(kEdited, true);
}

// Only read-only text fields are excluded; every other widget counts as editable.
bool editable(const QWidget* field) {
    if (const auto* line = qobject_cast<const QLineEdit*>(field)) return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(field)) return !text->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(field)) return !text->isReadOnly();
    return true;
}

// Whether `widget` is on screen within `root`, or would be if the stacks on its way showed their pages.
bool within(const QWidget* widget, const QWidget* root, Reach reach) {
    // Shown relies on isVisible. Kept walks up to `root`, and a hidden step passes only as a
    // stacked widget's page. Example: a field on a stack's page that is not on top counts, while a
    // field inside a hidden group box does not.
    if (reach == Reach::Shown) return widget->isVisible();
    for (const QWidget* step = widget; step && step != root; step = step->parentWidget())
        if (step->isHidden() && !qobject_cast<const QStackedWidget*>(step->parentWidget())) return false;
    return true;
}

QCoro::Task<> leaveIfConfirmed(QPointer<QWidget> root, std::function<void()> leave, Reach reach) {
    const bool confirmed = co_await confirmLeaving(root, reach);
    // `leave` runs only when the root still exists and the person chose to leave.
    if (root && confirmed) leave();
}

} // namespace

void track(QWidget* field) {
    if (!field || field->property(kTracked).toBool()) return;
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        field->setProperty(kTracked, true);
        // textEdited fires for a person's typing, not for setText.
        QObject::connect(line, &QLineEdit::textEdited, line, [line] { mark(line); });
        // A spin box's or an editable combo box's text is its box's.
    } else if (auto* combo = qobject_cast<QComboBox*>(field)) {
        field->setProperty(kTracked, true);
        // activated fires only for a person's choice, not for a change of the current index made
        // in code.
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
    // A printable first character marks the field. Text with no printable first character (Ctrl+C
    // brings a control character) marks it only for Backspace, Delete or Enter.
    if (!text.isEmpty() && text.at(0).isPrint())
        mark(field);
    else if (key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Return ||
             key == Qt::Key_Enter)
        mark(field);
}

bool holdsUnsaved(const QWidget* root, Reach reach) {
    if (!root) return false;
    // The root's own mark counts whatever the reach and whatever the root is.
    if (root->property(kEdited).toBool()) return true;
    // findChildren searches the whole subtree, not only direct children.
    const auto widgets = root->findChildren<QWidget*>();
    for (const QWidget* widget : widgets)
        if (widget->property(kEdited).toBool() && editable(widget) && within(widget, root, reach))
            return true;
    return false;
}

void forget(QWidget* root) {
    if (!root) return;
    // An invalid QVariant removes the dynamic property.
    root->setProperty(kEdited, QVariant());
    const auto widgets = root->findChildren<QWidget*>();
    for (QWidget* widget : widgets)
        widget->setProperty(kEdited, QVariant());
}

void leaveAfterAsking(QWidget* root, std::function<void()> leave, Reach reach) {
    // With nothing to lose, `leave` runs at once, before this returns.
    if (!holdsUnsaved(root, reach)) {
        leave();
        return;
    }
    // The question runs detached with the root as context.
    runDetached(root, leaveIfConfirmed(root, std::move(leave), reach));
}

QCoro::Task<bool> confirmLeaving(QWidget* root, Reach reach) {
    if (!holdsUnsaved(root, reach)) co_return true;
    // One question at a time: a second press while it is open does nothing.
    if (root->property(kAsking).toBool()) co_return false;
    QPointer<QWidget> guard(root);
    // Set before the dialog opens, so a press arriving while it is shown finds it.
    root->setProperty(kAsking, true);
    auto asking = AppUI::showConfirmDialog(
        root, {.title = u"Uscire senza salvare?"_s,
               .text = u"Quello che hai scritto non è ancora salvato e andrà perso."_s,
               .confirmLabel = u"Esci"_s,
               .cancelLabel = u"Resta"_s});
    // The question is open now. A press may ask again as soon as it closes, not only once its answer is read
    // back from the event loop.
    if (ModalOverlay* question = ModalOverlay::topmost(root))
        QObject::connect(question, &ModalOverlay::closed, root,
                         [root] { root->setProperty(kAsking, false); });
    else
        root->setProperty(kAsking, false);
    const bool confirmed = co_await std::move(asking);
    // On "Resta", or with the root gone, nothing is forgotten.
    if (!guard || !confirmed) co_return false;
    // Forgetting first means the leave that follows finds nothing left to ask about.
    forget(guard);
    co_return true;
}

} // namespace unsaved_input
