#pragma once

// What the guided tours need from a text-to-speech engine. Every operation is awaited and throws
// SpeechError when the engine refuses it, so the tour decides which failures to log and which to
// ignore. Rates and pitches use the tours' own scale: rate 0..1 with 0.5 the normal speed, pitch
// 0.5..2 with 1 the normal pitch, volume 0..1.

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>
#include <stdexcept>

struct SpeechVoice {
    QString name;
    std::optional<QString> locale;   // e.g. "it-IT"
    std::optional<QString> language; // e.g. "it"; engines that give no locale may give this

    bool operator==(const SpeechVoice&) const = default;
};

class SpeechError : public std::runtime_error {
public:
    explicit SpeechError(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

class SpeechEngine {
public:
    virtual ~SpeechEngine() = default;

    virtual QCoro::Task<> setLanguage(const QString& bcp47) = 0;
    virtual QCoro::Task<> setRate(double rate) = 0;
    virtual QCoro::Task<> setVolume(double volume) = 0;
    virtual QCoro::Task<> setPitch(double pitch) = 0;
    virtual QCoro::Task<QList<SpeechVoice>> voices() = 0;
    virtual QCoro::Task<> setVoice(const QString& name, const QString& locale) = 0;
    // Completes once the engine has started the text (not when it has finished saying it).
    virtual QCoro::Task<> speak(const QString& text) = 0;
    // Completes once the engine has gone quiet.
    virtual QCoro::Task<> stop() = 0;
};
