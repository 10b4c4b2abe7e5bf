#pragma once

// The locker part of a child's page: the "Armadietto" header with the button that opens the new-note sheet,
// then the child's notes, the latest first. It follows the child's own locker notes by itself (read for that
// child alone); a list that has never loaded reads as empty, and a failed reload leaves the notes shown as
// they were.

#include "models/locker_note.h"
#include "widgets/screen_context.h"
#include "widgets/searchable_list_fwd.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class AsyncBody;
class QToolButton;

class ChildLockerSection : public QWidget {
    Q_OBJECT

public:
    ChildLockerSection(const ScreenContext& context, const QString& childId, QWidget* parent = nullptr);

    // The header row: the page's guided tour points at it.
    QWidget* headerRow() const { return m_header; }
    QToolButton* addButton() const { return m_add; }
    AsyncBody* body() const { return m_body; }

private:
    QWidget* buildNotes(const QList<LockerNote>& childNotes, QWidget* shown);
    QWidget* noteCard(const LockerNote& note);
    QCoro::Task<> confirm(QString noteId);
    QCoro::Task<> remove(QString noteId);

    ScreenContext m_context;
    QString m_childId;
    QWidget* m_header = nullptr;
    QToolButton* m_add = nullptr;
    AsyncBody* m_body = nullptr;
    QPointer<SearchableList<LockerNote>> m_list; // kept across reloads
};
