/*
 * Opens modal overlays whose result the caller awaits. Each call makes a ModalOverlay on the
 * context widget, copies the public options onto it, installs the widget the builder makes and
 * returns the overlay's result task. The builder receives the overlay so the content can close it
 * with a value. showConfirmDialog builds its panel through showDialog and reduces the result to a
 * bool.
 */
#include "widgets/app_ui.h"

#include "theme/app_theme.h"
#include "theme/button_style.h"
#include "widgets/themed_label.h"
#include "widgets/universal_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A task that completes with nullopt, so a call that opens nothing still returns something
// awaitable.
QCoro::Task<std::optional<QVariant>> nothing() {
    co_return std::nullopt;
}

QCoro::Task<bool> isTrue(QCoro::Task<std::optional<QVariant>> task) {
    const auto value = co_await std::move(task);
    // Only a value that converts to true counts: nullopt from a dismissal and false from Cancel
    // both give false.
    co_return value && value->toBool();
}

} // namespace

QCoro::Task<std::optional<QVariant>> AppUI::showModalBottomSheet(QWidget* context, Builder builder,
                                                                 SheetOptions options) {
    // A null context or an empty builder opens nothing and completes with nullopt at once.
    if (!context || !builder) return nothing();
    ModalOverlay::Options o;
    o.placement = ModalOverlay::Placement::BottomSheet;
    o.backgroundColor = options.backgroundColor;
    o.cornerRadius = options.topRadius;
    o.isScrollControlled = options.isScrollControlled;
    o.heightFactor = options.heightFactor;
    auto* sheet = new ModalOverlay(context, o);
    sheet->setContent(builder(*sheet));
    return sheet->result();
}

QCoro::Task<std::optional<QVariant>> AppUI::showDialog(QWidget* context, Builder builder,
                                                       DialogOptions options) {
    if (!context || !builder) return nothing();
    ModalOverlay::Options o;
    o.placement = ModalOverlay::Placement::Centered;
    o.dialogWidth = options.width;
    // The centred dialog has no close button, so it closes through its content or, when
    // dismissible, through a tap beside it or Escape.
    o.closeButton = false;
    o.dismissible = options.dismissible;
    o.escapeCloses = options.escapeCloses;
    auto* dialog = new ModalOverlay(context, o);
    dialog->setContent(builder(*dialog));
    return dialog->result();
}

QCoro::Task<bool> AppUI::showConfirmDialog(QWidget* context, ConfirmDialogOptions options) {
    // The options are moved into the builder, which showDialog calls before it returns.
    auto task = showDialog(context, [o = std::move(options)](ModalOverlay& dialog) {
        // The binding follows the field order of ConfirmDialogOptions; reordering those fields
        // would silently swap these names.
        const auto& [title, text, confirmLabel, destructive, cancelLabel, confirmColour, titleIcon] = o;
        auto* box = new QWidget;
        box->setObjectName(u"confirmDialog"_s);
        box->setWindowTitle(title);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(24, 24, 24, 16);
        column->setSpacing(12);

        auto* titleLabel = new QLabel(title, box);
        titleLabel->setTextFormat(Qt::PlainText);
        titleLabel->setObjectName(u"confirmDialogTitleLabel"_s);
        titleLabel->setFont(AppTheme::font(20, QFont::Bold));
        titleLabel->setWordWrap(true);
        if (titleIcon == 0) {
            column->addWidget(titleLabel);
        } else {
            auto* titleRow = new QHBoxLayout;
            titleRow->setSpacing(10);
            // The tint is red when destructive, otherwise a valid confirmColour, otherwise the
            // theme's primary; a destructive dialog with a blue confirmColour still gets red.
            const QColor tint = destructive               ? AppTheme::color(AppTheme::dangerRed)
                                : confirmColour.isValid() ? confirmColour
                                                          : AppTheme::color(AppTheme::primary);
            auto* icon = new UniversalIcon(IconData::material(titleIcon), tint, 26, box);
            icon->setObjectName(u"confirmDialogIcon"_s);
            titleRow->addWidget(icon);
            titleRow->addWidget(titleLabel, 1);
            column->addLayout(titleRow);
        }

        auto* textLabel = wrappedLabel(text, AppTheme::bodyMedium(), AppTheme::textGrey, box);
        textLabel->setObjectName(u"confirmDialogTextLabel"_s);
        column->addWidget(textLabel);
        column->addSpacing(8);

        auto* row = new QHBoxLayout;
        row->addStretch(1);
        auto* cancel = new QPushButton(cancelLabel, box);
        cancel->setObjectName(u"confirmDialogCancelButton"_s);
        Style::button(cancel, ButtonVariant::text, {.size = ButtonSize::compact});
        ModalOverlay::markCancelButton(cancel);
        auto* confirm = new QPushButton(confirmLabel, box);
        confirm->setObjectName(u"confirmDialogConfirmButton"_s);
        Style::button(confirm, destructive ? ButtonVariant::danger : ButtonVariant::primary,
                      {.colour = destructive ? QColor() : confirmColour, .size = ButtonSize::compact});
        confirm->setDefault(true);
        row->addWidget(cancel);
        row->addWidget(confirm);
        column->addLayout(row);

        // The dialog is the context object of these connections, so the lambdas are disconnected
        // when it is destroyed and never reach a dangling reference.
        QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.closeWith(false); });
        QObject::connect(confirm, &QPushButton::clicked, &dialog, [&dialog] { dialog.closeWith(true); });
        return box;
    });
    return isTrue(std::move(task));
}
