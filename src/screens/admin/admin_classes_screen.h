#pragma once

// The administrator's classes ("/admin/classes"): one card per class of the school in the order the list
// comes, each opening the class's page, and "Nuova Classe", which opens the class sheet. Opened with the
// tour request, it runs its two-step tour and then closes itself: with true when the tour was followed
// to its end, with false when it was closed.

#include "models/school_class.h"
#include "widgets/screen_context.h"
#include "widgets/searchable_list_fwd.h"

#include <QPointer>
#include <QWidget>

class AsyncBody;
class FloatingActionButton;
class TourHost;

class AdminClassesScreen : public QWidget {
    Q_OBJECT

public:
    explicit AdminClassesScreen(const ScreenContext& context, bool autoStartTutorial = false,
                                QWidget* parent = nullptr);

    bool autoStartTutorial() const { return m_autoStartTutorial; }
    AsyncBody* body() const { return m_body; }
    FloatingActionButton* addButton() const { return m_add; }

    // "Nuova Classe": the class sheet.
    void openNewClassSheet();

private:
    QWidget* buildList(const QList<SchoolClass>& classes, QWidget* shown);
    QWidget* emptyList();
    void startTour();

    ScreenContext m_context;
    const bool m_autoStartTutorial;
    AsyncBody* m_body = nullptr;
    FloatingActionButton* m_add = nullptr;
    TourHost* m_tour = nullptr;
    QPointer<SearchableList<SchoolClass>> m_list; // kept across reloads
};
