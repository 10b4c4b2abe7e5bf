/*
 * Builds the fee settings sheet: a search box, a bar with two tabs and a stack of two scrolling
 * pages, one for the templates tab and one for the automations tab. Switching tabs shows the
 * matching page, and each keystroke in the search is trimmed and handed to both tabs at once, so
 * the tab left hidden is already filtered when it is opened.
 */
#include "screens/admin/fees/fee_settings_sheet.h"

#include "screens/admin/fees/fee_automations_tab.h"
#include "screens/admin/fees/fee_templates_tab.h"
#include "theme/material_icons.h"
#include "theme/surface_style.h"
#include "widgets/count_tab_bar.h"
#include "widgets/scrolling_column.h"
#include "widgets/sheet_scaffold.h"
#include "widgets/text_field.h"

#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

FeeSettingsSheet::FeeSettingsSheet(const ScreenContext& context, QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"FeeSettingsSheet"_s);
    SheetScaffold scaffold(
        this, u"Impostazioni Rette"_s, QString(),
        {.titleStyle = TextStyle::title, .margins = QMargins(20, 20, 20, 0), .spacing = 10});
    QVBoxLayout* column = scaffold.column();

    m_search = TextField::searchBox(u"feeSettingsSearchLineEdit"_s,
                                    u"Cerca per titolo, alunno o famiglia..."_s, this);
    column->addWidget(m_search);

    auto* tabs = new CountTabBar(this);
    tabs->setObjectName(u"feeSettingsTabBar"_s);
    tabs->addCountTab(u"Modelli Preimpostati"_s);
    tabs->addCountTab(u"Automazioni"_s);
    tabs->setExpanding(true);
    m_tabs = tabs;
    column->addWidget(m_tabs);
    column->addWidget(Style::dividerLine(this));

    m_templates = new FeeTemplatesTab(context);
    m_automations = new FeeAutomationsTab(context);
    m_pages = new QStackedWidget(this);
    // The page order must follow the order of the tabs, because currentChanged hands its index
    // straight to setCurrentIndex: tab 0 shows the templates page and tab 1 the automations page.
    m_pages->addWidget(scrollingColumn(m_templates, 0));
    m_pages->addWidget(scrollingColumn(m_automations, 0));
    column->addWidget(m_pages, 1);
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);

    // One search for both tabs, without the blanks around it.
    connect(m_search, &TextField::textChanged, this, [this](const QString& text) {
        m_templates->setSearchText(text.trimmed());
        m_automations->setSearchText(text.trimmed());
    });
}
