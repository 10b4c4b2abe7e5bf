/*
 * Checks how ErrorHandler turns failures into the Italian sentences users see, and how showError
 * places them on a page. makeError builds an exception_ptr from a kind name, a message and a code.
 * The data-driven test passes each row to both getMessage overloads, the exception_ptr one and the
 * std::exception reference one, which must agree. Other tests cover the plain-text overload,
 * accountErrors::isEmailTaken, and showError's red snackbars read off the page's window. cleanup
 * removes every top-level widget between tests.
 */
#include "services/data/guarded_write.h"
#include "supabase/supabase_error.h"
#include "test_registry.h"
#include "widgets/account_errors.h"
#include "widgets/error_handler.h"
#include "widgets/snackbar.h"

#include <QLabel>
#include <QTest>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Maps a kind name to a thrown object. For data errors an empty code gives status 0 and any code
// gives 400. For functions errors the code column is the status, so "422" gives 422 and an empty
// code gives 500. "tls" is a network error tagged tls. "unknown" wraps an int, which is no
// std::exception. An unrecognised kind returns a null exception_ptr.
std::exception_ptr makeError(const QString& kind, const QString& message, const QString& code) {
    if (kind == u"auth"_s) return std::make_exception_ptr(supabase::AuthError(400, code, message));
    if (kind == u"data"_s)
        return std::make_exception_ptr(supabase::PostgrestError(code.isEmpty() ? 0 : 400, code, message));
    if (kind == u"network"_s) return std::make_exception_ptr(supabase::NetworkError(message));
    if (kind == u"tls"_s) return std::make_exception_ptr(supabase::NetworkError(message, u"tls"_s));
    if (kind == u"storage"_s) return std::make_exception_ptr(supabase::StorageError(400, code, message));
    if (kind == u"functions"_s)
        return std::make_exception_ptr(
            supabase::FunctionsError(code.isEmpty() ? 500 : code.toInt(), message, message));
    if (kind == u"runtime"_s) return std::make_exception_ptr(std::runtime_error(message.toStdString()));
    if (kind == u"unknown"_s) return std::make_exception_ptr(42);
    return {};
}

// Expected sentences shared by several rows. They are compared exactly, punctuation included.
const QString kDuplicate = u"Elemento già esistente. Controlla di non aver inserito un duplicato."_s;
const QString kLinked = u"Operazione negata. Questo elemento è collegato ad altri dati."_s;
const QString kUpdating =
    u"Stiamo aggiornando il sistema, per favore riprova più tardi (manca una colonna nel database)."_s;
const QString kSession = u"Sessione scaduta. Per favore, effettua di nuovo il login."_s;
const QString kAccountExists = u"Esiste già un account con questa email."_s;
const QString kNoConnection = u"Nessuna connessione internet. Controlla la tua rete."_s;
const QString kServerSilent = u"Il server della scuola non risponde. Controlla che il computer della "
                              u"segreteria sia acceso e collegato alla rete, poi riprova."_s;
const QString kGeneric = u"Si è verificato un errore inaspettato. Riprova più tardi."_s;

} // namespace

class ErrorHandlerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Schedules every top-level widget for deletion and flushes the deferred deletes, so snackbars
    // or windows left by one test cannot show up in the next test's lookups.
    void cleanup() {
        for (auto* w : QApplication::topLevelWidgets())
            w->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void messageForEachErrorKind_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");

        // Authentication: substring tests on the lower-cased message.
        QTest::newRow("auth invalid credentials")
            << u"auth"_s << u"Invalid login credentials"_s << u"invalid_credentials"_s
            << u"Credenziali non valide. Controlla email e password."_s;
        // Matching on auth messages ignores case, so the capitalised text maps to the same
        // sentence.
        QTest::newRow("auth invalid credentials in capitals")
            << u"auth"_s << u"INVALID LOGIN CREDENTIALS"_s << QString()
            << u"Credenziali non valide. Controlla email e password."_s;
        QTest::newRow("auth already registered")
            << u"auth"_s << u"User already registered"_s << QString() << kAccountExists;
        QTest::newRow("auth already exists")
            << u"auth"_s << u"A user with this email address already exists"_s << u"email_exists"_s
            << kAccountExists;
        QTest::newRow("auth email not confirmed")
            << u"auth"_s << u"Email not confirmed"_s << QString()
            << u"Email non confermata. Controlla la tua casella di posta."_s;
        QTest::newRow("auth short password")
            << u"auth"_s << u"Password should be at least 6 characters."_s << u"weak_password"_s
            << u"La password deve avere almeno 6 caratteri."_s;
        // An unmatched auth message is passed through after a fixed prefix, with its original
        // capitals kept.
        QTest::newRow("auth other keeps capitals")
            << u"auth"_s << u"Token Has Expired Or Is Invalid"_s << QString()
            << u"Errore di autenticazione: Token Has Expired Or Is Invalid"_s;
        // For auth errors a JWT message stays an authentication error. The session sentence is
        // only produced for data and functions errors.
        QTest::newRow("auth jwt is not a session message")
            << u"auth"_s << u"invalid JWT"_s << QString() << u"Errore di autenticazione: invalid JWT"_s;

        // Data API: missing column first, then the codes, then the token.
        QTest::newRow("data duplicate")
            << u"data"_s << u"duplicate key value violates unique constraint"_s << u"23505"_s << kDuplicate;
        // The code decides here: 23505 is the duplicate sentence and 23503 the linked one.
        QTest::newRow("data linked") << u"data"_s << u"violates foreign key constraint"_s << u"23503"_s
                                     << kLinked;
        QTest::newRow("data missing column")
            << u"data"_s << u"Could not find the 'foo' column of 'children' in the schema cache"_s
            << u"PGRST204"_s << kUpdating;
        // The missing-column test comes before the codes, so it wins even with 23505, and it
        // ignores case ("COLUMN").
        QTest::newRow("data missing column wins over 23505")
            << u"data"_s << u"could not find the bar COLUMN"_s << u"23505"_s << kUpdating;
        // "could not find" without "column" falls through to the generic database sentence, which
        // quotes the code.
        QTest::newRow("data could-not-find without column")
            << u"data"_s << u"Could not find the function"_s << u"PGRST202"_s
            << u"Errore database: qualcosa è andato storto. Riprova più tardi. (Codice: PGRST202)"_s;
        // JWT and JWSError tokens give the session sentence. The rows below show that 23505 and
        // 23503 are checked first.
        QTest::newRow("data jwt expired") << u"data"_s << u"JWT expired"_s << u"PGRST301"_s << kSession;
        QTest::newRow("data jwserror")
            << u"data"_s << u"JWSError JWSInvalidSignature"_s << u"PGRST301"_s << kSession;
        QTest::newRow("data jwt loses to 23505")
            << u"data"_s << u"jwt duplicate"_s << u"23505"_s << kDuplicate;
        QTest::newRow("data jwt loses to 23503") << u"data"_s << u"jwt linked"_s << u"23503"_s << kLinked;
        // A refusal of the access rules is a sentence, never a code; a decision the backend found stale
        // is the stale sentence, only for its exact code and opening words.
        QTest::newRow("data refused") << u"data"_s << u"new row violates row-level security policy"_s
                                      << u"42501"_s << ErrorHandler::refusedMessage();
        QTest::newRow("data changed meanwhile")
            << u"data"_s << u"changed meanwhile: the account was approved"_s << u"P0001"_s
            << StaleWriteError::message();
        // With 42501 the refusal sentence wins over the stale opening words.
        QTest::newRow("data changed meanwhile, other code")
            << u"data"_s << u"changed meanwhile: x"_s << u"42501"_s << ErrorHandler::refusedMessage();
        // The stale sentence needs the message to open with those words, so a leading "not" gives
        // the generic database sentence.
        QTest::newRow("data raised otherwise")
            << u"data"_s << u"not changed meanwhile: x"_s << u"P0001"_s
            << u"Errore database: qualcosa è andato storto. Riprova più tardi. (Codice: P0001)"_s;
        QTest::newRow("data other code") << u"data"_s << u"relation \"x\" does not exist"_s << u"42P01"_s
                                         << u"Errore database: qualcosa è andato storto. Riprova più tardi. "
                                            u"(Codice: 42P01)"_s;
        // A missing code is quoted as "null" in the sentence.
        QTest::newRow("data no code") << u"data"_s << u"something broke"_s << QString()
                                      << u"Errore database: qualcosa è andato storto. Riprova più tardi. "
                                         u"(Codice: null)"_s;
        // The code is compared exactly: 235050 does not count as 23505 even though it starts with
        // it.
        QTest::newRow("data code compared exactly")
            << u"data"_s << u"x"_s << u"235050"_s
            << u"Errore database: qualcosa è andato storto. Riprova più "
               u"tardi. (Codice: 235050)"_s;

        // Anything else: network markers (case kept), otherwise the generic sentence.
        QTest::newRow("no answer from the school's server")
            << u"network"_s << u"Connection refused"_s << QString() << kServerSilent;
        // A network error tagged tls gets its own sentence, separate from the silent-server one.
        QTest::newRow("a certificate that is not the school's: ask the office, name no setting")
            << u"tls"_s << u"The host name did not match"_s << QString()
            << u"Il server non ha il certificato della scuola: connessione rifiutata per proteggere i tuoi "
               u"dati. Chiedi alla segreteria di aggiornare le impostazioni di questo computer."_s;
        // A marker anywhere in a plain runtime error gives the no-connection sentence.
        QTest::newRow("socket marker")
            << u"runtime"_s << u"SocketException: Connection reset by peer"_s << QString() << kNoConnection;
        QTest::newRow("host lookup marker")
            << u"runtime"_s << u"Failed host lookup: 'school.example'"_s << QString() << kNoConnection;
        // Marker matching keeps case, so a lower-case marker falls through to the generic
        // sentence, unlike the auth matching.
        QTest::newRow("marker in lower case")
            << u"runtime"_s << u"failed host lookup"_s << QString() << kGeneric;
        // The app's own runtime messages are not shown. They become the generic sentence.
        QTest::newRow("own error") << u"runtime"_s << u"Nessun bambino selezionato"_s << QString()
                                   << kGeneric;
        // A storage error is not a data error, so a JWT message there gives the generic sentence.
        QTest::newRow("storage error is not a data error")
            << u"storage"_s << u"jwt expired"_s << u"403"_s << kGeneric;
        // With an empty code the status is 500, which no account-service rule matches.
        QTest::newRow("functions error") << u"functions"_s << u"boom"_s << QString() << kGeneric;
        // The account service's refusals, as it words them (status in the code column).
        const QString weak =
            uR"({"code":422,"error_code":"weak_password","msg":"Password should be at least 6 characters."})"_s;
        const QString taken = u"Questa e-mail appartiene già a un altro account."_s;
        // The password sentence comes from the embedded body whatever the prefix is, as the reset
        // row shows.
        QTest::newRow("account service: short password, family")
            << u"functions"_s << u"Signup failed: "_s + weak << u"422"_s
            << u"La password deve avere almeno 6 caratteri."_s;
        QTest::newRow("account service: short password, reset")
            << u"functions"_s << u"Reset password failed: "_s + weak << u"422"_s
            << u"La password deve avere almeno 6 caratteri."_s;
        // Both the Italian 409 text and an email_exists code under 422 map to the same taken-email
        // sentence.
        QTest::newRow("account service: e-mail of a profile")
            << u"functions"_s << u"email già registrata"_s << u"409"_s << taken;
        QTest::newRow("account service: e-mail of an account")
            << u"functions"_s
            << uR"(Educator Signup failed: {"code":422,"error_code":"email_exists","msg":"A user"})"_s
            << u"422"_s << taken;
        // A user_not_found code in the body gives the account-not-found sentence.
        QTest::newRow("account service: account gone")
            << u"functions"_s
            << uR"(Update email failed: {"code":404,"error_code":"user_not_found","msg":"User not found"})"_s
            << u"404"_s << u"Account non trovato."_s;
        QTest::newRow("account service: refused caller") << u"functions"_s << u"operazione non consentita"_s
                                                         << u"403"_s << u"Operazione non consentita."_s;
        // Invalid JWT with status 401 gives the session sentence, as it does for data errors.
        QTest::newRow("account service: expired session")
            << u"functions"_s << u"Invalid JWT"_s << u"401"_s << kSession;
        // The int thrown by the unknown kind still maps to the generic sentence.
        QTest::newRow("not an exception") << u"unknown"_s << QString() << QString() << kGeneric;
    }
    // True for the functions 409 text and for the email_exists code. False for another functions
    // error, for an auth error carrying the same words, and for a null exception_ptr.
    void emailTakenIsToldApart() {
        QVERIFY(accountErrors::isEmailTaken(makeError(u"functions"_s, u"email già registrata"_s, u"409"_s)));
        QVERIFY(accountErrors::isEmailTaken(
            makeError(u"functions"_s, uR"(Signup failed: {"error_code":"email_exists"})"_s, u"422"_s)));
        QVERIFY(!accountErrors::isEmailTaken(makeError(u"functions"_s, u"boom"_s, u"500"_s)));
        // An authentication refusal of the user's own sign-up is not the account service's.
        QVERIFY(!accountErrors::isEmailTaken(makeError(u"auth"_s, u"email già registrata"_s, QString())));
        QVERIFY(!accountErrors::isEmailTaken(std::exception_ptr()));
    }

    void messageForEachErrorKind() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(QString, code);
        QFETCH(QString, expected);

        // The same error goes first to the exception_ptr overload. It is then rethrown so the
        // std::exception overload can be checked on it too. The int from the unknown kind lands in
        // catch(...) and skips the second check.
        const auto error = makeError(kind, message, code);
        QCOMPARE(ErrorHandler::getMessage(error), expected);
        // The reference overload classifies the same way.
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            QCOMPARE(ErrorHandler::getMessage(e), expected);
        } catch (...) {
        }
    }

    // Empty and ordinary text give the generic sentence. Either marker anywhere in the text gives
    // the no-connection sentence.
    void plainTextIsTestedForNetworkMarkers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sentence") << u"Qualcosa non va"_s << kGeneric;
        QTest::newRow("empty") << QString() << kGeneric;
        QTest::newRow("socket marker") << u"xx SocketException yy"_s << kNoConnection;
        QTest::newRow("lookup marker") << u"Failed host lookup"_s << kNoConnection;
    }
    void plainTextIsTestedForNetworkMarkers() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ErrorHandler::getMessage(text), expected);
    }

    // Waiting until the window is exposed makes the page count as shown; a hidden page gets no
    // snackbar, as the last test checks.
    void showErrorShowsRedSnackbarOnShownPage() {
        QWidget window;
        window.resize(400, 600);
        auto* page = new QWidget(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // One error is passed as an exception object and the other as an exception_ptr. Both
        // snackbars are found on the window, in the order they were shown, and both use the Error
        // kind.
        ErrorHandler::showError(page, supabase::PostgrestError(409, u"23505"_s, u"dup"_s));
        ErrorHandler::showError(page, std::make_exception_ptr(supabase::NetworkError(u"refused"_s)));
        QCOMPARE(Snackbar::messages(&window), (QStringList{kDuplicate, kServerSilent}));
        const auto bars = window.findChildren<Snackbar*>();
        QCOMPARE(bars.size(), 2);
        for (auto* bar : bars)
            QCOMPARE(bar->kind(), SnackbarKind::Error);
    }

    // The page's own Italian lead-in, then the sentence: the backend's English never shows.
    void showErrorKeepsThePageLeadIn() {
        QWidget window;
        window.resize(400, 600);
        auto* page = new QWidget(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The lead-in is put in front of the mapped sentence, so the backend's English message
        // never appears.
        ErrorHandler::showError(
            page, supabase::PostgrestError(403, u"42501"_s, u"new row violates row-level security policy"_s),
            u"Errore durante l'invio: "_s);
        QCOMPARE(Snackbar::messages(&window),
                 QStringList{u"Errore durante l'invio: "_s + ErrorHandler::refusedMessage()});
    }

    // Both a hidden page and a null page leave the window without any snackbar.
    void showErrorOnClosedPageDoesNothing() {
        QWidget window;
        auto* page = new QWidget(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        page->hide();
        ErrorHandler::showError(page, u"SocketException"_s);
        ErrorHandler::showError(nullptr, std::runtime_error("late"));
        QVERIFY(Snackbar::messages(&window).isEmpty());
    }
};

PIMBROOK_TEST_CLASS(ErrorHandlerTest)
#include "test_error_handler.moc"
