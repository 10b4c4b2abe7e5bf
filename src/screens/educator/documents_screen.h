#pragma once

// The school's document archive ("Archivio Documenti", "/educator/documents"), which educators and parents
// open alike: each sees the documents meant for them, newest first, and opens their files: those of the
// current school year and every one still expecting copies back, earlier years on request. Staff upload
// and delete documents and list the copies families returned; parents return a filled-in copy of a
// document that asks for one, and may return it again.

#include "models/school_document.h"
#include "services/rules/board_visibility.h"
#include "widgets/older_items.h"
#include "widgets/screen_context.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

class AsyncBody;
class FloatingActionButton;

class DocumentsScreen : public QWidget {
    Q_OBJECT

public:
    explicit DocumentsScreen(const ScreenContext& context, QWidget* parent = nullptr);

    AsyncBody* body() const { return m_body; }
    FloatingActionButton* uploadButton() const { return m_upload; }

    // "Carica": the composer, offering the viewer's own classes.
    QCoro::Task<> openComposer();
    // "Invia Compilato" / "Riconsegna".
    QCoro::Task<> returnCopy(SchoolDocument document);

private:
    QWidget* buildArchive(const QList<SchoolDocument>& documents, const std::optional<AppUser>& profile,
                          const QList<EducatorProfile>& educators, const QList<AppUser>& parents,
                          const QList<ChildProfile>& children);
    QCoro::Task<> confirmDelete(SchoolDocument document);

    ScreenContext m_context;
    AsyncBody* m_body = nullptr;
    FloatingActionButton* m_upload = nullptr;
    OlderItems<SchoolDocument>* m_older = nullptr;
    board::Viewer m_viewer;
    QList<SchoolClass> m_ownClasses;
    QList<ChildProfile> m_children;
};
