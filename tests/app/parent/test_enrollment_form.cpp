// The enrolment form against the in-process server: a parent enrols a child (photo uploaded, guardians of
// the first child, blank notes as "Nessuna") who then is among the parent's children; what is required
// before anything is written; and a parent's edit after the school moved the child, which keeps the class.

#include "frozen_front.h"
#include "parent_fixture.h"
#include "screens/shared/enrollment/enrollment_form_screen.h"
#include "server_test.h"
#include "services/providers/people_providers.h"
#include "services/providers/providers.h"
#include "settle.h"
#include "test_registry.h"
#include "widgets/birth_date_button.h"
#include "widgets/error_handler.h"
#include "widgets/file_picker.h"
#include "widgets/image_picker.h"
#include "widgets/network_image.h"
#include "widgets/progress_button.h"
#include "widgets/text_field.h"

#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace parenttest;

namespace {

const QDateTime now(QDate(2026, 12, 15), QTime(9, 30));

} // namespace

class EnrollmentFormTest : public testsupport::ServerTest {
    Q_OBJECT

    QTemporaryDir m_files;
    QString m_png;
    int m_serial = 0;

    // A parent of the school of their own, so that one test's children never show in another.
    testsupport::SeededUser newParent() {
        return m_server->createUser(m_school->schoolId, u"PARENT"_s,
                                    u"famiglia%1@girasoli.it"_s.arg(++m_serial), u"password123"_s, true,
                                    {{u"first_name"_s, u"Marta"_s}, {u"last_name"_s, u"Neri"_s}});
    }
    QJsonArray childrenOf(const QString& parentId) {
        return m_server->rows(u"children"_s, u"parent_id=eq."_s + parentId + u"&order=first_name"_s);
    }
    static void fill(EnrollmentFormScreen* form, const QString& first, const QString& last, int gender) {
        form->field(u"firstName"_s)->setText(first);
        form->field(u"lastName"_s)->setText(last);
        form->genderComboBox()->setCurrentIndex(gender);
    }
    // Picks `date` in the birth-date picker, checking the days it offers.
    // Seeds `row` and opens the family's form over it from the home page; done once the form is closed.
    QCoro::Task<> openEdit(testsupport::ScreenHarness& desk, const QJsonObject& row) {
        m_server->seed(u"children"_s, QJsonArray{row});
        const QString filter = u"id=eq."_s + row.value(u"id"_s).toString();
        const ChildProfile child =
            ChildProfile::fromJson(m_server->rows(u"children"_s, filter).first().toObject());
        desk.open({}, u"/home"_s, {u"/home"_s});
        return EnrollmentFormScreen::pushForEdit(desk.context(), child);
    }
    void pickBirthDate(testsupport::ScreenHarness& desk, EnrollmentFormScreen* form, QDate date) {
        QTest::mouseClick(form->birthDateButton(), Qt::LeftButton);
        QCalendarWidget* calendar = nullptr;
        QTRY_VERIFY((calendar = desk.window()->findChild<QCalendarWidget*>(u"pickerCalendar"_s)));
        QCOMPARE(calendar->minimumDate(), QDate(2010, 1, 1));
        QCOMPARE(calendar->maximumDate(), now.date());
        calendar->setSelectedDate(date);
        QTest::mouseClick(shownButton(desk.window(), u"pickerOkButton"_s), Qt::LeftButton);
        QTRY_COMPARE(form->birthDateButton()->date(), std::optional<QDate>(date));
    }

private Q_SLOTS:
    void initTestCase() {
        startServer();
        QVERIFY(m_files.isValid());
        m_png = m_files.filePath(u"foto.png"_s);
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(m_png, "PNG"));
    }
    void init() { Clock::setNow(now); }
    void cleanup() {
        FilePicker::clearNextFileNames();
        Clock::reset();
    }

    // The second child of a family: photo uploaded under the save's moment, names trimmed, blank notes as
    // "Nessuna", no fiscal code, no class, the first child's guardians (second parent and delegate included);
    // the form closes and the child is among the parent's children.
    void parentEnrolsAChild() {
        const auto parent = newParent();
        const auto second = newParent();
        const QStringList family{parent.id, second.id, m_school->delegate.id};
        QJsonObject first =
            childRow(u"k_first_%1"_s.arg(m_serial), m_school->schoolId, parent.id, QString(), u"Aldo"_s);
        first.insert(u"guardian_ids"_s, QJsonArray::fromStringList(family));
        m_server->seed(u"children"_s, QJsonArray{first});

        testsupport::ScreenHarness desk(*m_server, parent);
        auto* form = desk.show<EnrollmentFormScreen>();
        QVERIFY(form);
        QCOMPARE(form->titleLabel()->text(), u"Registra Bambino"_s);
        QCOMPARE(form->saveButton()->text(), u"Crea Profilo Bambino"_s);
        QVERIFY(!form->parentPicker());
        QVERIFY(!form->removePhotoButton()->isVisibleTo(form));
        QCOMPARE(form->birthDateButton()->accessibleName(), u"Data di Nascita *: Seleziona la data"_s);

        FilePicker::setNextFileNames({m_png});
        QTest::mouseClick(form->photoPicker(), Qt::LeftButton);
        QTRY_VERIFY(form->photoPicker()->pickedFile());
        QVERIFY(form->removePhotoButton()->isVisibleTo(form));
        fill(form, u"  Bice "_s, u" Neri"_s, 1);
        form->notesEdit()->setPlainText(u"   "_s);
        pickBirthDate(desk, form, QDate(2023, 4, 9));
        QCOMPARE(form->birthDateButton()->accessibleName(), u"Data di Nascita *: 9/4/2023"_s);

        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!desk.page<EnrollmentFormScreen>());
        QTRY_COMPARE(desk.messages(), QStringList{u"Bambino iscritto con successo!"_s});

        const QJsonArray stored = childrenOf(parent.id);
        QCOMPARE(stored.size(), 2);
        const ChildProfile added = ChildProfile::fromJson(stored.at(1).toObject());
        QCOMPARE(added.childInfo.firstName, u"Bice"_s);
        QCOMPARE(added.childInfo.lastName, u"Neri"_s);
        QCOMPARE(added.childInfo.gender, std::optional<QString>(u"F"_s));
        QCOMPARE(added.childInfo.dateOfBirth.date(), QDate(2023, 4, 9));
        QCOMPARE(added.childInfo.allergiesAndNotes, u"Nessuna"_s);
        QCOMPARE(added.childInfo.fiscalCode, std::nullopt);
        QCOMPARE(added.assignedClassId, std::nullopt);
        QCOMPARE(added.guardianIds, family);
        const QString photo = added.childInfo.profilePhotoPath.value_or(QString());
        // The time of the upload and a random part: no other family finds the photo by trying times.
        QVERIFY2(QRegularExpression(u"/avatars/child_%1_[0-9a-f]{32}\\.jpg$"_s.arg(now.toMSecsSinceEpoch()))
                     .match(photo)
                     .hasMatch(),
                 qPrintable(photo));
        QCOMPARE(fetchPublic(photo).status, 200);

        const QList<ChildProfile> mine =
            testsupport::await(desk.container().future(supabaseChildrenProvider));
        QStringList names;
        for (const ChildProfile& child : mine)
            names.append(child.childInfo.firstName);
        QVERIFY2(names.contains(u"Bice"_s), qPrintable(names.join(u", "_s)));
    }

    // Saved while the office PC hangs: the photo is stored when it wakes, the child's write never went.
    // The name then corrected and saved again: one child with the corrected name, and one photo.
    void aSaveGivenUpOnIsStoredOnce() {
        const auto parent = newParent();
        testsupport::FrozenFront front(*m_server);
        auto client = front.client(parent);
        client->setRequestTimeout(std::chrono::milliseconds(400));
        testsupport::ScreenHarness desk(client);
        auto* form = desk.show<EnrollmentFormScreen>();
        QVERIFY(form);
        FilePicker::setNextFileNames({m_png});
        QTest::mouseClick(form->photoPicker(), Qt::LeftButton);
        QTRY_VERIFY(form->photoPicker()->pickedFile());
        fill(form, u"Rino"_s, u"Neri"_s, 0);
        pickBirthDate(desk, form, QDate(2023, 4, 9));
        const qsizetype photos = m_server->storedObjects(u"avatars"_s).size();
        // Who is signed in and the family's children are read before the hang: the save reads them.
        QVERIFY(testsupport::await(desk.container().future(currentUserProfileProvider)));
        testsupport::await(desk.container().future(supabaseChildrenProvider));
        // Who is signed in and the family's children are read before the hang: the save reads them.
        QVERIFY(testsupport::await(desk.container().future(currentUserProfileProvider)));
        testsupport::await(desk.container().future(supabaseChildrenProvider));

        front.freeze();
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(desk.messages().contains(ErrorHandler::serverUnreachableMessage()));
        QTRY_VERIFY(form->saveButton()->isEnabled());
        front.wake();
        QTRY_COMPARE(m_server->storedObjects(u"avatars"_s).size(), photos + 1);
        QCOMPARE(childrenOf(parent.id).size(), 0);

        form->field(u"firstName"_s)->setText(u"Dino"_s);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(desk.messages().contains(u"Bambino iscritto con successo!"_s));
        const QJsonArray stored = childrenOf(parent.id);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first()[u"first_name"_s].toString(), u"Dino"_s);
        QCOMPARE(m_server->storedObjects(u"avatars"_s).size(), photos + 1);
    }

    // A text file named as a photo is refused at the pick, by name, and the form keeps no photo; a photo of
    // 10000×8000 (past Qt's allocation limit when decoded whole) is shown, read at the size it is drawn.
    void photoPicks() {
        const QString fake = m_files.filePath(u"foto_bambina.jpg"_s);
        {
            QFile file(fake);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("questa non è una foto");
        }
        const QString large = m_files.filePath(u"grande.jpg"_s);
        {
            QImage image(10000, 8000, QImage::Format_RGB888);
            image.fill(QColor(30, 120, 200));
            QVERIFY(image.save(large, "jpeg", 30));
        }
        testsupport::ScreenHarness desk(*m_server, newParent());
        auto* form = desk.show<EnrollmentFormScreen>();
        QVERIFY(form);

        FilePicker::setNextFileNames({fake});
        QTest::mouseClick(form->photoPicker(), Qt::LeftButton);
        QTRY_COMPARE(desk.messages(),
                     QStringList{u"foto_bambina.jpg non è un'immagine leggibile: scegli una foto."_s});
        QCOMPARE(form->photoPicker()->pickedFile(), std::nullopt);
        QVERIFY(!form->removePhotoButton()->isVisibleTo(form));

        FilePicker::setNextFileNames({large});
        QTest::mouseClick(form->photoPicker(), Qt::LeftButton);
        QTRY_COMPARE(form->photoPicker()->pickedFile(), std::optional<QString>(large));
        NetworkImage* shown = form->photoPicker()->image();
        QTRY_COMPARE(shown->state(), NetworkImage::State::Loaded);
        const QColor drawn = shown->image().pixelColor(10, 10);
        QVERIFY2(qAbs(drawn.red() - 30) < 12 && qAbs(drawn.green() - 120) < 12 &&
                     qAbs(drawn.blue() - 200) < 12,
                 qPrintable(drawn.name()));
        QVERIFY(shown->image().width() <= 1024);
        QFile::remove(large);
    }

    // A photo deleted between the pick and the save: the form names it, writes nothing and stays.
    void photoGoneBeforeTheSave() {
        const auto parent = newParent();
        const QString gone = m_files.filePath(u"sparita.png"_s);
        QVERIFY(QFile::copy(m_png, gone));
        testsupport::ScreenHarness desk(*m_server, parent);
        auto* form = desk.show<EnrollmentFormScreen>();
        QVERIFY(form);
        FilePicker::setNextFileNames({gone});
        QTest::mouseClick(form->photoPicker(), Qt::LeftButton);
        QTRY_VERIFY(form->photoPicker()->pickedFile());
        fill(form, u"Bice"_s, u"Neri"_s, 1);
        pickBirthDate(desk, form, QDate(2023, 4, 9));
        QVERIFY(QFile::remove(gone));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        const QString sentence =
            u"Impossibile leggere il file sparita.png: non si trova più sul disco o non si "
            u"può aprire. Sceglilo di nuovo."_s;
        QTRY_VERIFY2(desk.messages().size() == 1 && desk.messages().first().endsWith(sentence),
                     qPrintable(desk.messages().join(u" | "_s)));
        QVERIFY(desk.page<EnrollmentFormScreen>());
        QCOMPARE(childrenOf(parent.id).size(), 0);
    }

    // Nothing is written until names, gender and birth date are given; a missing gender is told first,
    // whatever else is missing.
    void requiredBeforeWriting_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<int>("gender"); // -1: none
        QTest::addColumn<bool>("dated");
        QTest::addColumn<QStringList>("errors"); // first, last, gender, birth date
        QTest::addColumn<QString>("message");
        const QString no;
        const QString req = u"Obbligatorio"_s;
        QTest::newRow("nothing given")
            << QString() << QString() << -1 << false << QStringList{req, req, req, req}
            << u"Seleziona il sesso del bambino."_s;
        QTest::newRow("only the gender missing")
            << u"Lia"_s << u"Neri"_s << -1 << true << QStringList{no, no, req, no}
            << u"Seleziona il sesso del bambino."_s;
        QTest::newRow("first name of blanks only")
            << u"   "_s << u"Neri"_s << 0 << true << QStringList{req, no, no, no} << QString();
        QTest::newRow("birth date not picked")
            << u"Lia"_s << u"Neri"_s << 0 << false << QStringList{no, no, no, req}
            << u"Seleziona la data di nascita del bambino."_s;
    }
    void requiredBeforeWriting() {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(int, gender);
        QFETCH(bool, dated);
        QFETCH(QStringList, errors);
        QFETCH(QString, message);
        const auto parent = newParent();
        testsupport::ScreenHarness desk(*m_server, parent);
        auto* form = desk.show<EnrollmentFormScreen>();
        fill(form, first, last, gender);
        if (dated) form->birthDateButton()->setDate(QDate(2022, 1, 1));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);

        const auto shownError = [form](QLabel* label) {
            return label->isVisibleTo(form) ? label->text() : QString();
        };
        QCOMPARE(
            (QStringList{form->field(u"firstName"_s)->errorText(), form->field(u"lastName"_s)->errorText(),
                         shownError(form->genderError()), shownError(form->birthDateError())}),
            errors);
        QCOMPARE(desk.messages(), message.isEmpty() ? QStringList() : QStringList{message});
        QVERIFY(!form->isSaving());
        testsupport::settle(*m_server);
        QCOMPARE(desk.page<EnrollmentFormScreen>(), form);
        QVERIFY(childrenOf(parent.id).isEmpty());
    }

    // The family page's pencil: the form shows the child (notes "Nessuna" as an empty field); the school
    // moves the child meanwhile; the parent renames it and removes its photo. The class stays the school's.
    void parentEditKeepsTheSchoolsClass() {
        const auto parent = newParent();
        const QString id = u"k_edit_%1"_s.arg(m_serial);
        QJsonObject row = childRow(id, m_school->schoolId, parent.id, m_school->classA, u"Ugo"_s);
        row.insert(u"guardian_ids"_s, QJsonArray{parent.id, m_school->delegate.id});
        row.insert(u"gender"_s, u"M"_s);
        row.insert(u"date_of_birth"_s, u"2021-06-01"_s);
        row.insert(u"allergies_and_notes"_s, u"Nessuna"_s);
        row.insert(u"fiscal_code"_s, u"BNCUGO21H01H501Z"_s);
        row.insert(u"profile_photo_path"_s,
                   m_server->url().toString() + u"/storage/v1/object/public/avatars/x.jpg"_s);
        testsupport::ScreenHarness desk(*m_server, parent);
        auto pushing = openEdit(desk, row);
        EnrollmentFormScreen* form = nullptr;
        QTRY_VERIFY((form = desk.page<EnrollmentFormScreen>()));
        QCOMPARE(form->titleLabel()->text(), u"Modifica Profilo Bambino"_s);
        QCOMPARE(form->saveButton()->text(), u"Salva Modifiche"_s);
        QCOMPARE(form->field(u"firstName"_s)->text(), u"Ugo"_s);
        QCOMPARE(form->field(u"fiscalCode"_s)->text(), u"BNCUGO21H01H501Z"_s);
        QCOMPARE(form->notesEdit()->toPlainText(), QString());
        QCOMPARE(form->genderComboBox()->currentText(), u"Maschio (M)"_s);
        QCOMPARE(form->birthDateButton()->accessibleName(), u"Data di Nascita *: 1/6/2021"_s);
        QVERIFY(form->removePhotoButton()->isVisibleTo(form));

        QJsonObject moved = row;
        moved.insert(u"assigned_class_id"_s, m_school->classB);
        m_server->seed(u"children"_s, QJsonArray{moved});

        form->field(u"firstName"_s)->setText(u"Ugo Maria "_s);
        QTest::mouseClick(form->removePhotoButton(), Qt::LeftButton);
        QVERIFY(!form->removePhotoButton()->isVisibleTo(form));
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!desk.page<EnrollmentFormScreen>());
        QTRY_COMPARE(desk.messages(), QStringList{u"Profilo aggiornato!"_s});
        QTRY_VERIFY(pushing.isReady());

        const QJsonObject stored = m_server->rows(u"children"_s, u"id=eq."_s + id).first().toObject();
        QCOMPARE(stored.value(u"first_name"_s).toString(), u"Ugo Maria"_s);
        QCOMPARE(stored.value(u"assigned_class_id"_s).toString(), m_school->classB);
        QVERIFY(stored.value(u"profile_photo_path"_s).isNull());
        QCOMPARE(stored.value(u"allergies_and_notes"_s).toString(), u"Nessuna"_s);
        QCOMPARE(stored.value(u"date_of_birth"_s).toString(), u"2021-06-01"_s);
        QCOMPARE(stored.value(u"guardian_ids"_s).toArray(), (QJsonArray{parent.id, m_school->delegate.id}));
    }
    // The school deleted the child after the parent opened its form: the save says so once, the form
    // closes with what was typed on the clipboard, and no child is written again.
    void parentEditOfAChildGoneMeanwhile() {
        const auto parent = newParent();
        const QString id = u"k_gone_%1"_s.arg(m_serial);
        QJsonObject row = childRow(id, m_school->schoolId, parent.id, m_school->classA, u"Ugo"_s);
        row.insert(u"gender"_s, u"M"_s);
        row.insert(u"date_of_birth"_s, u"2021-06-01"_s);
        testsupport::ScreenHarness desk(*m_server, parent);
        auto pushing = openEdit(desk, row);
        EnrollmentFormScreen* form = nullptr;
        QTRY_VERIFY((form = desk.page<EnrollmentFormScreen>()));
        const QByteArray key = m_server->serviceKey().toUtf8();
        m_server->send("DELETE", u"/rest/v1/children?id=eq."_s + id,
                       {{"apikey", key}, {"authorization", "Bearer " + key}});

        form->field(u"lastName"_s)->setText(u"Bianchi"_s);
        form->notesEdit()->setPlainText(u"Allergia alle arachidi"_s);
        QTest::mouseClick(form->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!desk.page<EnrollmentFormScreen>());
        QTRY_VERIFY(pushing.isReady());
        QCOMPARE(
            desk.messages(),
            QStringList{u"Il bambino è stato eliminato nel frattempo da qualcun altro: il modulo si chiude e "
                        "i dati scritti sono stati copiati negli appunti."_s});
        QCOMPARE(
            QGuiApplication::clipboard()->text(),
            u"Nome: Ugo\nCognome: Bianchi\nAllergie o Note Particolari (Opzionale): Allergia alle arachidi"_s);
        QVERIFY(m_server->rows(u"children"_s, u"id=eq."_s + id).isEmpty());
        QVERIFY(m_server->rows(u"children"_s, u"parent_id=eq."_s + parent.id).isEmpty());
    }
};

PIMBROOK_TEST_CLASS(EnrollmentFormTest)
#include "test_enrollment_form.moc"
