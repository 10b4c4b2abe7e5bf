#pragma once

// "Registra Attività": what the child did, in a few words, with photos and videos. The save uploads the
// listed files one after the other under the entry's id, then writes the activity with the files that
// arrived; a blank description does nothing. Stored: the child's diary reloads, the sheet closes and the
// page says so (and how many files did not arrive). Refused: the error is shown and the sheet stays open
// with its text and files.
//
// The entry's id and moment are made at the first press and kept while the sheet is open, and so is the
// object each file was sent to: a save given up on (no answer in time) may have been stored, and pressing
// again stores one entry and one object per file, with the latest words and files. A file that arrived
// is not sent again; one removed from the list after it was sent is removed from storage.

#include "models/daily_event.h"
#include "screens/educator/activity_uploads.h"
#include "widgets/app_ui.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class ActivityMediaPicker;
class ProgressButton;
class QPlainTextEdit;

class ActivityComposerSheet : public QWidget {
    Q_OBJECT

public:
    // True once the activity is stored.
    using Result = bool;
    static BottomSheetOptions sheetOptions() { return {.isScrollControlled = true}; }

    ActivityComposerSheet(const ScreenContext& context, QWidget* page, const QString& childId,
                          QWidget* parent = nullptr);

    QPlainTextEdit* textEdit() const { return m_text; }
    ActivityMediaPicker* media() const { return m_media; }
    ProgressButton* saveButton() const { return m_save; }

    // "SALVA ATTIVITÀ".
    QCoro::Task<> save();

private:
    ScreenContext m_context;
    QPointer<QWidget> m_page;
    QString m_childId;
    QPlainTextEdit* m_text = nullptr;
    ActivityMediaPicker* m_media = nullptr;
    ProgressButton* m_save = nullptr;
    QDateTime m_moment; // the first press's
    std::shared_ptr<SentFiles> m_sent = std::make_shared<SentFiles>();
};
