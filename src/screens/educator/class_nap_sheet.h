#pragma once

// The class-wide nap: "Inizio" or "Fine", each asking the time (now by default). A cancelled picker
// leaves the sheet open; a picked time closes it with the choice.

#include "widgets/app_ui.h"

#include <QCoroTask>
#include <QMetaType>
#include <QTime>
#include <QWidget>

class QPushButton;

struct ClassNapChoice {
    bool start = true;
    QTime time;
};
Q_DECLARE_METATYPE(ClassNapChoice)

class ClassNapSheet : public QWidget {
    Q_OBJECT

public:
    using Result = ClassNapChoice;

    explicit ClassNapSheet(QWidget* parent = nullptr);

    QPushButton* startButton() const { return m_start; }
    QPushButton* endButton() const { return m_end; }

private:
    QCoro::Task<> pick(bool start);

    QPushButton* m_start = nullptr;
    QPushButton* m_end = nullptr;
};
