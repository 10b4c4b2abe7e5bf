#pragma once

// The sheet in which staff publish an announcement ("Nuovo Avviso"): title, text, audience (and class),
// importance and an optional attachment. Publishing uploads the attachment to "documents", writes the
// row, reloads the board and closes the sheet; any failure is reported and the sheet stays open with its
// input. "Pubblica Avviso" is disabled while a publication runs. Pressed again after a publication given
// up on (no answer in time, but perhaps stored), it sends the same announcement and file again: one row
// and one stored file, with what the sheet holds now.

#include "models/school_class.h"
#include "screens/shared/board/board_upload.h"
#include "widgets/app_ui.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

class AudienceChoice;
class PickedFileButton;
class ProgressButton;
class QPlainTextEdit;
class TextField;
class ToggleSwitch;

class AnnouncementComposer : public QWidget {
    Q_OBJECT

public:
    // True once the announcement is stored.
    using Result = bool;
    static BottomSheetOptions sheetOptions() { return {.isScrollControlled = true, .topRadius = 30}; }

    struct Options {
        bool offerEducators = false; // "Solo Educatori" among the audiences
        QList<SchoolClass> classes;  // offered for a class audience
    };

    // Failures are reported on `page` once the sheet is gone.
    AnnouncementComposer(const ScreenContext& context, QWidget* page, Options options,
                         QWidget* parent = nullptr);

    TextField* titleField() const { return m_title; }
    QPlainTextEdit* textEdit() const { return m_text; }
    AudienceChoice* audience() const { return m_audience; }
    ToggleSwitch* importantSwitch() const { return m_important; }
    PickedFileButton* fileButton() const { return m_file; }
    ProgressButton* publishButton() const { return m_publish; }

    QCoro::Task<> publish();

private:
    ScreenContext m_context;
    QPointer<QWidget> m_page;
    TextField* m_title = nullptr;
    QPlainTextEdit* m_text = nullptr;
    AudienceChoice* m_audience = nullptr;
    ToggleSwitch* m_important = nullptr;
    PickedFileButton* m_file = nullptr;
    ProgressButton* m_publish = nullptr;
    QDateTime m_firstPress; // of the announcement's id and date, kept while the sheet is open
    std::shared_ptr<board::FilePlace> m_filePlace = std::make_shared<board::FilePlace>();
};
