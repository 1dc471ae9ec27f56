#pragma once

class PickupVoice;
class SpeechEngine;
class VoicePreference;

// Registry entries of the spoken pickup calls, each created on first use and kept for the run.
// Tests put a scripted engine under "speechEngineProvider" (Registry::put) before the first call.
// The engine of the platform's speech service; nothing of it is loaded before it first speaks.
SpeechEngine *speechEngineProvider();
// Speaks through whatever engine "speechEngineProvider" holds at the time of each call.
PickupVoice *pickupVoiceProvider();
// The voice switch in the session store's secure storage.
VoicePreference *voicePreferenceProvider();
