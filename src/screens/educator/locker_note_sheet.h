#pragma once

// The sheet in which an educator writes a new locker note for one child ("Nuova Nota Armadietto"). A blank
// text writes nothing; a written note closes the sheet and reloads the locker; a refused one is reported and
// the sheet stays open with the text, so nothing typed is lost.

#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

class ProgressButton;
class QPlainTextEdit;

class LockerNoteSheet : public QWidget {
    Q_OBJECT

public:
    LockerNoteSheet(const ScreenContext& context, const QString& childId, QWidget* parent = nullptr);

    // Opens the sheet over the window of `page`; completes when it closes.
    static QCoro::Task<> open(QWidget* page, const ScreenContext& context, const QString& childId);

    QPlainTextEdit* textEdit() const { return m_text; }
    ProgressButton* addButton() const { return m_add; }

    // "AGGIUNGI NOTA".
    QCoro::Task<> add();

private:
    ScreenContext m_context;
    QString m_childId;
    QPlainTextEdit* m_text = nullptr;
    ProgressButton* m_add = nullptr;
};
