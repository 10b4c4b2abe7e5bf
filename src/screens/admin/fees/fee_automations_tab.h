#pragma once

// The fee settings' second tab: how many children have an automation, a filter by automation state or
// template, the button that forces the run, and the children by family, each with its automations (a
// template choice and a remove button per automation) and an "Aggiungi" that links it to the first
// template. Without any template it only says to create one first.

#include "models/app_user.h"
#include "models/child_profile.h"
#include "models/fee_template.h"
#include "widgets/screen_context.h"
#include "widgets/searchable_list.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

class IconComboBox;
class QLabel;
class QPushButton;

class FeeAutomationsTab : public QWidget {
    Q_OBJECT

public:
    // One child's row as the list shows it; any change of these remakes the row.
    struct ChildAutomations {
        ChildProfile child;
        QList<FeeAutomation> automations; // the child's, in list order
        QList<FeeTemplate> templates;     // the school's, for the choices
        QString parentLastName;
        bool operator==(const ChildAutomations&) const = default;
    };

    explicit FeeAutomationsTab(const ScreenContext& context, QWidget* parent = nullptr);

    // The sheet's search, trimmed.
    void setSearchText(const QString& text);

    QLabel* noTemplatesLabel() const { return m_noTemplates; }
    QWidget* content() const { return m_content; }
    IconComboBox* filterBox() const { return m_filter; }
    QPushButton* forceButton() const { return m_force; }
    SearchableList<ChildAutomations>* list() const { return m_list; }
    // "Totale Alunni", "Con Automazione", "Senza Automazione" as shown.
    QStringList counts() const;

    QCoro::Task<> add(QString childId);
    QCoro::Task<> choose(FeeAutomation automation, QString templateId);
    QCoro::Task<> remove(FeeAutomation automation, QString childName);
    QCoro::Task<> force();

private:
    void setChildren(const QList<ChildProfile>& children);
    void setAutomations(const QList<FeeAutomation>& automations);
    void setTemplates(const QList<FeeTemplate>& templates);
    void setParents(const QList<AppUser>& parents);
    void setFilter(const QString& filter);
    void showAll();
    void fillFilter();
    QWidget* makeRow(const ChildAutomations& row);
    QCoro::Task<> write(std::function<QCoro::Task<>()> work);

    ScreenContext m_context;
    QList<ChildProfile> m_children;
    QList<FeeAutomation> m_automations;
    QList<FeeTemplate> m_templates;
    QList<AppUser> m_parents;
    QString m_filterValue;
    QHash<QString, QString> m_familyNames; // section → family name

    QLabel* m_noTemplates = nullptr;
    QWidget* m_content = nullptr;
    QList<QLabel*> m_countLabels;
    IconComboBox* m_filter = nullptr;
    QPushButton* m_force = nullptr;
    SearchableList<ChildAutomations>* m_list = nullptr;
};
