#pragma once

// The administrator's staff ("/admin/educators", "Gestione Educatori"): the school's educators in the
// order the provider gives, each with the classes linked to them, and per educator editing, a new
// temporary password and deletion; the "Nuovo Educatore" button opens the account sheet. Opened on a tour,
// the page shows its two steps and then closes with true (tour finished) or false (tour closed).

#include "models/educator_profile.h"
#include "widgets/screen_context.h"
#include "widgets/searchable_list.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class AsyncBody;
class FloatingActionButton;
class ListTile;
class TourHost;

class AdminEducatorsScreen : public QWidget {
    Q_OBJECT

public:
    explicit AdminEducatorsScreen(const ScreenContext& context, bool autoStartTutorial = false,
                                  QWidget* parent = nullptr);

    bool autoStartTutorial() const { return m_autoStartTutorial; }
    AsyncBody* body() const { return m_body; }
    FloatingActionButton* addButton() const { return m_add; }
    // The row of the educator with that id, if listed.
    ListTile* rowOf(const QString& educatorId) const;

    QCoro::Task<> openAccountSheet(std::optional<EducatorProfile> educator);
    QCoro::Task<> resetPassword(QString educatorId, QString name);
    QCoro::Task<> deleteEducator(QString educatorId);

private:
    QWidget* buildList(const QList<EducatorProfile>& educators, QWidget* shown);
    ListTile* educatorRow(const EducatorProfile& educator, QWidget* parent);

    ScreenContext m_context;
    const bool m_autoStartTutorial;
    AsyncBody* m_body = nullptr;
    FloatingActionButton* m_add = nullptr;
    TourHost* m_tour = nullptr;
    QPointer<SearchableList<EducatorProfile>> m_list; // kept across reloads
};
