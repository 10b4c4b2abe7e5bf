#pragma once

// The sheet in which the administrator keeps the fee templates and links children to them: one search
// over both tabs ("Modelli Preimpostati" by template name; "Automazioni" by child or family), the
// templates with their dialog, and the automations with the forced run. Nothing of it is kept once the
// sheet closes.

#include "widgets/app_ui.h"
#include "widgets/screen_context.h"

#include <QWidget>

class FeeAutomationsTab;
class FeeTemplatesTab;
class QStackedWidget;
class QTabBar;
class TextField;

class FeeSettingsSheet : public QWidget {
    Q_OBJECT

public:
    // Closed only by its close buttons: its result is never given.
    using Result = bool;
    static BottomSheetOptions sheetOptions() { return {.isScrollControlled = true, .heightFactor = 0.9}; }

    explicit FeeSettingsSheet(const ScreenContext& context, QWidget* parent = nullptr);

    TextField* searchField() const { return m_search; }
    QTabBar* tabBar() const { return m_tabs; }
    FeeTemplatesTab* templatesTab() const { return m_templates; }
    FeeAutomationsTab* automationsTab() const { return m_automations; }

private:
    TextField* m_search = nullptr;
    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_pages = nullptr;
    FeeTemplatesTab* m_templates = nullptr;
    FeeAutomationsTab* m_automations = nullptr;
};
