#pragma once

// Picks the Italian voice the tours speak with, out of whatever voices the engine offers.

#include "services/tour/speech_engine.h"

#include <QStringList>
#include <optional>

namespace VoiceChoice {

// Lower-case name fragments in order of preference: markers of the better voice families first,
// then well-known Italian voice names, and last the bare language code.
const QStringList& preferredNameFragments();

// The voices whose locale (or, without a locale, language) contains "it", in the engine's order.
QList<SpeechVoice> italianVoices(const QList<SpeechVoice>& voices);

// The voice matching the earliest fragment, and among those the engine's first; nullopt keeps the
// engine's default voice.
std::optional<SpeechVoice> choose(const QList<SpeechVoice>& voices);

// The locale to select a chosen voice with: its locale, else its language, else "it-IT".
QString localeOf(const SpeechVoice& voice);

} // namespace VoiceChoice
