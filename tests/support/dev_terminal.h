#pragma once

// One desk against a real back-end (canteen-devserver): its own store, monitor, client and
// repositories on the system clock. Two of them are two terminals of the same shop.

#include "core/api/api_client.h"
#include "core/network/network_monitor.h"
#include "core/platform/clock.h"
#include "core/platform/memory_secure_store.h"
#include "core/storage/session_store.h"
#include "data/repositories/auth_repository.h"
#include "data/repositories/canteen_feature_repository.h"
#include "data/repositories/canteen_order_repository.h"
#include "data/repositories/canteen_repository.h"
#include "data/repositories/canteen_settlement_repository.h"
#include "scripted_connectivity_source.h"

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <cmath>

struct DevTerminal
{
    explicit DevTerminal(const QString &baseUrl)
        : api(ApiTransportSettings{baseUrl}, &session, &monitor, Clock::system())
    {
        QCoro::waitFor(monitor.start());
    }

    // Signs the terminal in as one of the seed's accounts (its "username" and "password").
    void signIn(const QJsonObject &account)
    {
        AuthRepository auth(&api, &session);
        const QString token =
            QCoro::waitFor(auth.login(account.value("username").toString(), account.value("password").toString()));
        QCoro::waitFor(session.save(token));
    }

    MemorySecureStore storage;
    SessionStore session{&storage};
    ScriptedConnectivitySource connectivity;
    NetworkMonitor monitor{&connectivity};
    ApiClient api;
    CanteenRepository catalogue{&api};
    CanteenOrderRepository orders{&api};
    CanteenSettlementRepository settlement{&api};
    CanteenFeatureRepository features{&api};
};

// Two amounts in yuan are the same to the fen.
inline bool sameFen(double a, double b)
{
    return std::abs(a - b) < 0.005;
}
