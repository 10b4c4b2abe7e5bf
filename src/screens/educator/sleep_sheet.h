#pragma once

// The sleep sheet of the child page: "Inizio" and "Fine", each asking the time (now by default). A start
// is written as it is; an end replaces today's start with the whole nap. The sheet stays open while the
// entry is written and closes once it is stored; a refused write leaves it open.

#include "widgets/app_ui.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class ProgressButton;

class SleepSheet : public QWidget {
    Q_OBJECT

public:
    // True once an entry is stored (the sheet closes then); `page` reports the writes.
    using Result = bool;

    SleepSheet(const ScreenContext& context, QWidget* page, const QString& childId,
               QWidget* parent = nullptr);

    ProgressButton* startButton() const { return m_start; }
    ProgressButton* endButton() const { return m_end; }

private:
    QCoro::Task<> record(bool start);

    ScreenContext m_context;
    QPointer<QWidget> m_page;
    QString m_childId;
    ProgressButton* m_start = nullptr;
    ProgressButton* m_end = nullptr;
};
