#pragma once

// The fee settings' second tab: how many children have an automation, a filter by automation state or
// template, the button that forces the run, and the children by family, each with its automations (a
// template choice and a remove button per automation) and an "Aggiungi" that links it to the first
// template. Without any template it only says to create one first. While the templates, the children,
// their automations or their parents load, and when they cannot be read (an error card with its retry),
// neither the tab nor that line is shown.

#include "models/app_user.h"
#include "models/child_profile.h"
#include "models/fee_template.h"
#include "widgets/screen_context.h"
#include "widgets/searchable_list.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class AsyncBody;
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

    AsyncBody* body() const { return m_body; }
    // The tab once everything is read and some template exists; none before, nor after a failed read (and
    // then none of the widgets in it either).
    QWidget* content() const { return m_content; }
    IconComboBox* filterBox() const { return m_filter; }
    QPushButton* forceButton() const { return m_force; }
    SearchableList<ChildAutomations>* list() const { return m_list; }
    // "Totale Alunni", "Con Automazione", "Senza Automazione" as shown; none without the tab.
    QStringList counts() const;

    QCoro::Task<> add(QString childId);
    QCoro::Task<> choose(FeeAutomation automation, QString templateId);
    QCoro::Task<> remove(FeeAutomation automation, QString childName);
    QCoro::Task<> force();

private:
    QWidget* makeContent();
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
    QString m_search;
    QHash<QString, QString> m_familyNames; // section → family name

    AsyncBody* m_body = nullptr;
    // The tab's widgets, kept across reloads and gone with the tab.
    QPointer<QWidget> m_content;
    QList<QLabel*> m_countLabels;
    QPointer<IconComboBox> m_filter;
    QPointer<QPushButton> m_force;
    QPointer<SearchableList<ChildAutomations>> m_list;
};
