/*
 * Adapts QTextToSpeech to the tours' SpeechEngine. It scales the tours' rate and pitch into the
 * engine's range, lists voices across every locale, and turns the engine's error state into
 * SpeechError. With no engine installed m_tts stays null, and each operation returns at once.
 */
#include "services/tour/qt_speech_engine.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTextToSpeech>
#include <QVoice>

using namespace Qt::StringLiterals;

namespace {

QString localeTag(const QLocale& locale) {
    // QLocale names use an underscore ("it_IT"); voices are reported with a hyphen ("it-IT").
    return locale.name().replace(u'_', u'-');
}

} // namespace

QtSpeechEngine::QtSpeechEngine() {
    // Without an installed engine QTextToSpeech would only report errors; stay silent instead.
    if (!QTextToSpeech::availableEngines().isEmpty()) m_tts = new QTextToSpeech(QCoreApplication::instance());
}

QtSpeechEngine::~QtSpeechEngine() {
    // The application object is the parent too. If it was destroyed first, the QPointer is null
    // and this deletes nothing.
    delete m_tts.data();
}

void QtSpeechEngine::throwIfBroken() const {
    if (m_tts && m_tts->state() == QTextToSpeech::Error) throw SpeechError(m_tts->errorString());
}

QCoro::Task<> QtSpeechEngine::setLanguage(const QString& bcp47) {
    if (!m_tts) co_return;
    throwIfBroken();
    const QLocale wanted(bcp47);
    // An unsupported language throws and leaves the current locale as it was.
    if (!m_tts->availableLocales().contains(wanted))
        throw SpeechError(u"language %1 not available"_s.arg(bcp47));
    m_tts->setLocale(wanted);
}

// QTextToSpeech takes rate and pitch in -1..1 with 0 as normal.
QCoro::Task<> QtSpeechEngine::setRate(double rate) {
    if (!m_tts) co_return;
    throwIfBroken();
    // Rate 0.5 maps to 0, 0.45 to -0.1, 0 to -1 and 1 to 1.
    m_tts->setRate(std::clamp((rate - 0.5) * 2.0, -1.0, 1.0));
}

QCoro::Task<> QtSpeechEngine::setVolume(double volume) {
    if (!m_tts) co_return;
    throwIfBroken();
    m_tts->setVolume(std::clamp(volume, 0.0, 1.0));
}

QCoro::Task<> QtSpeechEngine::setPitch(double pitch) {
    if (!m_tts) co_return;
    throwIfBroken();
    // Above 1, one pitch unit is one engine unit; below 1 it is two. So 2 maps to 1, 0.5 to -1 and
    // 0.75 to -0.5.
    const double scaled = pitch >= 1.0 ? (pitch - 1.0) : (pitch - 1.0) * 2.0;
    m_tts->setPitch(std::clamp(scaled, -1.0, 1.0));
}

QCoro::Task<QList<SpeechVoice>> QtSpeechEngine::voices() {
    QList<SpeechVoice> result;
    if (!m_tts) co_return result;
    throwIfBroken();
    // Voices belong to locales; ask each one so that voices of other languages are listed too.
    for (const QLocale& locale : m_tts->availableLocales()) {
        const QLocale previous = m_tts->locale();
        m_tts->setLocale(locale);
        for (const QVoice& voice : m_tts->availableVoices())
            result.append(SpeechVoice{voice.name(), localeTag(voice.locale()), std::nullopt});
        // The locale is restored after each one, so listing voices leaves the engine's language
        // unchanged.
        m_tts->setLocale(previous);
    }
    co_return result;
}

QCoro::Task<> QtSpeechEngine::setVoice(const QString& name, const QString& locale) {
    if (!m_tts) co_return;
    throwIfBroken();
    const QLocale wanted(locale);
    if (m_tts->locale() != wanted) m_tts->setLocale(wanted);
    for (const QVoice& voice : m_tts->availableVoices()) {
        if (voice.name() == name) {
            m_tts->setVoice(voice);
            co_return;
        }
    }
    throw SpeechError(u"voice %1 not available"_s.arg(name));
}

QCoro::Task<> QtSpeechEngine::speak(const QString& text) {
    if (!m_tts) co_return;
    throwIfBroken();
    m_tts->say(text);
    // Checked again after say(), so an engine that fell into its error state on this text throws
    // now.
    throwIfBroken();
}

QCoro::Task<> QtSpeechEngine::stop() {
    if (!m_tts) co_return;
    // There is no error check here, so stopping still works on a broken engine.
    m_tts->stop();
}
