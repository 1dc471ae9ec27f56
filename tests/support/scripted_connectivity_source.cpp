/*
 * Counts each call, then answers as scripted, with no value for Unknown; Fails leaves the switch
 * and throws to the awaiting caller.
 */
#include "scripted_connectivity_source.h"

#include <stdexcept>

QCoro::Task<std::optional<bool>> ScriptedConnectivitySource::current()
{
    ++m_readings;
    switch (m_reading) {
    case Reading::Online: co_return true;
    case Reading::Offline: co_return false;
    case Reading::Unknown: co_return std::nullopt;
    case Reading::Fails: break;
    }
    throw std::runtime_error("connectivity service unavailable");
}
