#pragma once

// The school's notice board ("Bacheca Avvisi", "/educator/communications"), which educators and parents
// open alike: each sees the announcements meant for them (services/rules/board_visibility.h), newest first.
// Staff also publish and delete announcements. Opened for the guided tour, it shows its one step once the
// board has loaded and closes when the tour is done.

#include "models/announcement.h"
#include "services/rules/board_visibility.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QWidget>

class AsyncBody;
class FloatingActionButton;
class TourHost;

class CommunicationsScreen : public QWidget {
    Q_OBJECT

public:
    explicit CommunicationsScreen(const ScreenContext& context, bool autoStartTutorial = false,
                                  QWidget* parent = nullptr);
    ~CommunicationsScreen() override;

    bool autoStartTutorial() const { return m_autoStartTutorial; }
    AsyncBody* body() const { return m_body; }
    FloatingActionButton* createButton() const { return m_create; }

    // "Crea Avviso".
    QCoro::Task<> openComposer();

private:
    QWidget* buildBoard(const QList<Announcement>& announcements, const std::optional<AppUser>& profile,
                        const QList<EducatorProfile>& educators, const QList<AppUser>& parents,
                        const QList<ChildProfile>& children);
    void startTour();
    QCoro::Task<> confirmDelete(Announcement announcement);

    ScreenContext m_context;
    const bool m_autoStartTutorial;
    AsyncBody* m_body = nullptr;
    FloatingActionButton* m_create = nullptr;
    TourHost* m_tour = nullptr;
};
