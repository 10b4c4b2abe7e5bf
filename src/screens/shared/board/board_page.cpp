#include "screens/shared/board/board_page.h"

#include "router/router.h"
#include "services/platform/app_paths.h"
#include "widgets/page_scaffold.h"
#include "widgets/screen_context.h"

namespace board {

void backOrParentHome(PageScaffold& scaffold, const ScreenContext& context) {
    if (!scaffold.bar()) return;
    scaffold.bar()->setBackAction([context] {
        Router* router = context.router();
        if (!router) return;
        if (router->canPop())
            router->pop();
        else
            router->go(AppPaths::roleHome(QStringLiteral("parent")).value_or(QStringLiteral("/parent")));
    });
}

} // namespace board
