#pragma once

// "Piani Menu Mensa", opened from the canteen page (it has no route of its own): the school's menu plans,
// latest start first, each with its period, whether it is in force ("ATTIVO", "SCADUTO", "FUTURO"),
// "Modifica" and "Elimina"; "Nuovo Piano" opens the editor for a new one.

#include "models/menu_plan.h"
#include "widgets/screen_context.h"
#include "widgets/searchable_list.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

class AsyncBody;
class FloatingActionButton;

class AdminCanteenMenusScreen : public QWidget {
    Q_OBJECT

public:
    explicit AdminCanteenMenusScreen(const ScreenContext& context, QWidget* parent = nullptr);

    AsyncBody* body() const { return m_body; }
    FloatingActionButton* newPlanButton() const { return m_new; }

    // The editor for a new plan (none) or for `plan`.
    QCoro::Task<> openEditor(std::optional<MenuPlan> plan);
    // Asks first; then removes the plan.
    QCoro::Task<> deletePlan(MenuPlan plan);

private:
    QWidget* buildList(const QList<MenuPlan>& plans, QWidget* shown);
    QWidget* planCard(const MenuPlan& plan, QWidget* parent);

    ScreenContext m_context;
    AsyncBody* m_body = nullptr;
    QPointer<SearchableList<MenuPlan>> m_list; // kept across reloads
    FloatingActionButton* m_new = nullptr;
};
