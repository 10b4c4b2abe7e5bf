/*
 * Holds page pieces shared by every role's board: the back action, the floating composer button,
 * async body options that fall back to one empty widget, and the card column. Each helper wires or
 * builds Qt objects on the page it is given and keeps no state of its own.
 */
#include "screens/shared/board/board_page.h"

#include "router/router.h"
#include "services/platform/app_paths.h"
#include "theme/app_theme.h"
#include "widgets/box_layouts.h"
#include "widgets/floating_action_button.h"
#include "widgets/page_scaffold.h"
#include "widgets/screen_context.h"
#include "widgets/themed_label.h"

#include <QLabel>
#include <QVBoxLayout>

namespace board {

void backOrParentHome(PageScaffold& scaffold, const ScreenContext& context) {
    // A scaffold without a bar gets no back action at all.
    if (!scaffold.bar()) return;
    scaffold.bar()->setBackAction([context] {
        Router* router = context.router();
        // The context is captured by value, and its router may be null by the time the arrow is
        // pressed; the press then does nothing.
        if (!router) return;
        if (router->canPop())
            router->pop();
        else
            router->go(AppPaths::roleHome(QStringLiteral("parent")).value_or(QStringLiteral("/parent")));
    });
}

FloatingActionButton* composerButton(QWidget* page, char32_t icon, const QString& text,
                                     const QString& objectName, std::function<void()> open) {
    auto* button = new FloatingActionButton(icon, text, page);
    button->setObjectName(objectName);
    QObject::connect(button, &QPushButton::clicked, page, std::move(open));
    return button;
}

AsyncBodyOptions bodyOptions(std::function<QWidget*()> empty, EmptyShown when) {
    AsyncBodyOptions options;
    // The error's message and retry callback are ignored, so a failed first load shows the same
    // widget as the empty state.
    options.error = [empty](const QString&, std::function<void()>) { return empty(); };
    options.keepContentOnError = true;
    if (when.whileLoading) options.loading = empty;
    if (when.forNoItems) options.empty = empty;
    return options;
}

QVBoxLayout* cardColumn(QWidget* list, const QString& objectName) {
    list->setObjectName(objectName);
    // Zero spacing between cards; cardMargins leaves 88 px at the bottom.
    return columnLayout(list, 0, cardMargins);
}

} // namespace board
