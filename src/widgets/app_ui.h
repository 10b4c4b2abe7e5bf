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
//
// A sheet that is a class of its own opens through openSheet (below); a yes/no question through
// showConfirmDialog:
//
//   const bool confirmed = co_await AppUI::showConfirmDialog(this, {.title = u"Elimina Evento"_s,
//       .text = u"Sei sicuro…?"_s, .confirmLabel = u"Elimina"_s, .titleIcon = MaterialIcons::delete_});

#include "widgets/modal_overlay.h"

#include <QCoroTask>
#include <QString>
#include <QVariant>
#include <concepts>
#include <functional>
#include <optional>
#include <tuple>

class QWidget;

struct BottomSheetOptions {
    std::optional<QColor> backgroundColor = std::nullopt; // nullopt: white surface
    bool isScrollControlled = false;                      // may grow past 9/16 of the window height
    std::optional<qreal> topRadius = std::nullopt;        // shape: radius of the top corners (default 28)
    std::optional<qreal> heightFactor = std::nullopt;     // fixed height as a fraction of the window
};

struct DialogOptions {
    int width = 400;         // grown to the content's least width, capped by the window
    bool dismissible = true; // a tap beside the dialog (and Escape) closes it
    std::optional<bool> escapeCloses = std::nullopt; // Escape alone; nullopt: as `dismissible`
};

struct ConfirmDialogOptions {
    QString title;
    QString text;
    QString confirmLabel;
    // Red confirm button; otherwise filled in `confirmColour` (the theme's primary when invalid).
    bool destructive = true;
    QString cancelLabel = QStringLiteral("Annulla");
    QColor confirmColour = QColor();
    // A Material code point before the title, in the confirm button's colour; 0 for none.
    char32_t titleIcon = 0;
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
    static QCoro::Task<std::optional<QVariant>> showDialog(QWidget* context, Builder builder,
                                                           DialogOptions options = {});

    // Title, text, the cancel button and the confirm button (the default: Enter presses it; Escape
    // cancels). True only on confirm. The dialog is named by its title for screen readers.
    static QCoro::Task<bool> showConfirmDialog(QWidget* context, ConfirmDialogOptions options);

    // The overlay that showModalBottomSheet/showDialog opened last in that window (for tests).
    static ModalOverlay* topmostOverlay(QWidget* anyWidgetInWindow) {
        return ModalOverlay::topmost(anyWidgetInWindow);
    }
};

// A sheet that is a widget class of its own declares what it closes with and, when it needs other than
// the default look, its options:
//
//   class MealSheet : public QWidget {
//   public:
//       using Result = diaryEntry::MealPhases;       // closes with QVariant::fromValue(Result)
//       static BottomSheetOptions sheetOptions() { return {.isScrollControlled = true}; }
//       explicit MealSheet(QWidget* parent = nullptr);
//   };
//   const std::optional<diaryEntry::MealPhases> phases = co_await openSheet<MealSheet>(page);
//
// openSheet builds `Sheet(args…)` over the window of `page` and completes with the value the sheet closed
// with; nullopt when it was closed otherwise (close button, scrim, Escape) or with a value of another type.
// The arguments are copied into the sheet's builder: pass pointers or std::ref for what must be shared.
template <typename Sheet>
concept HasSheetOptions = requires {
    { Sheet::sheetOptions() } -> std::convertible_to<BottomSheetOptions>;
};

template <typename Sheet, typename... Args>
QCoro::Task<std::optional<typename Sheet::Result>> openSheet(QWidget* page, Args... args) {
    BottomSheetOptions options;
    if constexpr (HasSheetOptions<Sheet>) options = Sheet::sheetOptions();
    // Built before the await: GCC 12 destroys temporaries of a co_await expression twice.
    // std::tuple keeps a std::ref wrapped (make_tuple would unwrap it, and it would reach the sheet const).
    AppUI::Builder build = [arguments = std::tuple<Args...>(std::move(args)...)](ModalOverlay&) -> QWidget* {
        return std::apply([](const auto&... a) -> QWidget* { return new Sheet(a...); }, arguments);
    };
    auto sheet = AppUI::showModalBottomSheetFor<typename Sheet::Result>(page, std::move(build), options);
    co_return co_await std::move(sheet);
}
