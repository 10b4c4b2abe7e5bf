#pragma once

// The tours' speaker on top of QTextToSpeech. When the system has no speech engine installed it
// stays silent: every operation succeeds and nothing is said.

#include "services/tour/speech_engine.h"

#include <QPointer>
#include <QTextToSpeech>

class QtSpeechEngine : public SpeechEngine {
public:
    QtSpeechEngine();
    ~QtSpeechEngine() override;

    bool isSilent() const { return !m_tts; }

    QCoro::Task<> setLanguage(const QString& bcp47) override;
    QCoro::Task<> setRate(double rate) override;
    QCoro::Task<> setVolume(double volume) override;
    QCoro::Task<> setPitch(double pitch) override;
    QCoro::Task<QList<SpeechVoice>> voices() override;
    QCoro::Task<> setVoice(const QString& name, const QString& locale) override;
    QCoro::Task<> speak(const QString& text) override;
    QCoro::Task<> stop() override;

private:
    void throwIfBroken() const;

    // Owned by the application object, so it never outlives it.
    QPointer<QTextToSpeech> m_tts;
};
