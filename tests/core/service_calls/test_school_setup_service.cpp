// The school's first-run set-up, its profile and their logos, against the in-process server: what the
// row holds afterwards and which logo files are left in storage.

#include "models/school_tenant.h"
#include "server_test.h"
#include "services/data/guarded_write.h"
#include "supabase/storage_client.h"
#include "test_registry.h"
#include "utils/clock.h"

#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

using namespace testsupport;

// Lets QTest carry std::optional<QString> as a data column; objectPathOfAnAddress_data needs this
// for its expected path.
Q_DECLARE_METATYPE(std::optional<QString>)

class SchoolSetupServiceTest : public ServerTest {
    Q_OBJECT

private:
    // Holds the generated pictures for the whole test object.
    QTemporaryDir m_files;

    // Writes a 40×30 picture in one colour, in the format QImage::save picks from the name's
    // suffix. If the write fails, the run stops, because every logo check after it would be
    // meaningless.
    QString picture(const QString& name, const QColor& colour) {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = m_files.filePath(name);
        if (!image.save(path)) qFatal("cannot write the test picture");
        return path;
    }
    // Lists the object names in a bucket as the server holds them, independent of any stored
    // address.
    QStringList objectsIn(const QString& bucket) const { return m_server->storedObjects(bucket); }
    // Reads the school back through the service, so each check also covers the service's own
    // decoding of the row.
    SchoolTenant storedSchool() { return await(service().getSchoolTenant(m_school->schoolId)); }
    QString schoolId() const { return m_school->schoolId; }

private Q_SLOTS:
    void initTestCase() { startServer(); }
    // Every case signs in as the administrator and reseeds the tenant row, so logos and flags from
    // earlier cases never carry over.
    void init() {
        newClient();
        signInAs(m_school->admin);
        // Every case starts from a school that was never set up, with a city and a PEC the wizard does
        // not edit.
        m_server->seed(u"school_tenants"_s,
                       QJsonArray{QJsonObject{{u"id"_s, schoolId()},
                                              {u"name"_s, u"Girasoli"_s},
                                              {u"city"_s, u"Milano"_s},
                                              {u"pec"_s, u"girasoli@pec.it"_s},
                                              {u"logo_url"_s, QJsonValue::Null},
                                              {u"weekly_schedule"_s, QJsonValue::Null},
                                              {u"canteen_booking_deadline"_s, QJsonValue::Null},
                                              {u"is_setup_completed"_s, false}}});
    }
    void cleanup() { dropClient(); }

    void setupIsWrittenInOneUpdate() {
        SchoolSetup setup;
        setup.name = u"Asilo Girasoli"_s;
        // A phone number of only spaces is stored as typed, not trimmed or dropped.
        setup.phone = u"  "_s;
        setup.email = u"info@girasoli.it"_s;
        setup.address = u"Via Roma 1, Milano"_s;
        setup.fiscalCode = u"RSSMRA80A01H501U"_s;
        setup.sdiCode = u"amministrazione@pec.girasoli.it"_s;
        setup.canteenEnabled = false;
        // Stored as the text "07:05:00", as the comparison below expects.
        setup.bookingDeadline = BookingDeadline{7, 5};
        // Days 5, 6 and 7 are given three different shapes, so the round trip through the row
        // covers each one.
        setup.week.days[5] = DaySchedule{};
        setup.week.days[6] = DaySchedule{true, QTime(8, 0), QTime(16, 0)};
        setup.week.days[7] = DaySchedule{true, std::nullopt, std::nullopt};
        // Clears the request log so the count below sees only this call.
        clearLog();
        await(service().completeSchoolSetup(schoolId(), setup, std::nullopt));
        // The whole set-up reaches the row in a single PATCH.
        QCOMPARE(requests(u"PATCH"_s, u"school_tenants"_s), 1);

        const SchoolTenant stored = storedSchool();
        QVERIFY(stored.isSetupCompleted);
        QCOMPARE(stored.phone, std::optional(u"  "_s));
        // A VAT number the wizard never filled comes back as an empty string, not as absent.
        QCOMPARE(stored.vatNumber, std::optional<QString>(QString()));
        QCOMPARE(stored.canteenBookingDeadline, std::optional<QString>(u"07:05:00"_s));
        // The deadline is written even with the canteen off; the untouched keys keep their values.
        QVERIFY(!stored.canteenEnabled);
        QCOMPARE(stored.city, u"Milano"_s);
        QCOMPARE(stored.pec, std::optional<QString>(u"girasoli@pec.it"_s));
        QCOMPARE(stored.logoUrl, std::nullopt);
        // Everything the wizard showed comes back as it was: texts, canteen, deadline and the week.
        QCOMPARE(SchoolSetup::fromTenant(stored), setup);
    }

    // The uploaded name and case, "Logo.PNG", do not matter: the object is always named after the
    // school.
    void setupLogoKeepsOneObjectPerSchool() {
        const QString first = picture(u"Logo.PNG"_s, Qt::red);
        const QString second = picture(u"altro.png"_s, Qt::blue);
        const QDateTime start(QDate(2026, 9, 1), QTime(8, 0));
        // A fixed clock makes the version query predictable: "?v=" followed by start's
        // milliseconds since the epoch.
        Clock::setNow(start);
        const auto returned = await(service().completeSchoolSetup(schoolId(), SchoolSetup{}, first));
        const auto address = storedSchool().logoUrl;
        QCOMPARE(returned, address);
        const QString object = u"/avatars/logo_"_s + schoolId() + u".png"_s;
        QVERIFY(address && address->endsWith(object + u"?v="_s + QString::number(start.toMSecsSinceEpoch())));
        // One minute later, so the second address differs only in its version.
        Clock::setNow(start.addSecs(60));
        await(service().completeSchoolSetup(schoolId(), SchoolSetup{}, second));
        // Resets the clock so later cases run on real time again.
        Clock::reset();
        // One object under one name, but a new address: whoever cached the first picture fetches the second.
        const auto replaced = storedSchool().logoUrl;
        QVERIFY(replaced && replaced != address);
        // Same object path; only the query string changed.
        QCOMPARE(QUrl(*replaced).path(), QUrl(*address).path());
        QVERIFY(
            replaced->endsWith(object + u"?v="_s + QString::number(start.addSecs(60).toMSecsSinceEpoch())));
        QCOMPARE(objectsIn(u"avatars"_s), QStringList{u"logo_"_s + schoolId() + u".png"_s});
        const auto served = fetchPublic(*replaced);
        // The test expects the logo to be served as image/jpeg, even though its name ends in .png.
        QCOMPARE(served.header("content-type"), QByteArray("image/jpeg"));
        const QColor pixel = QImage::fromData(served.body).pixelColor(5, 5);
        QVERIFY(pixel.blue() > 200 && pixel.red() < 50); // the second picture replaced the first
    }

    // Skipping sets only the completion flag, again in one PATCH. The name stays as seeded, and
    // the schedule and deadline stay null.
    void skippingMarksOnlyTheFlag() {
        clearLog();
        await(service().skipSchoolSetup(schoolId()));
        QCOMPARE(requests(u"PATCH"_s, u"school_tenants"_s), 1);
        const SchoolTenant stored = storedSchool();
        QVERIFY(stored.isSetupCompleted);
        QCOMPARE(stored.name, std::optional(u"Girasoli"_s));
        QVERIFY(!stored.weeklySchedule && !stored.canteenBookingDeadline);
    }

    void profileWritesItsSixteenColumnsAndKeepsTheRest() {
        const SchoolTenant before = storedSchool();
        SchoolTenant profile = before;
        profile.name = u"Asilo Girasoli"_s;
        profile.denomination = u"Asilo nido comunale Girasoli"_s;
        profile.email = u"info@girasoli.it"_s;
        profile.phone = u"02 123"_s;
        profile.address = u"Via Roma 1"_s;
        // Spaces are kept, as the check on stored.city below confirms.
        profile.city = u"   "_s; // kept as typed
        profile.billingName = u"Girasoli srl"_s;
        profile.billingAddress = u"Via Roma 1\n20100 Milano"_s;
        profile.fiscalCode = u"80012345678"_s;
        profile.vatNumber = QString();
        profile.pec = QString(); // emptied: written empty, not kept
        profile.sdiCode = u"M5UXCR1"_s;
        profile.iban = u"IT60X0542811101000000123456"_s;
        profile.determinaNumber = u"12"_s;
        profile.determinaDate = u"primo settembre"_s;
        profile.determinaIssuer = u"Comune di Milano"_s;
        // Columns the editor does not show: a stale copy of them must not be written back.
        profile.isSetupCompleted = true;
        // Flipped so that a write-back of this column would show in the comparison with before.
        profile.canteenEnabled = !before.canteenEnabled;
        profile.zipCode = u"99999"_s;
        profile.weeklySchedule = WeeklySchedule::defaultSchedule();
        clearLog();
        // With no old logo and no new picture, no logo address comes back.
        const auto logo = await(service().saveSchoolProfile(schoolId(), profile, std::nullopt, std::nullopt));
        QCOMPARE(logo, std::nullopt);
        QCOMPARE(requests(u"PATCH"_s, u"school_tenants"_s), 1);

        const SchoolTenant stored = storedSchool();
        // Stored row and edited profile must agree on everything profileUpdate extracts from each.
        QCOMPARE(stored.profileUpdate(std::nullopt), profile.profileUpdate(std::nullopt));
        QCOMPARE(stored.city, u"   "_s);
        QCOMPARE(stored.pec, std::optional(QString()));
        QCOMPARE(stored.isSetupCompleted, before.isSetupCompleted);
        QCOMPARE(stored.canteenEnabled, before.canteenEnabled);
        QCOMPARE(stored.zipCode, before.zipCode);
        // Still null even though the edited profile carried the default schedule.
        QCOMPARE(stored.weeklySchedule, std::nullopt);
        QCOMPARE(stored.logoUrl, std::nullopt);
    }

    // An id with no row makes the save raise StaleWriteError. The real school's name is checked
    // afterwards to show it was not touched.
    void aProfileSaveOfAGoneSchoolIsStale() {
        SchoolTenant profile = storedSchool();
        profile.name = u"Nome nuovo"_s;
        QVERIFY_THROWS_EXCEPTION(
            StaleWriteError,
            await(service().saveSchoolProfile(u"school_gone"_s, profile, std::nullopt, std::nullopt)));
        QCOMPARE(storedSchool().name, std::optional(u"Girasoli"_s));
    }

    void replacingTheLogoLeavesOneObject() {
        const SchoolTenant profile = storedSchool();
        // Fixed clock, so the first file name is predictable; Clock::advance below moves it by 60
        // 000 ms, so the second upload gets a new name.
        Clock::setNow(QDateTime(QDate(2025, 9, 1), QTime(8, 0)));
        const auto first = await(
            service().saveSchoolProfile(schoolId(), profile, std::nullopt, picture(u"a.png"_s, Qt::red)));
        // Profile logos go to the school_logos bucket under a name that begins with the school id
        // and an underscore.
        QVERIFY(first && first->contains(u"/school_logos/"_s + schoolId() + u'_'));
        Clock::advance(60'000);
        const auto second =
            await(service().saveSchoolProfile(schoolId(), profile, first, picture(u"b.jpg"_s, Qt::blue)));
        QVERIFY(second && second != first);
        QCOMPARE(storedSchool().logoUrl, second);
        QCOMPARE(objectsIn(u"school_logos"_s).size(), 1);
        // The removed object answers with a JSON body whose statusCode is the string "404".
        QCOMPARE(fetchPublic(*first).object().value(u"statusCode"_s), QJsonValue(u"404"_s));
        // A later save without a new picture names the same logo again and removes nothing.
        const auto third = await(service().saveSchoolProfile(schoolId(), profile, second, std::nullopt));
        QCOMPARE(third, second);
        QCOMPARE(storedSchool().logoUrl, second);
        QCOMPARE(fetchPublic(*second).status, 200);
    }

    // The wizard's logo lives in the avatars bucket. storedObjectPath finds no school_logos path
    // in its address (see the "another bucket" row), so the profile save leaves it in place.
    void logosOutsideTheProfileBucketStay() {
        await(service().completeSchoolSetup(schoolId(), SchoolSetup{}, picture(u"wizard.png"_s, Qt::green)));
        const auto wizardLogo = storedSchool().logoUrl;
        QVERIFY(wizardLogo);
        const SchoolTenant profile = storedSchool();
        const auto replaced = await(
            service().saveSchoolProfile(schoolId(), profile, wizardLogo, picture(u"new.png"_s, Qt::red)));
        QCOMPARE(storedSchool().logoUrl, replaced);
        QCOMPARE(fetchPublic(*wizardLogo).status, 200);
    }

    void aFailedUploadKeepsTheRowAndTheOldLogo() {
        const SchoolTenant stored = storedSchool();
        const auto old = await(
            service().saveSchoolProfile(schoolId(), stored, std::nullopt, picture(u"old.png"_s, Qt::red)));
        SchoolTenant edited = stored;
        edited.name = u"Nome nuovo"_s;
        // Text bytes under a .png name, so the picture cannot be decoded.
        const QString notAPicture = m_files.filePath(u"nota.png"_s);
        QFile file(notAPicture);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("non un'immagine") > 0);
        file.close();
        // Only the throw is checked. The row keeps its old name and logo, and the old object is
        // still served.
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 await(service().saveSchoolProfile(schoolId(), edited, old, notAPicture)));
        QCOMPARE(storedSchool().name, std::optional(u"Girasoli"_s));
        QCOMPARE(storedSchool().logoUrl, old);
        QCOMPARE(fetchPublic(*old).status, 200);
    }

    void removingStoredObjects() {
        // A name in the same shape as the profile's logo names: school id, underscore, number,
        // ".jpg".
        const QString path = schoolId() + u"_1741170000000.jpg"_s;
        const QString address =
            await(service().uploadCompressedImage(u"school_logos"_s, path, picture(u"r.png"_s, Qt::red)));
        await(service().removeStoredObject(u"school_logos"_s, path));
        QCOMPARE(fetchPublic(address).object().value(u"statusCode"_s), QJsonValue(u"404"_s));
        // Gone already, or a name that could never be stored: nothing to do, and no error.
        await(service().removeStoredObject(u"school_logos"_s, path));
        await(service().removeStoredObject(u"school_logos"_s, u"../secret"_s));
        // Only a missing object is ignored; an unknown bucket still raises StorageError.
        QVERIFY_THROWS_EXCEPTION(supabase::StorageError,
                                 await(service().removeStoredObject(u"no_such_bucket"_s, path)));
    }

    void objectPathOfAnAddress_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("bucket");
        QTest::addColumn<std::optional<QString>>("path");
        // This address is only parsed, never fetched.
        const QString base = u"http://127.0.0.1:5/storage/v1/object/public/"_s;
        QTest::newRow("in the bucket") << base + u"school_logos/s1_17.jpg"_s << u"school_logos"_s
                                       << std::optional<QString>(u"s1_17.jpg"_s);
        QTest::newRow("nested path") << base + u"school_documents/s1/17.pdf"_s << u"school_documents"_s
                                     << std::optional<QString>(u"s1/17.pdf"_s);
        QTest::newRow("the last mention counts")
            << u"https://cdn/school_logos/x/school_logos/s1_1.jpg"_s << u"school_logos"_s
            << std::optional<QString>(u"s1_1.jpg"_s);
        QTest::newRow("another bucket")
            << base + u"avatars/logo_s1.png"_s << u"school_logos"_s << std::optional<QString>();
        QTest::newRow("bucket name inside a file name")
            << base + u"avatars/school_logos.png"_s << u"school_logos"_s << std::optional<QString>();
        QTest::newRow("nothing after the bucket")
            << base + u"school_logos/"_s << u"school_logos"_s << std::optional<QString>();
        QTest::newRow("empty address") << QString() << u"school_logos"_s << std::optional<QString>();
    }
    void objectPathOfAnAddress() {
        QFETCH(QString, address);
        QFETCH(QString, bucket);
        QFETCH(std::optional<QString>, path);
        // A static call: it needs no server and no sign-in.
        QCOMPARE(SupabaseDataService::storedObjectPath(address, bucket), path);
    }
};

// Registers the class with the project's test runner.
PIMBROOK_TEST_CLASS(SchoolSetupServiceTest)
#include "test_school_setup_service.moc"
