#pragma once

// What the educators' board and archive, which parents open too, share as pages.

class PageScaffold;
class ScreenContext;

namespace board {

// The back arrow closes the page when there is one beneath it, and otherwise goes to the parent's home.
void backOrParentHome(PageScaffold& scaffold, const ScreenContext& context);

} // namespace board
