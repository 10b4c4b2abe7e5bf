#pragma once

// The one way the application opens modal bottom sheets and dialogs: overlays over the window
// whose result the caller awaits (no nested event loops).
//
//   auto picked = co_await AppUI::showModalBottomSheet(this, [](ModalOverlay& sheet) {
//       auto* list = new ChoiceList;
//       QObject::connect(list, &ChoiceList::chosen, &sheet, [&sheet](int i) { sheet.closeWith(i); });
//       return list;
//   }, {.backgroundColor = Qt::transparent, .isScrollControlled = true});
//   if (!self) co_return;
//   if (picked) …

#include "widgets/modal_overlay.h"

#include <QCoroTask>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class QWidget;

struct BottomSheetOptions {
    std::optional<QColor> backgroundColor = std::nullopt; // nullopt: white surface
    bool isScrollControlled = false;                      // may grow past 9/16 of the window height
    std::optional<qreal> topRadius = std::nullopt;        // shape: radius of the top corners (default 28)
    std::optional<qreal> heightFactor = std::nullopt;     // fixed height as a fraction of the window
};

class AppUI {
public:
    AppUI() = delete;

    // Builds the content for the sheet (or dialog) it is given; the content closes it with
    // sheet.closeWith(value) or ModalOverlay::closeWith(widgetInside, value).
    using Builder = std::function<QWidget*(ModalOverlay& sheet)>;

    using SheetOptions = BottomSheetOptions;

    // Sheet sliding up over a scrim with a round close button ("Chiudi") in its top-right corner.
    // Completes with the value it was closed with; nullopt on the close button, a scrim tap or Escape.
    static QCoro::Task<std::optional<QVariant>> showModalBottomSheet(QWidget* context, Builder builder,
                                                                     SheetOptions options = {});

    template <typename T>
    static QCoro::Task<std::optional<T>> showModalBottomSheetFor(QWidget* context, Builder builder,
                                                                 SheetOptions options = {}) {
        const auto value = co_await showModalBottomSheet(context, std::move(builder), options);
        if (!value || !value->template canConvert<T>()) co_return std::nullopt;
        co_return value->template value<T>();
    }

    // Centred dialog panel (white, corners rounded 20) holding the built content.
    static QCoro::Task<std::optional<QVariant>> showDialog(QWidget* context, Builder builder, int width = 400,
                                                           bool dismissible = true);

    // Title, text, "Annulla" and a confirm button (red when destructive, else filled in `confirmColour`
    // when one is given). True only on confirm. A `titleIcon` (Material code point) stands before the
    // title, in the confirm button's colour.
    static QCoro::Task<bool> showConfirmDialog(QWidget* context, const QString& title, const QString& text,
                                               const QString& confirmLabel, bool destructive = true,
                                               const QString& cancelLabel = QStringLiteral("Annulla"),
                                               const QColor& confirmColour = QColor(),
                                               char32_t titleIcon = 0);

    // The overlay that showModalBottomSheet/showDialog opened last in that window (for tests).
    static ModalOverlay* topmostOverlay(QWidget* anyWidgetInWindow) {
        return ModalOverlay::topmost(anyWidgetInWindow);
    }
};
