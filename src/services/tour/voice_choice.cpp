/*
 * Narrows the engine's voices to those tagged Italian, then picks one by name preference; localeOf
 * gives the locale to select the picked voice with, falling back to "it-IT".
 */
#include "services/tour/voice_choice.h"

using namespace Qt::StringLiterals;

namespace VoiceChoice {

const QStringList& preferredNameFragments() {
    static const QStringList fragments{u"neural"_s,   u"premium"_s, u"enhanced"_s, u"alice"_s,
                                       u"federica"_s, u"paola"_s,   u"luca"_s,     u"it"_s};
    return fragments;
}

QList<SpeechVoice> italianVoices(const QList<SpeechVoice>& voices) {
    QList<SpeechVoice> result;
    for (const SpeechVoice& voice : voices) {
        // The locale wins over the language when both are set; with neither the tag is empty and
        // the voice is dropped.
        const QString tag = voice.locale ? *voice.locale : voice.language.value_or(QString());
        // A lower-case substring test, so "it-IT" and "IT_it" both pass.
        if (tag.toLower().contains(u"it"_s)) result.append(voice);
    }
    return result;
}

std::optional<SpeechVoice> choose(const QList<SpeechVoice>& voices) {
    const QList<SpeechVoice> italian = italianVoices(voices);
    // Fragments form the outer loop, so fragment order beats engine order: with "Luca" listed
    // before "Alice", Alice is chosen because "alice" comes earlier in the list.
    for (const QString& fragment : preferredNameFragments()) {
        for (const SpeechVoice& voice : italian) {
            if (voice.name.toLower().contains(fragment)) return voice;
        }
    }
    return std::nullopt;
}

QString localeOf(const SpeechVoice& voice) {
    if (voice.locale) return *voice.locale;
    if (voice.language) return *voice.language;
    return u"it-IT"_s;
}

} // namespace VoiceChoice
