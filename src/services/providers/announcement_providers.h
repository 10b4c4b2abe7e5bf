#pragma once

// The notice board, the document archive and the returned copies of the signed-in user's school. Each
// is empty without a profile; which rows a user sees by audience is left to the backend's access rules
// and the screens.

#include "models/announcement.h"
#include "models/school_document.h"
#include "state/provider.h"

#include <QList>
#include <QString>

namespace services::detail {
QCoro::Task<QList<Announcement>> computeAnnouncements(state::Ref& ref);
QCoro::Task<QList<SchoolDocument>> computeSchoolDocuments(state::Ref& ref);
QCoro::Task<QList<DocumentSubmission>> computeDocumentSubmissions(state::Ref& ref, const QString& documentId);
QCoro::Task<int> computeDocumentSubmissionCount(state::Ref& ref, const QString& documentId);
} // namespace services::detail

// The announcements of the current school year (DateWindow::fromSchoolYear), newest first. No demo
// branch: in demo mode it reads the demo school's rows.
inline const state::FutureProvider<QList<Announcement>> supabaseAnnouncementsProvider{
    "supabaseAnnouncements", &services::detail::computeAnnouncements};

// The documents of the current school year and every older one still asking for copies back; newest
// upload first; the empty demo list in demo mode.
inline const state::FutureProvider<QList<SchoolDocument>> supabaseSchoolDocumentsProvider{
    "supabaseSchoolDocuments", &services::detail::computeSchoolDocuments};

// One document's returned copies, newest first; the empty demo list in demo mode.
inline const state::FutureProviderFamily<QList<DocumentSubmission>, QString>
    supabaseDocumentSubmissionsProvider{"supabaseDocumentSubmissions",
                                        &services::detail::computeDocumentSubmissions};

// How many returned copies of one document the user may see, counted by the server: what a card shows
// without reading the copies. Refreshed alongside supabaseDocumentSubmissionsProvider.
inline const state::FutureProviderFamily<int, QString> supabaseDocumentSubmissionCountProvider{
    "supabaseDocumentSubmissionCount", &services::detail::computeDocumentSubmissionCount};
