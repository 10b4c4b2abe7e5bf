#pragma once

// The administrator's notice board ("Gestione Avvisi", "/admin/communications"): every announcement of
// the school, newest first, with its audience; a composer that publishes (to educators too) and a delete
// that acts at once.

#include "models/announcement.h"
#include "models/school_class.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QWidget>

class AsyncBody;
class FloatingActionButton;

class AdminCommunicationsScreen : public QWidget {
    Q_OBJECT

public:
    explicit AdminCommunicationsScreen(const ScreenContext& context, QWidget* parent = nullptr);

    AsyncBody* body() const { return m_body; }
    FloatingActionButton* publishButton() const { return m_publish; }

    // "Pubblica Avviso".
    QCoro::Task<> openComposer();

private:
    QWidget* buildBoard(const QList<Announcement>& announcements, const QList<SchoolClass>& classes);

    ScreenContext m_context;
    AsyncBody* m_body = nullptr;
    FloatingActionButton* m_publish = nullptr;
};
