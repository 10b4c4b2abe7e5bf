/*
 * Builds the reason dialog inside AppUI::showDialog. It holds a title, explanatory text, a
 * two-line field prefilled with the earlier try, and the Chiudi and confirm buttons. Confirm
 * closes the dialog with the trimmed text only when that text is non-empty; otherwise a warning
 * snackbar appears and the dialog stays open. reasonOf turns the dialog's optional QVariant result
 * into an optional string.
 */
#include "widgets/reason_dialog.h"

#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "widgets/app_ui.h"
#include "widgets/snackbar.h"
#include "widgets/themed_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QCoro::Task<std::optional<QString>> reasonOf(QCoro::Task<std::optional<QVariant>> task) {
    const std::optional<QVariant> value = co_await std::move(task);
    // A dismissed dialog gives no value, which maps to nullopt; a value passed to closeWith is
    // read back as its string.
    if (!value) co_return std::nullopt;
    co_return value->toString();
}

} // namespace

QCoro::Task<std::optional<QString>> askReason(QWidget* context, ReasonQuestion question) {
    auto task = AppUI::showDialog(context, [q = std::move(question)](ModalOverlay& dialog) {
        auto* box = new QWidget;
        box->setObjectName(u"reasonDialog"_s);
        box->setWindowTitle(q.title);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(24, 24, 24, 16);
        column->setSpacing(12);

        auto* title = wrappedLabel(q.title, AppTheme::font(TextStyle::headline), AppTheme::textDark, box);
        title->setObjectName(u"reasonDialogTitleLabel"_s);
        column->addWidget(title);
        auto* text = wrappedLabel(q.text, AppTheme::bodyMedium(), AppTheme::textGrey, box);
        text->setObjectName(u"reasonDialogTextLabel"_s);
        column->addWidget(text);

        auto* field = new QPlainTextEdit(box);
        field->setObjectName(u"reasonTextEdit"_s);
        field->setAccessibleName(u"Motivo"_s);
        field->setPlaceholderText(q.hint);
        field->setPlainText(q.typed);
        // The cursor goes to the end, so the user continues after the kept text instead of typing
        // before it.
        field->moveCursor(QTextCursor::End);
        // Tab moves the focus instead of inserting a tab, so the keyboard can reach the buttons.
        field->setTabChangesFocus(true);
        field->setFont(AppTheme::bodyMedium());
        // Two lines of text, the document's margins and the field's padding and border.
        field->setFixedHeight(QFontMetrics(field->font()).lineSpacing() * 2 +
                              2 * qRound(field->document()->documentMargin()) + 2 * 14 + 2 * 2);
        text->setBuddy(field);
        column->addWidget(field);

        auto* row = new QHBoxLayout;
        row->addStretch(1);
        auto* close = new QPushButton(u"Chiudi"_s, box);
        close->setObjectName(u"reasonDialogCloseButton"_s);
        Style::button(close, ButtonVariant::text, {.size = ButtonSize::compact});
        ModalOverlay::markCancelButton(close);
        auto* confirm = new QPushButton(q.confirmLabel, box);
        confirm->setObjectName(u"reasonDialogConfirmButton"_s);
        Style::button(confirm, ButtonVariant::danger, {.size = ButtonSize::compact});
        confirm->setDefault(true);
        row->addWidget(close);
        row->addWidget(confirm);
        column->addLayout(row);

        // The dialog is the connection's context, so these connections end when the dialog is
        // destroyed.
        QObject::connect(close, &QPushButton::clicked, &dialog, [&dialog] { dialog.dismiss(); });
        QObject::connect(confirm, &QPushButton::clicked, &dialog,
                         [&dialog, field, emptyMessage = q.emptyMessage] {
                             // Trimming makes an all-space entry count as blank, and it is also
                             // the form that closeWith returns.
                             const QString reason = field->toPlainText().trimmed();
                             if (reason.isEmpty()) {
                                 Snackbar::show(field, emptyMessage, SnackbarKind::Warning);
                                 return;
                             }
                             dialog.closeWith(reason);
                         });
        return box;
    });
    // reasonOf owns the moved task and finishes only after the dialog has closed.
    return reasonOf(std::move(task));
}
