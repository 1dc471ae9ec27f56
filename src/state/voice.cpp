/*
 * Builds the objects behind the spoken pickup calls through factories that the registry runs for
 * entries it does not hold yet.
 */
#include "state/voice.h"

#include "core/registry/registry.h"
#include "core/storage/session_store.h"
#include "core/voice/pickup_voice.h"
#include "core/voice/system_speech_engine.h"
#include "core/voice/voice_preference.h"

SpeechEngine *speechEngineProvider()
{
    Registry &registry = Registry::instance();
    return registry.get<SpeechEngine>(QStringLiteral("speechEngineProvider"), Registry::Scope::Process,
                                      [&registry] { return new SystemSpeechEngine(nullptr, {}, &registry); });
}

PickupVoice *pickupVoiceProvider()
{
    Registry &registry = Registry::instance();
    // Passes the getter itself, not its result: a pointer taken here would tie the voice to one
    // engine even after the entry was replaced.
    return registry.get<PickupVoice>(QStringLiteral("pickupVoiceProvider"), Registry::Scope::Process,
                                     [&registry] { return new PickupVoice(&speechEngineProvider, &registry); });
}

VoicePreference *voicePreferenceProvider()
{
    Registry &registry = Registry::instance();
    return registry.get<VoicePreference>(
        QStringLiteral("voicePreferenceProvider"), Registry::Scope::Process,
        [&registry] { return new SecureVoicePreference(SessionStore::instance()->storage(), &registry); });
}
