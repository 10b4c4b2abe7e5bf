#pragma once

// A speech engine that says nothing and records what it was asked, in order. Operations named in
// `failing` throw.

#include "services/tour/speech_engine.h"

#include <QSet>
#include <QStringList>
#include <functional>

using namespace Qt::StringLiterals;

class RecordingSpeechEngine : public SpeechEngine {
public:
    QStringList calls;
    QSet<QString> failing;
    QList<SpeechVoice> availableVoices;
    // Called after each recorded operation (tests act at a precise moment of the tour).
    std::function<void(const QString& call)> onCall;

    QStringList spoken() const {
        QStringList texts;
        for (const QString& call : calls)
            if (call.startsWith(QStringLiteral("speak "))) texts.append(call.mid(6));
        return texts;
    }
    // Everything but the stops (which every step and sentence begins with).
    QStringList callsWithoutStops() const {
        QStringList result;
        for (const QString& call : calls)
            if (call != QStringLiteral("stop")) result.append(call);
        return result;
    }

    QCoro::Task<> setLanguage(const QString& tag) override { return record(u"setLanguage"_s, tag); }
    QCoro::Task<> setRate(double rate) override { return record(u"setRate"_s, QString::number(rate)); }
    QCoro::Task<> setVolume(double volume) override {
        return record(u"setVolume"_s, QString::number(volume));
    }
    QCoro::Task<> setPitch(double pitch) override { return record(u"setPitch"_s, QString::number(pitch)); }
    QCoro::Task<QList<SpeechVoice>> voices() override {
        calls.append(u"voices"_s);
        if (failing.contains(u"voices"_s)) throw SpeechError(u"no voices"_s);
        co_return availableVoices;
    }
    QCoro::Task<> setVoice(const QString& name, const QString& locale) override {
        return record(u"setVoice"_s, name + u' ' + locale);
    }
    QCoro::Task<> speak(const QString& text) override { return record(u"speak"_s, text); }
    QCoro::Task<> stop() override { return record(u"stop"_s, QString()); }

private:
    QCoro::Task<> record(QString operation, QString argument) {
        calls.append(argument.isNull() ? operation : operation + u' ' + argument);
        if (onCall) onCall(calls.last());
        if (failing.contains(operation)) throw SpeechError(operation + u" refused"_s);
        co_return;
    }
};
