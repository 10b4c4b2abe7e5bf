#pragma once

// The administrator's document archive ("Archivio Documenti", "/admin/documents"): the school's documents
// of the current school year and every one still expecting copies back, newest first, with their audience
// and returned copies; earlier school years one at a time on request; an upload composer (to educators
// too), a delete that acts at once, and the sheet of a document's returned copies.

#include "models/school_class.h"
#include "models/school_document.h"
#include "widgets/older_items.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QWidget>

class AsyncBody;
class QAbstractButton;
class FloatingActionButton;

class AdminDocumentsScreen : public QWidget {
    Q_OBJECT

public:
    explicit AdminDocumentsScreen(const ScreenContext& context, QWidget* parent = nullptr);

    AsyncBody* body() const { return m_body; }
    FloatingActionButton* uploadButton() const { return m_upload; }

    // "Carica Documento".
    QCoro::Task<> openComposer();

private:
    QWidget* buildArchive(const QList<SchoolDocument>& documents, const QList<SchoolClass>& classes);
    QCoro::Task<> remove(QString documentId, QAbstractButton* button);

    ScreenContext m_context;
    AsyncBody* m_body = nullptr;
    FloatingActionButton* m_upload = nullptr;
    OlderItems<SchoolDocument>* m_older = nullptr;
};
