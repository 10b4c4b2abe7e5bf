#pragma once

// The one data-access object: every table read and write the screens need goes through one of its
// operations. Every update and delete asks its rows back (guarded_write.h): one that matched no row
// throws StaleWriteError, unless the operation says that no row is a normal outcome. It holds only the
// process-wide backend client; every operation is a coroutine, and the backend's errors (supabase::Error) and
// unreadable rows (models::ReadError) reach the caller unless an operation says otherwise.
//
// The implementation is split by area (supabase_data_service_<area>.cpp); an area adds its operations
// under its own labelled section below.
//
// Bounded reads. Every list a school accumulates grows year after year, so no operation reads one for
// the whole school without a window of days (date_window.h). Each list keeps, whatever its age, what
// someone still has to act on; a page that shows older items reads them for itself, a month or a school
// year at a time. The windows of the providers:
// - the school's diary, lunch bookings and staff clock records: DateWindow::schoolLists, today and the
//   year ahead (today's register, scheduled absences, upcoming bookings); a view of one day or one month
//   reads DateWindow::day / DateWindow::month of the day shown;
// - one child's diary: DateWindow::childList, from the start of the previous month to a year ahead; an
//   older month or day of that child is read for itself (DateWindow::month / day);
// - one educator's clock records: DateWindow::fromLastMonthStart (this month and the last); an older
//   month is read for itself (DateWindow::month of the newest record before the months shown);
// - fees: every fee the school has not confirmed (unpaid, or paid and awaiting its check) of any age,
//   and those due from the start of the school year on (DateWindow::fromSchoolYear);
// - locker notes, the school's or one child's: every note not resolved yet, and the resolved ones added
//   from a month ago on (DateWindow::fromLastMonth);
// - announcements: from the start of the school year on; documents the same, and every older document
//   still asking for copies back; a document's returned copies: that document's;
// - therapy sessions: those nobody has marked yet from the start of the previous school year on, and the
//   others from a month ago on;
//   meeting requests: every request still pending, and the others made or met from a month ago on;
// - feedback: from the start of the school year on; calendar exceptions: those with a day from the start
//   of the school year on;
// - a page that shows older items reads them for itself, a month or a school year at a time, on request
//   (OlderItems), never on a refresh;
// - dated canteen menus: from the first day of this month on (DateWindow::fromThisMonth); menu plans:
//   those valid on a day from the start of the school year on;
// - a chat room: its newest page (chatPageSize) of the last 30 days, live, and older pages of that window
//   as the list is scrolled up; the unread counters are counted by the backend, never read row by row;
// - fee templates and automations are the school's settings (a few rows per child), not history.

#include "models/announcement.h"
#include "models/app_user.h"
#include "models/appointment_request.h"
#include "models/attendance_record.h"
#include "models/chat_message.h"
#include "models/child_profile.h"
#include "models/daily_event.h"
#include "models/educator_profile.h"
#include "models/fee_template.h"
#include "models/locker_note.h"
#include "models/lunch_booking.h"
#include "models/lunch_menu.h"
#include "models/menu_plan.h"
#include "models/school_calendar_event.h"
#include "models/school_class.h"
#include "models/school_document.h"
#include "models/school_fee.h"
#include "models/school_feedback.h"
#include "models/school_setup.h"
#include "models/school_tenant.h"
#include "models/therapy_appointment.h"
#include "services/data/changed_columns_write.h"
#include "services/data/fee_numbering.h"
#include "services/rules/date_window.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>
#include <stdexcept>

namespace supabase {
class SupabaseClient;
}
class ChatMessageStream;
class QObject;

// The columns `updateUserProfile` writes. Every value is written as given (none clears the column),
// except `gender`, which is written only when given.
struct UserProfileUpdate {
    QString userId;
    QString firstName;
    QString lastName;
    std::optional<QString> phoneNumber;
    std::optional<QString> gender;
    std::optional<QString> documentId;
    std::optional<QString> fiscalCode;
    std::optional<QString> address;
    std::optional<QString> relation;

    // The profile's columns as stored, for an edit form's opening.
    static UserProfileUpdate of(const AppUser& profile);
};

// The billing columns of a profile, which the school's invoices are made out to. `address` is the
// profile's address column.
struct BillingDetails {
    QString billingName;
    QString fiscalCode;
    QString vatNumber;
    QString address;
    QString sdiCode;
    QString pec;

    static BillingDetails of(const AppUser& profile);
};

class SchoolFeeStream;

// One child with the school its row names (empty when the row names none).
struct SchoolChild {
    QString schoolId;
    ChildProfile child;
};

// The payment columns `updateSchoolFeePayment` writes: only those given.
// Written as designated initialisers: {.isPaidByParent = true}.
struct SchoolFeePayment {
    std::optional<bool> isPaidByParent = std::nullopt;
    std::optional<bool> isConfirmedByAdmin = std::nullopt;
    std::optional<QString> receiptPath = std::nullopt;
};

class SupabaseDataService {
public:
    // The client must outlive the service (it is the process-wide one).
    explicit SupabaseDataService(supabase::SupabaseClient& client)
        : m_client(&client) {}

    supabase::SupabaseClient& client() const { return *m_client; }

    // ---- School: classes and the school row (supabase_data_service_school.cpp) ----

    // The `school_classes` rows of the school.
    QCoro::Task<QList<SchoolClass>> getClasses(QString schoolId) const;
    // The school's one `school_tenants` row; no row (gone, or one the caller may not read), or several,
    // throws supabase::PostgrestError.
    QCoro::Task<SchoolTenant> getSchoolTenant(QString schoolId) const;

    // Sent again under the same id after a send given up on: stored once (insertOnce).
    QCoro::Task<> addClass(SchoolClass schoolClass, QString schoolId) const;
    // Writes name, colour and icon of the class with the record's id: those changed since `opened`.
    QCoro::Task<> updateClass(SchoolClass schoolClass, OpenedColumns opened = {}) const;
    // Takes every child out of the class first, then deletes the class; educators' links stay.
    QCoro::Task<> deleteClass(QString classId) const;
    // Writes the given columns of the school's row that differ from `opened` (changed_columns_write.h).
    QCoro::Task<> updateSchoolTenant(QString schoolId, QJsonObject values, OpenedColumns opened = {}) const;

    // ---- People: profiles, educators and children (supabase_data_service_people.cpp) ----

    // The `children` rows of the school.
    QCoro::Task<QList<ChildProfile>> getChildren(QString schoolId) const;
    // One child, and one profile, by id; no row (gone, or not the caller's to read) throws
    // supabase::PostgrestError.
    QCoro::Task<SchoolChild> getChild(QString childId) const;
    QCoro::Task<AppUser> getProfile(QString userId) const;
    // The school's EDUCATOR profiles, each with the school's classes its `educator_classes` rows name,
    // in link order; links to classes of other schools (or gone) are skipped.
    QCoro::Task<QList<EducatorProfile>> getEducators(QString schoolId) const;
    // The school's profiles not approved yet, of any role.
    QCoro::Task<QList<AppUser>> getPendingUsers(QString schoolId) const;
    // The school's PARENT and DELEGATE profiles, approved or not.
    QCoro::Task<QList<AppUser>> getParents(QString schoolId) const;

    QCoro::Task<> approveUser(QString userId) const;
    // Removes an account still waiting for approval server-side; when that call fails for any other
    // reason, deletes the waiting profile and then the user's children (by `parent_id`) here instead, and
    // only those errors reach the caller: a profile the backend keeps throws RefusedWriteError and no
    // child is touched. An account approved meanwhile is kept whole and throws StaleWriteError; one gone
    // already is no error.
    QCoro::Task<> rejectUser(QString userId) const;
    // Deletes the profile (parents, delegates and educators alike) with its sign-in; gone already is
    // silent, a profile the backend keeps throws RefusedWriteError.
    QCoro::Task<> deleteParent(QString userId) const;
    // Deletes the profile with its sign-in only when no child of the school names it (as parent or
    // guardian), checked and done at once on the server. True when it was deleted; false when a child
    // still names it or it is gone.
    QCoro::Task<bool> deleteAccountIfUnlinked(QString userId) const;
    // The edit forms below write, of their columns, those changed since `opened` (changed_columns_write.h:
    // each guarded by its opening value); without an opening every column is written.
    QCoro::Task<> updateUserProfile(UserProfileUpdate update, OpenedColumns opened = {}) const;
    static QJsonObject profileColumns(const UserProfileUpdate& update);
    // The profile's six billing columns as given (an empty text stays empty) and no other.
    QCoro::Task<> updateBillingDetails(QString userId, BillingDetails details,
                                       OpenedColumns opened = {}) const;
    static QJsonObject billingColumns(const BillingDetails& details);
    QCoro::Task<> clearRequiresPasswordChange(QString userId) const;

    // Replaces the educator's class links with one per class, in one server operation (never merged): for
    // an educator just made, who has none yet.
    QCoro::Task<> updateEducatorClasses(QString educatorId, QList<SchoolClass> classes) const;
    // Adds and removes only the links `change` names, in one server step on the links as they are now.
    // An educator gone meanwhile throws StaleWriteError.
    QCoro::Task<> changeEducatorClasses(QString educatorId, ClassLinkChange change) const;
    // Writes the names when given (those changed since `openedNames`, guarded by it), then changes the
    // class links when given: an edit sends what changed.
    QCoro::Task<> updateEducator(QString educatorId, std::optional<std::pair<QString, QString>> names,
                                 std::optional<ClassLinkChange> classes,
                                 OpenedColumns openedNames = {}) const;

    // Inserts the child without registration date (the database sets it), under the child's id when it
    // has one (made once by the form that sends it: sent again after no answer, the child is stored once).
    QCoro::Task<> addChild(ChildProfile child, QString schoolId) const;
    // Writes exactly the given columns: a form sends only the fields it shows, so a change made meanwhile
    // elsewhere to any other column (a guardian, a photo, the class) is kept.
    QCoro::Task<> updateChildColumns(QString childId, QJsonObject columns, OpenedColumns opened = {}) const;
    // Writes the child's own information that a family edits: names, birth date, allergies and notes,
    // gender, photo and fiscal code. Parent, guardians, class, address, second-parent columns and the
    // therapy flag are not sent, so an edit made from an older copy of the child undoes none of the
    // school's changes (and a parent, who may not move a child, is not refused).
    QCoro::Task<> updateChildInfo(QString childId, ChildInfo info, OpenedColumns opened = {}) const;
    static QJsonObject childInfoColumns(const ChildInfo& info);
    // None takes the child out of any class.
    QCoro::Task<> updateChildClass(QString childId, std::optional<QString> classId) const;
    // Adds (`link`) or takes one guardian on the child's current `guardian_ids`, atomically on the server,
    // so that another person's change of the list made meanwhile stays. A child gone, or one the caller
    // may not change, throws StaleWriteError.
    QCoro::Task<> changeChildGuardian(QString childId, QString guardianId, bool link) const;
    // Deleting a child already gone is no error.
    QCoro::Task<> deleteChild(QString childId) const;
    // The same, only while the child is still headed by `parentId` ("" = by nobody), as a family card
    // showed it: a child associated to another family meanwhile stays (StaleWriteError).
    QCoro::Task<> deleteChildOfFamily(QString childId, QString parentId) const;

    // ---- Diary: events and their photos and videos (supabase_data_service_diary.cpp) ----

    // The child's events on the days of the window, newest first.
    QCoro::Task<QList<DailyEvent>> getDailyEvents(QString schoolId, QString childId, DateWindow window) const;
    // The school's events on the days of the window (those about no child included), newest first.
    QCoro::Task<QList<DailyEvent>> getDailyEvents(QString schoolId, DateWindow window) const;
    // The school's events of the attendance kinds (presence, absence, early exit, late entry) on the days
    // of the window, newest first: the attendance register's movements, without the rest of the diary.
    QCoro::Task<QList<DailyEvent>> getSchoolMovements(QString schoolId, DateWindow window) const;
    // Sent again under the same id after a send given up on: stored as sent, it counts as written; stored by
    // that send with other words (its author may delete an entry, not change it), it is taken back and sent
    // anew (insertReplacing).
    QCoro::Task<> insertDailyEvent(QString schoolId, DailyEvent event) const;
    // Every entry in one request: the backend writes all of them or, when one is refused, none. An
    // empty list sends nothing. Sent again under the same ids after a send given up on, entries already
    // stored as sent count as written (insertOnce).
    QCoro::Task<> insertDailyEvents(QString schoolId, QList<DailyEvent> events) const;
    // Deletes the row; its files stay in storage.
    QCoro::Task<> deleteDailyEvent(QString eventId) const;
    // The entry that closes `startId` (a nap's end), stored and the start deleted in one server step,
    // only while the start is still there: closed meanwhile on another PC, it throws the backend's
    // "changed meanwhile" refusal (isChangedMeanwhile) and nothing is written.
    QCoro::Task<> closeDailyEvent(QString schoolId, QString startId, DailyEvent event) const;
    // The entry, stored only while the newest entry of its child and type on its day is still `afterId`
    // (none: there is none yet), as the page saw it; otherwise the same refusal.
    QCoro::Task<> insertDailyEventAfter(QString schoolId, std::optional<QString> afterId,
                                        DailyEvent event) const;
    // Appends the assets in order to the event's attachment list as the server holds it (one atomic
    // step, so two appends at once keep both); an event gone throws StaleWriteError.
    QCoro::Task<> appendMediaToDailyEvent(QString eventId, QList<MediaAsset> assets) const;
    // Re-encodes the photo as JPEG and uploads it to "daily_events_media" at
    // "activities/<school>/<event>_<ms>.jpg" (<ms> the upload's moment, always later than the event's
    // previous file, so files uploaded within one millisecond keep their own names). A file not stored
    // throws: UploadRefusal naming it when the file or its size is the cause, the backend's error else.
    QCoro::Task<QString> uploadDailyEventImage(QString filePath, QString eventId, QString schoolId) const;
    // Uploads the video unchanged, streamed, to "activities/<school>/<event>_<ms>.<ext>" (see
    // uploadExtension); throws as uploadDailyEventImage.
    QCoro::Task<QString> uploadDailyEventVideo(QString filePath, QString eventId, QString schoolId) const;
    // A new name for a file of the event, as the two uploads above make it (`type`: MediaAsset::photo
    // or MediaAsset::video).
    static QString dailyEventMediaPath(const QString& schoolId, const QString& eventId,
                                       const QString& filePath, const QString& type);
    // Uploads the file as its `type` is uploaded above, to `path` (made by dailyEventMediaPath), over
    // what is there: a send to the same path given up on may have stored it, and the file goes there again.
    QCoro::Task<QString> uploadDailyEventMedia(QString filePath, QString type, QString path) const;

    // ---- Staff attendance and locker notes (supabase_data_service_attendance.cpp) ----

    // The school's clock records on the days of the window, newest first.
    QCoro::Task<QList<AttendanceRecord>> getAllEducatorAttendances(QString schoolId, DateWindow window) const;
    // One educator's clock records on the days of the window, newest first.
    QCoro::Task<QList<AttendanceRecord>> getEducatorAttendance(QString schoolId, QString educatorId,
                                                               DateWindow window) const;
    // The local day of that educator's newest clock record before `day`; none when there is none.
    QCoro::Task<std::optional<QDate>> getEducatorAttendanceDayBefore(QString schoolId, QString educatorId,
                                                                     QDate day) const;
    // The school's locker notes, or with a child only that child's, newest first: those not resolved, of
    // any age, and the resolved ones added on the window's days.
    QCoro::Task<QList<LockerNote>> getLockerNotes(QString schoolId, DateWindow window,
                                                  std::optional<QString> childId = {}) const;
    // Sent again under the same id after a send given up on, as insertDailyEvent: an open note of its
    // educator stored with another text is taken back and sent anew.
    QCoro::Task<> insertLockerNote(QString schoolId, LockerNote note) const;
    // Every note in one request, all or none, as insertDailyEvents.
    QCoro::Task<> insertLockerNotes(QString schoolId, QList<LockerNote> notes) const;
    // Writes the given flags in one update; with neither given no request is made.
    QCoro::Task<> updateLockerNote(QString noteId, std::optional<bool> isBroughtByParent,
                                   std::optional<bool> isResolved) const;
    // Deletes the note only while it is open (neither brought nor resolved): one the family marked as
    // brought meanwhile is kept and throws StaleWriteError; one gone already is no error.
    QCoro::Task<> deleteLockerNote(QString noteId) const;

    // ---- Chat (supabase_data_service_chat.cpp) ----

    // Inserts the message; a provisional id is not sent, so the backend makes the stored one. A message
    // already stored under its id is left as it is: sent again after a send given up on, it is stored once.
    QCoro::Task<> sendChatMessage(ChatMessage message) const;
    // How many messages a chat room reads at a time.
    static constexpr int chatPageSize = 50;
    // The first moment a chat room lists when opened at `now`: 30 days before.
    static QDateTime chatWindowStart(const QDateTime& now) { return now.addSecs(-30LL * 24 * 60 * 60); }
    // The live list of one chat's newest page (chatPageSize) of messages of the 30 days before this call,
    // oldest first; the caller owns the stream (or gives it a parent) and ends the subscription by
    // deleting it. Older pages: getOlderChatMessages.
    ChatMessageStream* streamChatMessages(QString schoolId, ChatScope scope, std::optional<QString> targetId,
                                          QObject* parent = nullptr) const;
    // The page of the chat's messages of the window (created at or after `cutoff`) that follows the newest
    // `held` ones, oldest first: newest first on the backend, the same order the live page has, so a
    // room that holds its newest messages reads on from there.
    QCoro::Task<QList<ChatMessage>> getOlderChatMessages(QString schoolId, ChatScope scope,
                                                         std::optional<QString> targetId, QDateTime cutoff,
                                                         int held) const;
    // Per chat key, the messages of the school that others sent and whose read list lacks `userId`, of
    // the chats the user may read; zero counts are absent. Counted by the backend, so the school's history
    // never travels.
    QCoro::Task<QMap<QString, int>> getUnreadChatCounts(QString schoolId) const;

    // ---- Announcements and documents (supabase_data_service_announcements.cpp) ----

    // The announcements dated on the window's days, newest first, authors by name. When the author join or
    // a row fails, logs it and reads again without the join (authors then by id, else "Sconosciuto");
    // only that second failure reaches the caller.
    QCoro::Task<QList<Announcement>> getAnnouncements(QString schoolId, DateWindow window) const;
    QCoro::Task<> insertAnnouncement(QString schoolId, Announcement announcement) const;
    // Deletes the row; an attachment stays in storage.
    QCoro::Task<> deleteAnnouncement(QString id) const;
    // The documents uploaded on the window's days and every document asking for copies back whatever its
    // age, newest upload first, authors by name when their profile is joined.
    QCoro::Task<QList<SchoolDocument>> getSchoolDocuments(QString schoolId, DateWindow window) const;
    QCoro::Task<> insertSchoolDocument(QString schoolId, SchoolDocument document) const;
    // Removes the document's file when its address points into "school_documents" (a failed removal is
    // only logged), then deletes the row.
    QCoro::Task<> deleteSchoolDocument(QString id) const;
    // The document's returned copies, newest first.
    QCoro::Task<QList<DocumentSubmission>> getDocumentSubmissions(QString documentId) const;
    // A refusal for a document deleted or no longer readable by this user, or no longer asking for copies,
    // throws StaleWriteError (a change made meanwhile); any other refusal as it came.
    QCoro::Task<> insertDocumentSubmission(DocumentSubmission submission) const;
    // Whether the document is still there for this user and still asks for copies back.
    QCoro::Task<bool> documentAwaitsCopies(QString documentId) const;

    // ---- File storage (supabase_data_service_storage.cpp) ----

    // Uploads the file's bytes as they are (cache 3600 s, replacing an existing object, type guessed by
    // the storage service), read in pieces while they are sent, and returns the object's public address.
    // Throws UploadRefusal, naming the file, when it is gone, over the bucket's limit (checked before
    // anything is read) or refused by the server for want of space.
    // Without `replace`, an object already at `path` refuses the upload (ResourceAlreadyExists).
    QCoro::Task<QString> uploadDocument(QString bucket, QString path, QString filePath,
                                        bool replace = true) const;
    // Re-encodes the image as JPEG on a worker thread (UploadRefusal notAnImage when that gives nothing)
    // and uploads it like uploadDocument with type "image/jpeg"; returns the public address.
    QCoro::Task<QString> uploadCompressedImage(QString bucket, QString path, QString filePath) const;

    // The extension an object path gets for a picked file: the text after the last "." of the file's
    // own name (never of a folder), lower-cased, when it is 1 to 8 letters or digits; else "bin".
    static QString uploadExtension(const QString& filePath);
    // The image re-encoded as JPEG (upright, at most 1920 px a side, transparency on white), encoded in
    // memory; throws std::runtime_error "Impossibile comprimere l'immagine" when that gives nothing.
    static QByteArray compressImage(const QString& filePath);
    // compressImage on a worker thread: the interface keeps turning while a large photo is decoded.
    static QCoro::Task<QByteArray> compressImageAside(QString filePath);

    // Removes one object. One that is not there, that could never be stored, or that the caller may not
    // remove is skipped without an error, as storage does; an unknown bucket or a backend failure throws.
    QCoro::Task<> removeStoredObject(QString bucket, QString path) const;
    // The object a public address names in `bucket`: the text after its last "/<bucket>/"; none when the
    // address does not point into that bucket.
    static std::optional<QString> storedObjectPath(const QString& address, const QString& bucket);

    // ---- School set-up and profile (supabase_data_service_school_setup.cpp) ----

    // The set-up wizard's values as its pages were filled, and the row's columns then
    // (SchoolSetup::storedColumns): what its save compares with.
    struct SetupOpening {
        SchoolSetup shown;
        OpenedColumns stored;
    };
    // The set-up in one update of the school's row, marking it done. With an opening, only the columns
    // the pages changed since are written, each guarded by the value the row held then (as the profile
    // page's save: a conflict throws EditConflictError and nothing is written); without one, every
    // column. A picked logo is uploaded first to "avatars" as "logo_<school>.<extension of the picked
    // file>" (re-encoded as JPEG, an earlier one of that name replaced) and named in the same update with
    // "?v=<upload time in ms>" after its address, so that caches of the old picture miss; without one the
    // school keeps its logo. Gives the stored address of a new logo.
    QCoro::Task<std::optional<QString>> completeSchoolSetup(QString schoolId, SchoolSetup setup,
                                                            std::optional<QString> logoFile,
                                                            std::optional<SetupOpening> opening = {}) const;
    // Marks the set-up as done and writes nothing else.
    QCoro::Task<> skipSchoolSetup(QString schoolId) const;
    // Writes those of the school's sixteen profile columns (SchoolTenant::profileUpdate) changed since
    // `opened` in one update, and
    // "logo_url" whenever the school has a logo; no other column. A picked logo is
    // uploaded first to "school_logos" as "<school>_<ms>.jpg"; only once the row names it is the previous
    // object removed (when it lies in "school_logos"; a failed removal is only logged), so a failed save
    // never leaves the row naming a removed file. Returns the logo address the row now holds.
    QCoro::Task<std::optional<QString>> saveSchoolProfile(QString schoolId, SchoolTenant profile,
                                                          std::optional<QString> currentLogoUrl,
                                                          std::optional<QString> logoFile,
                                                          OpenedColumns opened = {}) const;

    static inline const QString setupLogoBucket = QStringLiteral("avatars");
    // Where the diary's photos and videos are stored.
    static inline const QString diaryMediaBucket = QStringLiteral("daily_events_media");
    static inline const QString profileLogoBucket = QStringLiteral("school_logos");

    // ---- Canteen: lunch bookings, menu plans, dated menus (supabase_data_service_canteen.cpp) ----

    // The school's bookings for the days of the window, as the backend returns them.
    QCoro::Task<QList<LunchBooking>> getLunchBookings(QString schoolId, DateWindow window) const;
    // Insert-or-update on (child, day): a second booking of the same child and day replaces the first,
    // but a booking without a note keeps the note stored. A new booking is stored with the id the caller
    // made.
    QCoro::Task<> upsertLunchBooking(QString schoolId, LunchBooking booking) const;
    // Cancels the child's booking of that day, whichever row holds it now; none there is no error.
    QCoro::Task<> cancelLunchBooking(QString childId, QDate day) const;
    // Books the day only when the child has no booking of it: true when this call booked it (or a send of
    // the same booking given up on did: the same id and values), false when another booking was there (it
    // is left as it is, note included).
    QCoro::Task<bool> insertLunchBookingIfFree(QString schoolId, LunchBooking booking) const;
    // The plans valid on any day of the window, latest `valid_from` first.
    QCoro::Task<QList<MenuPlan>> getMenuPlans(QString schoolId, DateWindow window) const;
    // Sent again under the same id after a send given up on: stored once (insertOnce).
    QCoro::Task<> createMenuPlan(MenuPlan plan) const;
    // Writes the whole row, the weekly map replaced as a whole.
    QCoro::Task<> updateMenuPlan(MenuPlan plan, OpenedColumns opened = {}) const;
    QCoro::Task<> deleteMenuPlan(QString planId) const;
    // The menus of the window's days, oldest date first.
    QCoro::Task<QList<LunchMenu>> getCanteenMenus(QString schoolId, DateWindow window) const;

    // ---- Fees, templates and automations (supabase_data_service_fees.cpp, school_fee_stream.cpp) ----

    // The live list of the school's fees not confirmed yet and of those due on the window's days (see
    // SchoolFeeStream); the caller owns it, or gives it a parent, and ends the subscription by deleting it.
    SchoolFeeStream* streamSchoolFees(QString schoolId, DateWindow window, QObject* parent = nullptr) const;
    // One fee as the backend holds it now; no row throws supabase::PostgrestError.
    QCoro::Task<SchoolFee> getSchoolFee(QString feeId) const;
    QCoro::Task<> insertSchoolFee(QString schoolId, SchoolFee fee) const;
    // Every fee in one request: the backend writes all of them or, when one is refused, none. An empty
    // list sends nothing.
    QCoro::Task<> insertSchoolFees(QString schoolId, QList<SchoolFee> fees) const;
    // The school's fees due on the window's days, earliest first, read once (not followed): a month the
    // live list no longer holds, or the fees a run checks itself against.
    QCoro::Task<QList<SchoolFee>> getSchoolFees(QString schoolId, DateWindow window) const;
    // All fees in one request; when the school has one of them already (same child, description and due
    // month: the backend's unique rule) the batch writes nothing and every fee goes in its own request,
    // skipping those held. A fee stored under its id is this call's own (an earlier send of it given up
    // on): as sent, it counts as issued; with other values (the form changed since), it is issued again as
    // sent now while nobody paid, confirmed or numbered it (else StaleWriteError). Answers the count of
    // fees this call issued.
    QCoro::Task<int> insertSchoolFeesOnce(QString schoolId, QList<SchoolFee> fees) const;
    // Writes only the given columns; with none given nothing is sent.
    QCoro::Task<> updateSchoolFeePayment(QString feeId, SchoolFeePayment payment) const;
    // The fee's invoice number, given atomically by the server when it has none of the server's current
    // year (a number of this year it has is kept). A fee confirmed already throws FeeAlreadyConfirmed.
    QCoro::Task<FeeNumber> numberSchoolFee(QString feeId) const;
    // Confirms the fee with its invoice only where it is still unconfirmed and holds `number` of its year:
    // false when another confirmation came first (the fee is left as that one wrote it).
    QCoro::Task<bool> confirmSchoolFee(QString feeId, FeeNumber number, QString receiptPath) const;
    QCoro::Task<> deleteSchoolFee(QString feeId) const;
    QCoro::Task<QList<FeeTemplate>> getFeeTemplates(QString schoolId) const;
    // Without an id the backend assigns one; sent again under the same id after a send given up on, it
    // is stored once (insertOnce).
    QCoro::Task<> addFeeTemplate(FeeTemplate feeTemplate) const;
    QCoro::Task<> updateFeeTemplate(FeeTemplate feeTemplate, OpenedColumns opened = {}) const;
    QCoro::Task<> deleteFeeTemplate(QString templateId) const;
    QCoro::Task<QList<FeeAutomation>> getFeeAutomations(QString schoolId) const;
    // An empty id inserts (the backend assigns the id), any other updates that row.
    QCoro::Task<> upsertFeeAutomation(FeeAutomation automation, OpenedColumns opened = {}) const;
    // A new automation under the id the caller made; sent again under that id after a send given up on,
    // it is stored once (insertOnce).
    QCoro::Task<> addFeeAutomation(FeeAutomation automation) const;
    QCoro::Task<> deleteFeeAutomation(QString automationId) const;

    // ---- Therapy sessions and meeting requests (supabase_data_service_therapy.cpp) ----

    // The school's sessions, only the child's when a non-empty child id is given; latest first. Those
    // still "scheduled" (or without a status) from the start of the previous school year on, the others
    // on the window's days.
    QCoro::Task<QList<TherapyAppointment>> getTherapyAppointments(QString schoolId, DateWindow window,
                                                                  std::optional<QString> childId = {}) const;
    // The sessions of the children the user heads or guards, latest first, kept as above; with no such
    // child only that one lookup is made.
    QCoro::Task<QList<TherapyAppointment>> getParentTherapyAppointments(QString parentId,
                                                                        DateWindow window) const;
    // Under the session's id when it has one (the backend makes one otherwise), never the creation time.
    // Sent again after no answer, it is stored once; one stored with other values throws SentBeforeError.
    QCoro::Task<> addTherapyAppointment(TherapyAppointment appointment) const;
    // The callers pass "present" or "absent". Only a session nobody has answered yet: one answered
    // meanwhile (the other parent) is kept and throws StaleWriteError.
    QCoro::Task<> updateTherapyStatus(QString appointmentId, QString status) const;
    // Deletes the session only while it is still scheduled: one answered or marked meanwhile is kept and
    // throws StaleWriteError.
    QCoro::Task<> deleteTherapyAppointment(QString appointmentId) const;
    // The school's requests, only the parent's when a non-empty parent id is given; newest first. Those
    // still pending (or without a status) of any age, the others made or met on the window's days.
    QCoro::Task<QList<AppointmentRequest>> getAppointmentRequests(QString schoolId, DateWindow window,
                                                                  std::optional<QString> parentId = {}) const;
    // Under the request's id when it has one (the backend makes one otherwise), without meeting and creation
    // time. Sent again after no answer, it is stored once; one stored with other values throws
    // SentBeforeError.
    QCoro::Task<> addAppointmentRequest(AppointmentRequest request) const;
    // Writes the status, and the meeting time and the reason only when given, only while the request is
    // still `from` (the status the answer was decided on; pending includes none): one changed meanwhile
    // is kept and throws StaleWriteError.
    QCoro::Task<> updateAppointmentStatus(QString requestId, AppointmentStatus from, AppointmentStatus status,
                                          std::optional<QDateTime> meetingTime = {},
                                          std::optional<QString> cancellationReason = {}) const;

    // ---- School calendar exceptions and feedback (supabase_data_service_calendar.cpp) ----

    // The exceptions with a day in the window (a run of days counts by any of its days), as the backend
    // returns them; screens sort for themselves.
    QCoro::Task<QList<SchoolCalendarEvent>> getSchoolCalendarEvents(QString schoolId,
                                                                    DateWindow window) const;
    // Sent again under the same id after a send given up on: stored once (insertOnce).
    QCoro::Task<> insertCalendarEvent(SchoolCalendarEvent event) const;
    // Writes the columns changed since `opened` (every column without one).
    QCoro::Task<> updateCalendarEvent(SchoolCalendarEvent event, OpenedColumns opened = {}) const;
    QCoro::Task<> deleteCalendarEvent(QString eventId) const;
    // The feedbacks made on the window's days, newest first.
    QCoro::Task<QList<SchoolFeedback>> getSchoolFeedbacks(QString schoolId, DateWindow window) const;
    // Without an id the backend assigns it; the creation time is always the backend's. Sent again under
    // its id after no answer, it is stored once; one stored with other values throws SentBeforeError.
    QCoro::Task<> submitSchoolFeedback(SchoolFeedback feedback) const;

private:
    // The one row of `table` with that id; none, or several, throws supabase::PostgrestError.
    static QCoro::Task<QJsonObject> rowById(supabase::SupabaseClient& client, QString table, QString id);

    supabase::SupabaseClient* m_client;
};
