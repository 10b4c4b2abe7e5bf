#pragma once

// The sheet in which an educator writes a new locker note for one child ("Nuova Nota Armadietto"). A blank
// text writes nothing; a written note closes the sheet and reloads the locker; a refused one is reported and
// the sheet stays open with the text, so nothing typed is lost. A write finishes, reloads the locker and is
// reported on `page` (while shown) even when the sheet was closed while it ran.
//
// The note's id and moment are made at the first press and kept while the sheet is open: a note given up
// on (no answer in time) may have been stored, and pressing again stores it once, with the text written
// now.

#include "models/locker_note.h"
#include "widgets/app_ui.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>

class ProgressButton;
class QPlainTextEdit;

class LockerNoteSheet : public QWidget {
    Q_OBJECT

public:
    // True once the note is stored.
    using Result = bool;
    static BottomSheetOptions sheetOptions() { return {.isScrollControlled = true}; }

    LockerNoteSheet(const ScreenContext& context, QWidget* page, const QString& childId,
                    QWidget* parent = nullptr);

    QPlainTextEdit* textEdit() const { return m_text; }
    ProgressButton* addButton() const { return m_add; }

    // "AGGIUNGI NOTA".
    QCoro::Task<> add();

private:
    ScreenContext m_context;
    QPointer<QWidget> m_page;
    QString m_childId;
    QPlainTextEdit* m_text = nullptr;
    ProgressButton* m_add = nullptr;
    QDateTime m_moment; // the first press's
};
