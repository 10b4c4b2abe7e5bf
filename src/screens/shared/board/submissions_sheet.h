#pragma once

// The copies families returned for one document ("Consegne: <title>"), newest first, each with its
// parent, child and time and a button that opens the copy. It follows the document's copies while open.

#include "models/school_document.h"
#include "widgets/app_ui.h"
#include "widgets/screen_context.h"

#include <QWidget>

class AsyncBody;

class SubmissionsSheet : public QWidget {
    Q_OBJECT

public:
    // Never closes with a value.
    using Result = bool;
    static BottomSheetOptions sheetOptions() {
        return {.isScrollControlled = true, .topRadius = 30, .heightFactor = 0.8};
    }

    SubmissionsSheet(const ScreenContext& context, const SchoolDocument& document, QWidget* parent = nullptr);

    AsyncBody* body() const { return m_body; }

private:
    QWidget* buildList(const QList<DocumentSubmission>& submissions);

    AsyncBody* m_body = nullptr;
};
