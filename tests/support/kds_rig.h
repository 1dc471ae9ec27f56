/*
 * Gives tests of the kitchen board their request paths, the JSON the fake back-end answers with,
 * and a rig that wires the real repository, voice and notifier to test doubles. A test queues
 * answers built with KdsJson on the rig's backend, drives kds, then compares log() with the
 * expected requests.
 */
#pragma once

#include "core/platform/memory_secure_store.h"
#include "core/voice/pickup_voice.h"
#include "core/voice/voice_preference.h"
#include "data/repositories/canteen_order_repository.h"
#include "state/kds_notifier.h"

#include "repository_rig.h"
#include "scripted_speech_engine.h"
#include "task_wait.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

// Paths of the kitchen board as the back-end serves them.
namespace KdsPaths {
inline const QString base = QStringLiteral("/api/merchant/canteen/v1");
inline const QString board = base + QStringLiteral("/dish_orders/kds_board");
inline QString increment(qint64 itemId)
{
    // Item 5 gives base + "/dish_order_items/5/increment".
    return base + QStringLiteral("/dish_order_items/%1/increment").arg(itemId);
}
inline QString pickUpItem(qint64 itemId)
{
    return base + QStringLiteral("/dish_order_items/%1/pick_up").arg(itemId);
}
inline QString pickUpOrder(qint64 orderId)
{
    return base + QStringLiteral("/dish_orders/%1/pick_up").arg(orderId);
}
} // namespace KdsPaths

// Board records as the back-end sends them.
namespace KdsJson {
inline QJsonObject item(qint64 id, const QString &dish, qint64 quantity = 1, qint64 completed = 0,
                        const QString &status = QStringLiteral("cooking"))
{
    return {
        {"id", id}, {"dish_name", dish}, {"quantity", quantity}, {"completed_quantity", completed}, {"status", status}};
}
inline QJsonObject order(qint64 id, const QJsonArray &items, const QJsonObject &extra = {})
{
    // Id 7 gives trade_no "T20260007" and pickup_no "A7". total_quantity is a fixed 2, not summed
    // from items, so a test that depends on it passes its own in extra.
    QJsonObject order{{"order_id", id},
                      {"trade_no", QStringLiteral("T2026000%1").arg(id)},
                      {"pickup_no", QStringLiteral("A%1").arg(id)},
                      {"order_type", "pickup"},
                      {"total_quantity", 2},
                      {"items", items}};
    // Runs last, so that a key in extra replaces the default of the same name.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        order.insert(it.key(), it.value());
    return order;
}
inline QJsonObject board(qint64 orders, qint64 quantity, const QJsonArray &rows = {})
{
    // The two totals are sent as given and may differ from what rows add up to.
    return {{"todo_order_count", orders}, {"todo_quantity", quantity}, {"orders", rows}};
}
} // namespace KdsJson

// The kitchen board's holder over the rig's client, a scripted speech engine and the voice switch
// in memory.
struct KdsRig : RepositoryRig
{
    // Declaration order matters: each member takes pointers to ones above it, and kds, being last,
    // is destroyed before everything it uses.
    CanteenOrderRepository orders{&client};
    ScriptedSpeechEngine engine;
    // The lambda keeps the rig's address, so the rig has to stay where it was built.
    PickupVoice voice{[this] { return &engine; }};
    MemorySecureStore voiceStorage;
    SecureVoicePreference preference{&voiceStorage};
    KdsNotifier kds{&orders, &voice, &preference};

    // Requests of the log as "METHOD path?query" lines, in order (the sub-shop left out).
    QStringList log() const
    {
        QStringList out;
        for (const FakeRequest &r : backend.requests()) {
            // Cuts as many characters as base has, so a board request reads
            // "/dish_orders/kds_board" after its method.
            QString line = QString::fromLatin1(r.method) + u' ' + r.path.mid(KdsPaths::base.size());
            if (const QString scope = r.queryValue(QStringLiteral("scope")); !scope.isEmpty())
                line += QStringLiteral("?scope=") + scope;
            out << line;
        }
        return out;
    }
};
