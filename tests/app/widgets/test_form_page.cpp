// A form over a typed record (FormFields) with its save (FormSave), against the in-process server: the
// record in and out as typed, a field in error below the fold brought into view and focused, a write the
// server refuses, and a double click that saves once.

#include "refusing_front.h"
#include "screen_harness.h"
#include "services/data/supabase_data_service.h"
#include "services/providers/providers.h"
#include "settle.h"
#include "test_registry.h"
#include "utils/run_detached.h"
#include "widgets/form_fields.h"
#include "widgets/form_save.h"
#include "widgets/progress_button.h"
#include "widgets/scrolling_column.h"
#include "widgets/snackbar.h"
#include "widgets/text_field.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

struct Contact {
    QString name;
    QString note;
    QString city;
    bool operator==(const Contact&) const = default;
};

// The school's name and city as a form: a tall note between them pushes the city below the fold.
class ContactPage : public QWidget {
    Q_OBJECT

public:
    // `ownSentence`: the page says a failure in a sentence of its own, as the sign-in pages do.
    ContactPage(const ScreenContext& context, QString schoolId, bool ownSentence = false)
        : m_context(context)
        , m_schoolId(std::move(schoolId)) {
        static const QList<FormField<Contact>> table{
            {u"name"_s, u"Nome"_s, 0, true, &Contact::name},
            {u"note"_s, u"Nota"_s, 0, false, &Contact::note},
            {u"city"_s, u"Città"_s, 0, true, &Contact::city},
        };
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        fields = std::make_unique<FormFields<Contact>>(table, content);
        column->addWidget(fields->field(u"name"_s));
        column->addWidget(fields->field(u"note"_s));
        column->addSpacing(2000);
        column->addWidget(fields->field(u"city"_s));
        saveButton = new ProgressButton(u"Salva"_s, content);
        column->addWidget(saveButton);
        scroll = scrollingColumn(content);
        auto* page = new QVBoxLayout(this);
        page->setContentsMargins(0, 0, 0, 0);
        page->addWidget(scroll);

        FormSave::Options options{.success = u"Salvato!"_s, .errorPrefix = u"Errore: "_s, .popAfter = true};
        if (ownSentence)
            options.shownInPlace = [this](std::exception_ptr) {
                Snackbar::show(this, u"Contatto non salvato."_s, SnackbarKind::Error);
                return true;
            };
        saving = new FormSave(this, context, std::move(options));
        saving->guard(fields->widgets());
        saving->setBusyLook([this](bool busy) { saveButton->setBusy(busy); });
        connect(saveButton, &QPushButton::clicked, this, [this] { runDetached(this, save()); });
    }

    QCoro::Task<> save() {
        if (!fields->validate()) co_return;
        const Contact typed = fields->value();
        const ScreenContext context = m_context;
        const QString schoolId = m_schoolId;
        auto write = [context, schoolId, typed]() -> QCoro::Task<> {
            const SupabaseDataService service = context.container().read(supabaseDataServiceProvider);
            const QJsonObject columns{{u"name"_s, typed.name}, {u"city"_s, typed.city}};
            co_await service.updateSchoolTenant(schoolId, columns);
        };
        auto running = saving->run(std::move(write));
        co_await std::move(running);
    }

    std::unique_ptr<FormFields<Contact>> fields;
    FormSave* saving = nullptr;
    ProgressButton* saveButton = nullptr;
    QScrollArea* scroll = nullptr;

private:
    ScreenContext m_context;
    QString m_schoolId;
};

} // namespace

class FormPageTest : public testsupport::ServerTest {
    Q_OBJECT

    ContactPage* open(testsupport::ScreenHarness& desk, bool ownSentence = false) {
        const QString school = m_school->schoolId;
        return desk.show<ContactPage>([school, ownSentence](const ScreenContext& c) -> QWidget* {
            return new ContactPage(c, school, ownSentence);
        });
    }
    std::unique_ptr<testsupport::ScreenHarness> deskThrough(testsupport::RefusingFront& front) {
        return std::make_unique<testsupport::ScreenHarness>(front.client(m_school->admin));
    }
    QString storedCity() {
        return m_server->rows(u"school_tenants"_s, u"id=eq."_s + m_school->schoolId)
            .first()
            .toObject()
            .value(u"city"_s)
            .toString();
    }

private Q_SLOTS:
    void initTestCase() { startServer(); }
    void init() {
        m_server->seed(u"school_tenants"_s, QJsonArray{QJsonObject{{u"id"_s, m_school->schoolId},
                                                                   {u"name"_s, u"Girasoli"_s},
                                                                   {u"city"_s, u"Milano"_s}}});
        clearLog();
    }

    // In and out as typed: blanks and surrounding spaces stay; the record's other members are kept.
    void recordGoesInAndOutAsTyped() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = open(desk);
        const Contact stored{u"  Girasoli "_s, QString(), u"Milano"_s};
        page->fields->setValue(stored);
        QCOMPARE(page->fields->field(u"name"_s)->text(), u"  Girasoli "_s);
        QCOMPARE(page->fields->field(u"city"_s)->lineEdit()->objectName(), u"cityLineEdit"_s);
        QCOMPARE(page->fields->value(), stored);
        page->fields->field(u"city"_s)->setText(u"   "_s);
        QCOMPARE(page->fields->value(Contact{u"x"_s, u"kept"_s, u"y"_s}),
                 (Contact{u"  Girasoli "_s, QString(), u"   "_s}));
        QVERIFY(page->fields->validate()); // blanks count as filled
    }

    // The first field in error, far below the fold, is scrolled into view and takes the focus; the
    // fields above it that are fine show nothing and nothing is written.
    void invalidFieldBelowTheFoldIsShownAndFocused() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = open(desk);
        page->fields->setValue({u"Girasoli"_s, QString(), QString()});
        QCOMPARE(page->scroll->verticalScrollBar()->value(), 0);
        QTest::mouseClick(page->saveButton, Qt::LeftButton);
        TextField* city = page->fields->field(u"city"_s);
        QCOMPARE(city->errorText(), u"Campo obbligatorio"_s);
        QCOMPARE(page->fields->field(u"name"_s)->errorText(), QString());
        QTRY_COMPARE(city->window()->focusWidget(), city->lineEdit());
        QVERIFY(page->scroll->verticalScrollBar()->value() > 0);
        const QRect inViewport(city->mapTo(page->scroll->viewport(), QPoint(0, 0)), city->size());
        QVERIFY(page->scroll->viewport()->rect().contains(inViewport));
        testsupport::settle(*m_server);
        QCOMPARE(requests(u"PATCH"_s, u"school_tenants"_s), 0);
        QVERIFY(desk.messages().isEmpty());
    }

    // A refused write: the error through the error handler, the page and what was typed kept, every
    // input usable again for another try.
    // The failure is said once: after the page's lead-in, or in the page's own sentence instead.
    void refusedSaveKeepsTheForm_data() {
        QTest::addColumn<bool>("ownSentence");
        QTest::addColumn<QString>("said");
        QTest::newRow("ErrorHandler's, after the lead-in") << false << u"Errore: "_s;
        QTest::newRow("the page's own") << true << u"Contatto non salvato."_s;
    }
    void refusedSaveKeepsTheForm() {
        QFETCH(bool, ownSentence);
        QFETCH(QString, said);
        testsupport::RefusingFront front(*m_server, [](const server::HttpExchange& e) {
            return e.method == "PATCH" && e.path.endsWith(u"/school_tenants"_s);
        });
        auto desk = deskThrough(front);
        auto* page = open(*desk, ownSentence);
        page->fields->setValue({u"Girasoli"_s, QString(), u"Torino"_s});
        QTest::mouseClick(page->saveButton, Qt::LeftButton);
        QVERIFY(page->saving->isSaving());
        QVERIFY(!page->fields->field(u"city"_s)->isEnabled());
        QTRY_COMPARE(desk->messages().size(), 1);
        QVERIFY2(desk->messages().first().startsWith(said), qPrintable(desk->messages().first()));
        QVERIFY(!page->saving->isSaving());
        QCOMPARE(desk->page<ContactPage>(), page);
        QCOMPARE(page->fields->field(u"city"_s)->text(), u"Torino"_s);
        QVERIFY(page->fields->field(u"city"_s)->isEnabled());
        QVERIFY(page->saveButton->isEnabled() && !page->saveButton->isBusy());
        QCOMPARE(storedCity(), u"Milano"_s);
    }

    // Two quick clicks: one write, one message, one pop.
    void doubleClickSavesOnce() {
        testsupport::ScreenHarness desk(*m_server, m_school->admin);
        auto* page = open(desk);
        page->fields->setValue({u"Girasoli"_s, QString(), u"Torino"_s});
        QTest::mouseClick(page->saveButton, Qt::LeftButton);
        runDetached(page, page->save()); // what a second click would start, whatever the button shows
        QTRY_COMPARE(desk.location(), u"/home"_s);
        testsupport::settle(*m_server);
        QCOMPARE(requests(u"PATCH"_s, u"school_tenants"_s), 1);
        QCOMPARE(desk.messages(), QStringList{u"Salvato!"_s});
        QCOMPARE(storedCity(), u"Torino"_s);
    }
};

PIMBROOK_TEST_CLASS(FormPageTest)
#include "test_form_page.moc"
