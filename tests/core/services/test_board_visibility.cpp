// Who sees which announcements and documents, and what each viewer may do with them. The screens apply
// these rules on top of the backend's, so the table covers the cases where the two differ too (a parent
// who only guards a child, a user listed among the parents whatever their role, an educator without an
// educator record).
//
// School: p1 heads k1 (class A) and k2 (class B); p2 heads k3 (class C), whose second parent p3 only
// guards it; u1 (a role the app does not know, listed among the parents) heads k4 (class C); d1 is a
// delegate; educator e1 is assigned class A, educator e2 has no record.

#include "optional_text_metatype.h"
#include "record_ids.h"
#include "rule_records.h"
#include "services/rules/board_files.h"
#include "services/rules/board_visibility.h"
#include "test_registry.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;
using servicestest::sectionClass;
using testsupport::idsOf;

namespace {

// A minimal user whose last name is its id, so display names differ between users.
AppUser user(const QString& id, UserRole role) {
    AppUser u;
    u.id = id;
    u.role = role;
    u.firstName = u"Nome"_s;
    u.lastName = id;
    return u;
}

// classId is optional, and firstName together with the fixed last name makes the name
// returnedChildName reports.
ChildProfile boardChild(const QString& id, const QString& parent, const QStringList& guardians,
                        std::optional<QString> classId, const QString& firstName) {
    ChildProfile c;
    c.id = id;
    c.parentId = parent;
    c.guardianIds = guardians;
    c.assignedClassId = std::move(classId);
    c.childInfo.firstName = firstName;
    c.childInfo.lastName = u"Rossi"_s;
    return c;
}

// The children described in the file's opening comment. p3 appears only in k3's guardian list and
// heads nobody.
const QList<ChildProfile> boardChildren{boardChild(u"k1"_s, u"p1"_s, {}, u"A"_s, u"Anna"_s),
                                        boardChild(u"k2"_s, u"p1"_s, {}, u"B"_s, u"Bruno"_s),
                                        boardChild(u"k3"_s, u"p2"_s, {u"p3"_s}, u"C"_s, u"Carla"_s),
                                        boardChild(u"k4"_s, u"u1"_s, {}, u"C"_s, u"Dario"_s)};

// Only e1 has a record, assigned class A. e2 has no record and so gets no class.
QList<EducatorProfile> boardEducators() {
    EducatorProfile e1;
    e1.id = u"e1"_s;
    e1.assignedClasses = {sectionClass(u"A"_s)};
    return {e1};
}

// The list viewers are matched against. u1 is in it despite its unknown role, while u2 and p9 are
// not, so those two are never "listed".
const QList<AppUser> parentsAndDelegates{user(u"p1"_s, UserRole::parent), user(u"p2"_s, UserRole::parent),
                                         user(u"p3"_s, UserRole::parent), user(u"d1"_s, UserRole::delegate),
                                         user(u"u1"_s, UserRole::unknown)};

// No role means nobody is signed in, and viewerOf gets no user. Otherwise a user with that id and
// role is resolved against the same educators, list and children every time.
board::Viewer viewer(const QString& id, std::optional<UserRole> role) {
    if (!role) return board::viewerOf(std::nullopt, boardEducators(), parentsAndDelegates, boardChildren);
    return board::viewerOf(user(id, *role), boardEducators(), parentsAndDelegates, boardChildren);
}

// One announcement per audience, dated so that newest first reads classA, classC, educators, noClassId,
// parents, classB, all.
QList<Announcement> boardRows() {
    // All at 09:00 in the same month, so only the day sets the order: classA 7, classC 6,
    // educators 5, noClassId 4, parents 3, classB 2, all 1.
    const auto row = [](const QString& id, TargetAudience audience, std::optional<QString> classId, int day) {
        Announcement a;
        a.id = id;
        a.targetAudience = audience;
        a.targetClassId = std::move(classId);
        a.date = QDateTime(QDate(2026, 10, day), QTime(9, 0));
        return a;
    };
    // Given out of date order, so every expected list also checks the newest-first sort.
    return {row(u"all"_s, TargetAudience::all, std::nullopt, 1),
            row(u"educators"_s, TargetAudience::educators, std::nullopt, 5),
            row(u"parents"_s, TargetAudience::parents, std::nullopt, 3),
            row(u"classA"_s, TargetAudience::specificClass, u"A"_s, 7),
            row(u"classB"_s, TargetAudience::specificClass, u"B"_s, 2),
            row(u"classC"_s, TargetAudience::specificClass, u"C"_s, 6),
            row(u"noClassId"_s, TargetAudience::specificClass, std::nullopt, 4)};
}

} // namespace

// Needed so the optional role and the document kind can be data-table columns.
Q_DECLARE_METATYPE(std::optional<UserRole>)
Q_DECLARE_METATYPE(board::DocumentKind)

class BoardVisibilityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The expected ids are newest first.
    void visibleByViewer_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<std::optional<UserRole>>("role");
        QTest::addColumn<QStringList>("visible");
        const auto row = [](const char* name, const QString& id, std::optional<UserRole> role,
                            const QStringList& visible) { QTest::newRow(name) << id << role << visible; };
        // The administrator also sees the class announcement that has no class id.
        row("administrator sees everything", u"a1"_s, UserRole::admin,
            {u"classA"_s, u"classC"_s, u"educators"_s, u"noClassId"_s, u"parents"_s, u"classB"_s, u"all"_s});
        // e1 gets the staff audiences plus the parents one, and only class A from its record.
        row("educator: staff audiences and own class", u"e1"_s, UserRole::educator,
            {u"classA"_s, u"educators"_s, u"parents"_s, u"all"_s});
        // The educator role alone gives the staff audiences; a class comes only from a record.
        row("educator without a record: no class", u"e2"_s, UserRole::educator,
            {u"educators"_s, u"parents"_s, u"all"_s});
        // p1 heads children in A and B, so both class announcements show.
        row("parent of two classes sees both", u"p1"_s, UserRole::parent,
            {u"classA"_s, u"parents"_s, u"classB"_s, u"all"_s});
        // p3 only guards k3, so class C stays hidden: classes come from the children a parent
        // heads.
        row("second parent who only guards: no class", u"p3"_s, UserRole::parent, {u"parents"_s, u"all"_s});
        // A delegate gets the parents and everyone audiences, but no class.
        row("delegate: no class", u"d1"_s, UserRole::delegate, {u"parents"_s, u"all"_s});
        // u1 heads k4 in class C. Being on the parents list counts whatever the role, so u1 also
        // gets the parents audience.
        row("listed among parents whatever the role", u"u1"_s, UserRole::unknown,
            {u"classC"_s, u"parents"_s, u"all"_s});
        // An unknown role that is not listed sees nothing, not even the everyone audience.
        row("unknown role, not listed: nothing", u"u2"_s, UserRole::unknown, {});
        // Nobody signed in sees nothing.
        row("nobody signed in: nothing", QString(), std::nullopt, {});
    }
    void visibleByViewer() {
        QFETCH(QString, id);
        QFETCH(std::optional<UserRole>, role);
        QFETCH(QStringList, visible);
        const board::Viewer v = viewer(id, role);
        // The comparison is on ordered lists, so both the filter and the order are checked.
        QCOMPARE(idsOf(board::visibleAnnouncements(v, boardRows())), visible);

        // Documents follow the same rule, by upload date.
        QList<SchoolDocument> documents;
        // The same rows are remade as documents, with the upload date taken from the announcement
        // date.
        for (const Announcement& a : boardRows()) {
            SchoolDocument d;
            d.id = a.id;
            d.targetAudience = a.targetAudience;
            d.targetClassId = a.targetClassId;
            d.uploadDate = a.date;
            documents.append(d);
        }
        // The same list, in the same order.
        QCOMPARE(idsOf(board::visibleDocuments(v, documents)), visible);
    }

    // Who publishes and deletes, who follows returned copies, who returns one.
    void actionsByViewer_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<std::optional<UserRole>>("role");
        QTest::addColumn<bool>("staff");
        QTest::addColumn<bool>("seesReturns");
        QTest::addColumn<bool>("returnsCopies");
        // Columns: staff, sees returns, returns copies.
        QTest::newRow("administrator") << u"a1"_s << std::optional(UserRole::admin) << true << true << false;
        QTest::newRow("educator") << u"e1"_s << std::optional(UserRole::educator) << true << true << false;
        // e1's educator record without the educator role: not staff, yet it still sees returns, so
        // seeing returns follows the record while staff follows the role.
        QTest::newRow("educator record of another role")
            << u"e1"_s << std::optional(UserRole::unknown) << false << true << false;
        QTest::newRow("parent") << u"p1"_s << std::optional(UserRole::parent) << false << false << true;
        // A delegate neither sees returns nor returns copies.
        QTest::newRow("delegate: the backend takes no copy from them")
            << u"d1"_s << std::optional(UserRole::delegate) << false << false << false;
        // The parent role without a place on the parents list is not enough to return a copy.
        QTest::newRow("parent not listed yet")
            << u"p9"_s << std::optional(UserRole::parent) << false << false << false;
        // Nobody signed in is allowed none of the three.
        QTest::newRow("nobody") << QString() << std::optional<UserRole>() << false << false << false;
    }
    void actionsByViewer() {
        QFETCH(QString, id);
        QFETCH(std::optional<UserRole>, role);
        QFETCH(bool, staff);
        QFETCH(bool, seesReturns);
        QFETCH(bool, returnsCopies);
        const board::Viewer v = viewer(id, role);
        QCOMPARE(v.isStaff(), staff);
        QCOMPARE(v.seesReturns(), seesReturns);
        QCOMPARE(v.returnsCopies(), returnsCopies);
    }

    void ownCopyAndChildName() {
        // A returned copy reduced to its id and the parent who sent it.
        const auto copy = [](const QString& id, const QString& parent) {
            DocumentSubmission s;
            s.id = id;
            s.parentId = parent;
            return s;
        };
        // Newest first: the parent's newest copy is theirs.
        const QList<DocumentSubmission> copies{copy(u"s3"_s, u"p2"_s), copy(u"s2"_s, u"p1"_s),
                                               copy(u"s1"_s, u"p1"_s)};
        // p1 has s2 and s1; the first of them in list order, s2, is taken as theirs.
        QCOMPARE(board::ownSubmission(viewer(u"p1"_s, UserRole::parent), copies)->id, u"s2"_s);
        // p3 sent no copy.
        QVERIFY(!board::ownSubmission(viewer(u"p3"_s, UserRole::parent), copies));
        // Staff have no copies of their own, even one stored under their id.
        QVERIFY(!board::ownSubmission(viewer(u"e1"_s, UserRole::educator), {copy(u"s4"_s, u"e1"_s)}));

        // The first child the parent heads; a guardian or delegate names nobody.
        QCOMPARE(board::returnedChildName(u"p1"_s, boardChildren), u"Anna Rossi"_s);
        // p3 only guards k3, so no name comes back.
        QCOMPARE(board::returnedChildName(u"p3"_s, boardChildren), QString());
        // d1 heads no child.
        QCOMPARE(board::returnedChildName(u"d1"_s, boardChildren), QString());
    }

    void audienceLabels_data() {
        QTest::addColumn<TargetAudience>("audience");
        QTest::addColumn<std::optional<QString>>("classId");
        QTest::addColumn<QString>("label");
        // The general label is "Tutti".
        QTest::newRow("all") << TargetAudience::all << std::optional<QString>() << u"Tutti"_s;
        QTest::newRow("educators") << TargetAudience::educators << std::optional<QString>()
                                   << u"Solo Educatori"_s;
        QTest::newRow("parents") << TargetAudience::parents << std::optional<QString>() << u"Solo Genitori"_s;
        QTest::newRow("a class") << TargetAudience::specificClass << std::optional(u"B"_s)
                                 << u"Classe: Sezione B"_s;
        // Z is not among the known classes, so the label falls back to the general one.
        QTest::newRow("a deleted class")
            << TargetAudience::specificClass << std::optional(u"Z"_s) << u"Tutti"_s;
        // A class audience with no class id also falls back.
        QTest::newRow("a class without id")
            << TargetAudience::specificClass << std::optional<QString>() << u"Tutti"_s;
        // A class id is ignored when the audience is not a single class.
        QTest::newRow("class id on another audience")
            << TargetAudience::all << std::optional(u"A"_s) << u"Tutti"_s;
    }
    void audienceLabels() {
        QFETCH(TargetAudience, audience);
        QFETCH(std::optional<QString>, classId);
        QFETCH(QString, label);
        // Only A and B are known, so Z stands for a deleted class.
        QCOMPARE(board::audienceLabel(audience, classId, {sectionClass(u"A"_s), sectionClass(u"B"_s)}),
                 label);
    }

    void storedFiles_data() {
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("image");
        QTest::addColumn<QString>("label");
        // Expected: the s1 folder, the millisecond number passed in, then the file's extension.
        // The random part checked below is left out of the expected path.
        QTest::newRow("pdf") << u"/home/me/Modulo.pdf"_s << u"s1/1700000000000.pdf"_s << false
                             << u"Modulo.pdf"_s;
        // Storage takes lower-case extensions only.
        QTest::newRow("capital PNG") << u"/tmp/Foto.PNG"_s << u"s1/1700000000000.png"_s << true
                                     << u"Foto.PNG"_s;
        // The dot in the folder name is ignored: the extension comes from the file name.
        QTest::newRow("jpeg") << u"/tmp/a.b/x.jpeg"_s << u"s1/1700000000000.jpeg"_s << true << u"x.jpeg"_s;
        QTest::newRow("docx") << u"x.docx"_s << u"s1/1700000000000.docx"_s << false << u"x.docx"_s;
        // With no extension the stored name ends in .bin.
        QTest::newRow("no extension")
            << u"/tmp/LEGGIMI"_s << u"s1/1700000000000.bin"_s << false << u"LEGGIMI"_s;
        // After the last dot comes a path, not an extension, so .bin is used; the label is the
        // last path segment.
        QTest::newRow("a path in the extension")
            << u"/tmp/x.p/../../etc"_s << u"s1/1700000000000.bin"_s << false << u"etc"_s;
    }
    void storedFiles() {
        QFETCH(QString, picked);
        QFETCH(QString, path);
        QFETCH(bool, image);
        QFETCH(QString, label);
        // The time, then a random part no one can guess: the same upload twice gets two names.
        const int dot = path.lastIndexOf(u'.');
        // The stem, an underscore, 32 lower-case hex characters and the extension, anchored at
        // both ends.
        const QRegularExpression named(u"^"_s + QRegularExpression::escape(path.left(dot)) +
                                       u"_[0-9a-f]{32}"_s + QRegularExpression::escape(path.mid(dot)) +
                                       u"$"_s);
        const QString first = board::storedFilePath(u"s1"_s, 1700000000000, picked);
        QVERIFY2(named.match(first).hasMatch(), qPrintable(first));
        // The same inputs a second time give a different path.
        QVERIFY(board::storedFilePath(u"s1"_s, 1700000000000, picked) != first);
        // png and jpeg count as compressible images, whatever their case; pdf, docx and files
        // without an extension do not.
        QCOMPARE(board::isCompressibleImage(picked), image);
        // The label is the file name after the last slash, with its case kept.
        QCOMPARE(board::pickedFileLabel(picked), label);
    }

    void documentKinds_data() {
        QTest::addColumn<QString>("fileType");
        QTest::addColumn<board::DocumentKind>("kind");
        QTest::newRow("pdf") << u"pdf"_s << board::DocumentKind::pdf;
        // Kinds are matched ignoring case.
        QTest::newRow("PDF") << u"PDF"_s << board::DocumentKind::pdf;
        // doc and docx are both text.
        QTest::newRow("doc") << u"doc"_s << board::DocumentKind::text;
        QTest::newRow("DOCX") << u"DOCX"_s << board::DocumentKind::text;
        // Any other type, images included, is other.
        QTest::newRow("png") << u"png"_s << board::DocumentKind::other;
        // An empty type is other too.
        QTest::newRow("empty") << QString() << board::DocumentKind::other;
    }
    void documentKinds() {
        QFETCH(QString, fileType);
        QFETCH(board::DocumentKind, kind);
        QCOMPARE(board::documentKind(fileType), kind);
    }
};

PIMBROOK_TEST_CLASS(BoardVisibilityTest)
#include "test_board_visibility.moc"
