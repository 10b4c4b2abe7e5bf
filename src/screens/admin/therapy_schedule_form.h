#pragma once

// The administrator's "Programma Nuova Terapia" card: a child whose profile asks for therapy, a day from
// today to a year ahead, a time, optional notes, and "PROGRAMMA TERAPIA". After a session is scheduled
// the child and the notes are emptied; the day and the time stay for the next one.

#include "models/child_profile.h"
#include "services/data/insert_once_kept.h"
#include "widgets/premium_card.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QTime>

class AsyncBody;
class FormSave;
class ProgressButton;
class QComboBox;
class QPlainTextEdit;
class QPushButton;

class TherapyScheduleForm : public PremiumCard {
    Q_OBJECT

public:
    explicit TherapyScheduleForm(const ScreenContext& context, QWidget* parent = nullptr);

    // Null until the children with therapy are shown.
    QComboBox* childCombo() const;
    AsyncBody* childChoice() const { return m_choice; }
    QPushButton* dateButton() const { return m_dateButton; }
    QPushButton* timeButton() const { return m_timeButton; }
    QPlainTextEdit* notesEdit() const { return m_notes; }
    ProgressButton* scheduleButton() const { return m_schedule; }
    QDate chosenDate() const { return m_date; }
    QTime chosenTime() const { return m_time; }

    QCoro::Task<> pickDate();
    QCoro::Task<> pickTime();
    QCoro::Task<> scheduleTherapy();

private:
    QWidget* buildChoice(const QList<ChildProfile>& children, QWidget* shown);
    void showDateAndTime();

    ScreenContext m_context;
    QList<ChildProfile> m_children; // those with therapy, as the choice lists them
    QString m_childId;              // the chosen child; empty: none
    QDate m_date;
    QTime m_time;
    AsyncBody* m_choice = nullptr;
    QPushButton* m_dateButton = nullptr;
    QPushButton* m_timeButton = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    ProgressButton* m_schedule = nullptr;
    FormSave* m_save = nullptr;
    // The session's id, from its first press until it is stored: pressed again after a send that got no
    // answer (and may have arrived), it is the same session.
    FormRowId m_sessionId;
};
