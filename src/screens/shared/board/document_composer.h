#pragma once

// The sheet in which staff upload a document ("Carica Documento"): title, file type, audience (and
// class), whether families must return a filled-in copy, and the file. Uploading stores the file in
// "school_documents", writes the row, reloads the archive and closes the sheet; any failure is reported
// and the sheet stays open with its input. The button is disabled while an upload runs. Pressed again
// after an upload given up on (no answer in time, but perhaps stored), it sends the same document and
// file again: one row and one stored file, with what the sheet holds now.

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
class QComboBox;
class TextField;
class ToggleSwitch;

class DocumentComposer : public QWidget {
    Q_OBJECT

public:
    // True once the document is stored.
    using Result = bool;
    static BottomSheetOptions sheetOptions() { return {.isScrollControlled = true, .topRadius = 30}; }

    struct Options {
        // The administrator's composer: "Solo Educatori" among the audiences, the button in capitals, and
        // a missing title or file said rather than ignored.
        bool administration = false;
        QList<SchoolClass> classes; // offered for a class audience
    };

    // Failures are reported on `page` once the sheet is gone.
    DocumentComposer(const ScreenContext& context, QWidget* page, Options options, QWidget* parent = nullptr);

    TextField* titleField() const { return m_title; }
    QComboBox* fileTypeCombo() const { return m_fileType; }
    AudienceChoice* audience() const { return m_audience; }
    ToggleSwitch* returnsSwitch() const { return m_returns; }
    PickedFileButton* fileButton() const { return m_file; }
    ProgressButton* uploadButton() const { return m_upload; }

    QCoro::Task<> upload();

private:
    ScreenContext m_context;
    QPointer<QWidget> m_page;
    bool m_administration = false;
    TextField* m_title = nullptr;
    QComboBox* m_fileType = nullptr;
    AudienceChoice* m_audience = nullptr;
    ToggleSwitch* m_returns = nullptr;
    PickedFileButton* m_file = nullptr;
    ProgressButton* m_upload = nullptr;
    QDateTime m_firstPress; // of the document's id and date, kept while the sheet is open
    std::shared_ptr<board::FilePlace> m_filePlace = std::make_shared<board::FilePlace>();
};
