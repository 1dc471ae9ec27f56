#pragma once

#include "core/api/api_client.h"
#include "core/platform/memory_secure_store.h"
#include "core/storage/session_store.h"
#include "data/models/model_read_error.h"

#include "fake_backend.h"
#include "manual_clock.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// A client against a fresh fake back-end, with its own session store (no network monitor: always
// online). Repositories under test are built over `client`.
struct RepositoryRig
{
    FakeBackend backend;
    ManualClock clock;
    MemorySecureStore storage;
    SessionStore session{&storage};
    ApiClient client{ApiTransportSettings{backend.baseUrl()}, &session, nullptr, &clock};

    // The sub-shop the session holds in memory; an invalid QVariant clears it.
    void setSubShop(const QVariant &id)
    {
        QCoro::waitFor(session.saveSubShopId(id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt));
    }

    // A request runs its connect time-out on this clock until the client has seen it leave, which
    // can be after the back-end has received it; a jump of the clock past that time-out meanwhile
    // would call it off and read again. Waits until no request made at the clock's present
    // moment is still connecting.
    bool waitUntilSent()
    {
        const qint64 connectDue = clock.monotonicMs() + ApiTransportSettings().connectTimeout.count();
        return QTest::qWaitFor([&] { return !clock.dueTimes().contains(connectDue); }, 5000);
    }
};

// One repository operation of a table row: it calls the repository and describes the result in
// a short text the row compares ("order 7", "2 cards: 3,5", "done").
template<typename Repository> struct RepositoryOp
{
    std::function<QCoro::Task<QString>(Repository &)> run;
};

// Runs an operation to its end. A failure becomes its description: "ApiException: <message>"
// or "ModelReadError" (a malformed answer, deliberately not an ApiException).
inline QString finishOp(QCoro::Task<QString> task)
{
    auto guarded = [](QCoro::Task<QString> inner) -> QCoro::Task<QString> {
        try {
            co_return co_await std::move(inner);
        } catch (const ApiException &e) {
            co_return QStringLiteral("ApiException: ") + e.message();
        } catch (const ModelReadError &) {
            co_return QStringLiteral("ModelReadError");
        }
    };
    return QCoro::waitFor(guarded(std::move(task)));
}

// The columns of a repository's operations table.
template<typename Repository> void addRepositoryColumns()
{
    QTest::addColumn<RepositoryOp<Repository>>("op");
    QTest::addColumn<QVariant>("subShop"); // sub-shop in the session, invalid for none
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<FakeAnswer>("answer");
    QTest::addColumn<QByteArray>("query"); // raw, as sent
    QTest::addColumn<QByteArray>("body"); // raw, as sent; empty for no body
    QTest::addColumn<QString>("result");
}

// One row of that table; the session holds sub-shop 12 unless the row says otherwise.
template<typename Repository>
void addRepositoryRow(const char *name, const RepositoryOp<Repository> &op, const QByteArray &method,
                      const QString &path, const FakeAnswer &answer, const QByteArray &query, const QByteArray &body,
                      const QString &result, const QVariant &subShop = QVariant(12))
{
    QTest::newRow(name) << op << subShop << method << path << answer << query << body << result;
}

// An operation that only has to complete: its result is "done".
template<typename Repository, typename Call> RepositoryOp<Repository> doneOp(Call call)
{
    return {[call](Repository &r) -> QCoro::Task<QString> {
        co_await call(r);
        co_return QStringLiteral("done");
    }};
}

// "map {...}" from a map result, in compact JSON.
inline QString mapText(const QJsonObject &map)
{
    return QStringLiteral("map ") + QString::fromUtf8(QJsonDocument(map).toJson(QJsonDocument::Compact));
}

// An operation whose result is the answer's "data" map: "map {...}".
template<typename Repository, typename Call> RepositoryOp<Repository> mapOp(Call call)
{
    return {[call](Repository &r) -> QCoro::Task<QString> { co_return mapText(co_await call(r)); }};
}

// Runs the current row against a fresh rig: exactly one request with the row's method, path,
// raw query and raw body, and the row's result.
template<typename Repository> void checkRepositoryRow()
{
    QFETCH(RepositoryOp<Repository>, op);
    QFETCH(QVariant, subShop);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(FakeAnswer, answer);
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, body);
    QFETCH(QString, result);

    RepositoryRig rig;
    rig.setSubShop(subShop);
    Repository repository(&rig.client);
    rig.backend.enqueue(method, path, answer);

    const QString outcome = finishOp(op.run(repository));

    QCOMPARE(rig.backend.requests().size(), 1);
    const FakeRequest request = rig.backend.last();
    QCOMPARE(request.method, method);
    QCOMPARE(request.path, path);
    QCOMPARE(request.rawQuery, query);
    QCOMPARE(request.body, body);
    QCOMPARE(outcome, result);
}

// "3,5" from the ids of records.
template<typename List> QString idsOf(const List &records)
{
    QStringList ids;
    for (const auto &record : records)
        ids.append(QString::number(record.id));
    return ids.join(QLatin1Char(','));
}
