// The composer's keys: Enter (or the keypad's) asks to send and keeps the text for the page to take;
// Shift+Enter starts a new line where the cursor is.

#include "screens/shared/chat/chat_composer.h"
#include "test_registry.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class ChatComposerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Four rows cover Return and keypad Enter, each with and without Shift. The text column is
    // what the field holds after typing "Cia", then the key, then "o". Keypad Enter carries
    // KeypadModifier, so the Shift row for it must combine both modifiers.
    void enterSendsShiftEnterAddsALine_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("sends");
        QTest::addColumn<QString>("text");
        QTest::newRow("Enter sends") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << 1 << u"Ciao"_s;
        QTest::newRow("keypad Enter sends")
            << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 1 << u"Ciao"_s;
        QTest::newRow("Shift+Enter adds a line")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 0 << u"Cia\no"_s;
        QTest::newRow("Shift+keypad Enter adds a line")
            << int(Qt::Key_Enter) << (Qt::ShiftModifier | Qt::KeypadModifier) << 0 << u"Cia\no"_s;
    }
    // Worked case for Enter: "Cia" is typed, Enter emits sendRequested once and inserts nothing,
    // and "o" follows, giving "Ciao". For Shift+Enter no signal fires and a line break lands at
    // the cursor, giving "Cia\no".
    void enterSendsShiftEnterAddsALine() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, sends);
        QFETCH(QString, text);
        ChatComposer composer;
        composer.resize(400, 80);
        composer.show();
        // Key clicks reach the field only once the window is active, so the test waits for
        // activation and fails early if it never comes.
        QApplication::setActiveWindow(&composer);
        QVERIFY(QTest::qWaitForWindowActive(&composer));
        // The spy is attached before any key, so it counts every emission the key causes.
        QSignalSpy sent(&composer, &ChatComposer::sendRequested);
        composer.field()->setFocus();
        QTest::keyClicks(composer.field(), u"Cia"_s);
        QTest::keyClick(composer.field(), Qt::Key(key), modifiers);
        QTest::keyClicks(composer.field(), u"o"_s); // typed where the cursor stands after the key
        QCOMPARE(sent.size(), sends);
        QCOMPARE(composer.text(), text);
        // Focus stays in the field after either key, which is why the trailing "o" lands there.
        QVERIFY(composer.field()->hasFocus());
    }
};

PIMBROOK_TEST_CLASS(ChatComposerTest)
#include "test_chat_composer.moc"
